// SPDX-License-Identifier: MIT
// Text held in one byte a character (each its Windows-1252 byte) meeting UTF-8: written as
// UTF-8 for the UTF-8 box, and UTF-8 read straight into that form where it fits.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Utf8Text.h"
#include "Windows1252.h"

namespace Utf8Text {
namespace {

// The UTF-8 of each byte's character, one byte below 0x80, two or three above, in the first
// bytes of a word as they lie in memory, and its length in the last: a character is written with
// one four-byte store, the next one written over what is past it.
constexpr std::array<std::uint32_t, 256> kUtf8Of = [] {
    std::array<std::uint32_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t c = Windows1252::kByteToChar[b];
        std::uint32_t bytes[3] = {c, 0, 0};
        std::uint32_t length = 1;
        if (c >= 0x800) {
            bytes[0] = 0xE0 | c >> 12;
            bytes[1] = 0x80 | ((c >> 6) & 0x3F);
            bytes[2] = 0x80 | (c & 0x3F);
            length = 3;
        } else if (c >= 0x80) {
            bytes[0] = 0xC0 | c >> 6;
            bytes[1] = 0x80 | (c & 0x3F);
            length = 2;
        }
        // Little-endian order in memory, so that the first byte is written first.
        table[b] = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | length << 24;
    }
    return table;
}();

// How many bytes each byte's character takes beyond one.
constexpr std::array<std::uint8_t, 256> kExtra = [] {
    std::array<std::uint8_t, 256> extra{};
    for (unsigned b = 0; b < 256; ++b) extra[b] = static_cast<std::uint8_t>((kUtf8Of[b] >> 24) - 1);
    return extra;
}();

// Writes a character's UTF-8 and the byte of its length after it; returns its length.
inline std::size_t PutChar(char* out, std::uint32_t utf8) {
    // The table's words are in little-endian order: stored so on every processor.
    const char bytes[4] = {static_cast<char>(utf8 & 0xFF), static_cast<char>((utf8 >> 8) & 0xFF),
                           static_cast<char>((utf8 >> 16) & 0xFF), 0};
    std::memcpy(out, bytes, sizeof bytes);
    return utf8 >> 24;
}

constexpr std::size_t kWord = 8;

bool WordIsAscii(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t MeasureWindows1252(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // Four sums that do not wait on each other.
    std::size_t sums[4] = {n, 0, 0, 0};
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        for (std::size_t j = 0; j < 4; ++j) sums[j] += kExtra[p[k + j]];
    }
    for (; k < n; ++k) sums[0] += kExtra[p[k]];
    return sums[0] + sums[1] + sums[2] + sums[3];
}

std::size_t Windows1252Writer::Next(char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n && cutAt_ < cutEnd_) out[done++] = cut_[cutAt_++];
    const char* const p = bytes_.data();
    const std::size_t size = bytes_.size();
    constexpr std::size_t kBlock = 16;
    while (done < n && at_ < size) {
        // ASCII a word at a time while it lasts.
        if (n - done >= kWord && size - at_ >= kWord && WordIsAscii(p + at_)) {
            std::memcpy(out + done, p + at_, kWord);
            done += kWord;
            at_ += kWord;
            continue;
        }
        // With room for a block's longest UTF-8 and one byte more, each character is written
        // with one store and no check for room.
        if (size - at_ >= kBlock && n - done >= 3 * kBlock + 1) {
            char* o = out + done;
            for (std::size_t k = 0; k < kBlock; ++k) {
                o += PutChar(o, kUtf8Of[static_cast<unsigned char>(p[at_ + k])]);
            }
            done = static_cast<std::size_t>(o - out);
            at_ += kBlock;
            continue;
        }
        char u[4];
        const std::size_t length = PutChar(u, kUtf8Of[static_cast<unsigned char>(p[at_++])]);
        const std::size_t fits = std::min(length, n - done);
        std::memcpy(out + done, u, fits);
        done += fits;
        // The end of a character that does not fit goes at the start of the next piece.
        for (cutAt_ = cutEnd_ = 0; cutEnd_ < length - fits; ++cutEnd_) {
            cut_[cutEnd_] = u[fits + cutEnd_];
        }
    }
    return done;
}

std::optional<std::string> ReadToWindows1252(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t at = 0;
    // A byte order mark is a signature, as Read takes it.
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) at = 3;
    std::string out;
    out.reserve(n - at);
    const auto continuation = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
    while (at < n) {
        // ASCII runs are copied as they are.
        std::size_t run = at;
        while (run + kWord <= n && WordIsAscii(utf8.data() + run)) run += kWord;
        while (run < n && p[run] < 0x80) ++run;
        out.append(utf8.data() + at, run - at);
        at = run;
        if (at == n) break;
        // Only characters below U+10000 can have a byte: two and three byte sequences, well
        // formed (no overlong forms; an encoded surrogate has no byte either).
        const unsigned char lead = p[at];
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF && continuation(at + 1)) {
            c = static_cast<char32_t>((lead & 0x1F) << 6 | (p[at + 1] & 0x3F));
            at += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continuation(at + 1) && continuation(at + 2) &&
                   (lead != 0xE0 || p[at + 1] >= 0xA0)) {
            c = static_cast<char32_t>((lead & 0x0F) << 12 | (p[at + 1] & 0x3F) << 6 |
                                      (p[at + 2] & 0x3F));
            at += 3;
        } else {
            return std::nullopt;
        }
        const std::int16_t b = Windows1252::kCharToByte[c];
        if (b == Windows1252::kNoByte) return std::nullopt;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace Utf8Text
