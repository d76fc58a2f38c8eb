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

// The UTF-8 of each byte's character: one byte below 0x80, two or three above.
struct Utf8Char {
    unsigned char length;
    char bytes[3];
};
constexpr std::array<Utf8Char, 256> kUtf8Of = [] {
    std::array<Utf8Char, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        const char16_t c = Windows1252::kByteToChar[b];
        Utf8Char& u = table[b];
        if (c < 0x80) {
            u = {1, {static_cast<char>(c), 0, 0}};
        } else if (c < 0x800) {
            u = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
        } else {
            u = {3,
                 {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))}};
        }
    }
    return table;
}();

constexpr std::size_t kWord = 8;

bool WordIsAscii(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t MeasureWindows1252(std::string_view bytes) {
    std::size_t length = bytes.size();
    for (const char b : bytes) length += kUtf8Of[static_cast<unsigned char>(b)].length - 1u;
    return length;
}

std::size_t Windows1252Writer::Next(char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n && cutAt_ < cutEnd_) out[done++] = cut_[cutAt_++];
    const char* const p = bytes_.data();
    const std::size_t size = bytes_.size();
    while (done < n && at_ < size) {
        // ASCII a word at a time while it lasts.
        if (n - done >= kWord && size - at_ >= kWord && WordIsAscii(p + at_)) {
            std::memcpy(out + done, p + at_, kWord);
            done += kWord;
            at_ += kWord;
            continue;
        }
        const Utf8Char& u = kUtf8Of[static_cast<unsigned char>(p[at_++])];
        const std::size_t fits = std::min<std::size_t>(u.length, n - done);
        std::memcpy(out + done, u.bytes, fits);
        done += fits;
        // The end of a character that does not fit goes at the start of the next piece.
        for (cutAt_ = cutEnd_ = 0; cutEnd_ < u.length - fits; ++cutEnd_) {
            cut_[cutEnd_] = u.bytes[fits + cutEnd_];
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
