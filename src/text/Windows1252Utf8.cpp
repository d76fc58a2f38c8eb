// SPDX-License-Identifier: MIT
// Text held in one byte a character (each its Windows-1252 byte) meeting UTF-8: written as
// UTF-8 for the UTF-8 box, and UTF-8 read straight into that form where it fits.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Utf8Text.h"
#include "Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit b set when byte 0x80 + b takes three bytes: only 0x80-0x9F can (the rest of the upper
// half are Latin-1 letters and signs, two bytes each).
constexpr std::uint32_t kThreeOf80To9F = [] {
    std::uint32_t bits = 0;
    for (unsigned b = 0; b < 32; ++b) bits |= std::uint32_t{kExtra[0x80 + b] == 2} << b;
    return bits;
}();
static_assert([] {
    for (unsigned b = 0xA0; b < 256; ++b) {
        if (kExtra[b] != 1) return false;
    }
    return true;
}());

// The bytes of 0x80-0x9F that take two: 0x8C-0x8F and 0x9C-0x9F, 0x88, 0x8A, 0x98 and 0x9A,
// 0x81 and 0x83, and 0x90, as the vector count picks them out.
static_assert([] {
    for (unsigned b = 0x80; b < 0xA0; ++b) {
        const bool two =
            (b & 0xEC) == 0x8C || (b & 0xED) == 0x88 || (b & 0xFD) == 0x81 || b == 0x90;
        if (two == ((kThreeOf80To9F >> (b & 0x1F)) & 1)) return false;
    }
    return true;
}());

// Writes a character's UTF-8 and one byte more after it (the next character goes over it);
// returns its length.
inline std::size_t PutChar(char* out, std::uint32_t utf8) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &utf8, sizeof utf8);
    } else {
        // The table's words are in little-endian order: stored so on every processor.
        const char bytes[4] = {static_cast<char>(utf8 & 0xFF),
                               static_cast<char>((utf8 >> 8) & 0xFF),
                               static_cast<char>((utf8 >> 16) & 0xFF), 0};
        std::memcpy(out, bytes, sizeof bytes);
    }
    return utf8 >> 24;
}

constexpr std::size_t kWord = 8;

bool WordIsAscii(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// Text is looked at a block at a time: a mask of its bytes from 0x80 up, and one of those whose
// character takes three bytes, bit k for byte k.
constexpr std::size_t kBlock = 32;

struct BlockMasks {
    std::uint32_t high, three;
};

#if defined(__SSE2__)
// All ones in the lanes whose byte's character takes three bytes.
inline __m128i ThreeByteLanes(__m128i v) {
    const auto bytesEqual = [v](int mask, int value) {
        return _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(mask))),
                              _mm_set1_epi8(static_cast<char>(value)));
    };
    const __m128i c1 = bytesEqual(0xE0, 0x80);
    const __m128i twoOfC1 =
        _mm_or_si128(_mm_or_si128(bytesEqual(0xEC, 0x8C), bytesEqual(0xED, 0x88)),
                     _mm_or_si128(bytesEqual(0xFD, 0x81), bytesEqual(0xFF, 0x90)));
    return _mm_andnot_si128(twoOfC1, c1);
}
#endif

inline BlockMasks MasksOf(const char* p) {
#if defined(__SSE2__)
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto mask = [](__m128i v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); };
    return {mask(lo) | mask(hi) << 16, mask(ThreeByteLanes(lo)) | mask(ThreeByteLanes(hi)) << 16};
#else
    BlockMasks masks{0, 0};
    for (std::size_t k = 0; k < kBlock; ++k) {
        const auto b = static_cast<unsigned char>(p[k]);
        masks.high |= std::uint32_t{b >= 0x80} << k;
        masks.three |= std::uint32_t{kExtra[b] == 2} << k;
    }
    return masks;
#endif
}

// A block's UTF-8 is at most three bytes a byte; the ASCII runs are copied kBlock bytes at a
// time, so writing may run past that by up to kBlock bytes: room for both is needed.
constexpr std::size_t kBlockRoom = 3 * kBlock + kBlock;

// Writes the UTF-8 of the kBlock bytes at in to out: each ASCII run copied whole (a fixed-size
// copy that may run past it, the next character written over the rest), each other byte through
// the table. Where the next one goes comes from the masks, not from the table, so that one
// character's store need not wait on the last one's load. Reads up to 2 * kBlock bytes at in;
// needs kBlockRoom bytes at out. Returns the end of what it wrote.
inline char* WriteBlock(const char* in, BlockMasks masks, char* out) {
    std::size_t from = 0;
    for (std::uint32_t high = masks.high; high != 0; high &= high - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(high));
        std::memcpy(out, in + from, kBlock);
        out += at - from;
        PutChar(out, kUtf8Of[static_cast<unsigned char>(in[at])]);
        out += 2 + ((masks.three >> at) & 1);
        from = at + 1;
    }
    std::memcpy(out, in + from, kBlock);
    return out + (kBlock - from);
}

}  // namespace

std::size_t MeasureWindows1252(std::string_view bytes) {
    const char* const p = bytes.data();
    const std::size_t n = bytes.size();
    // One byte each, one more for each from 0x80 up, and one more again for those that take
    // three.
    std::size_t length = n;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, with no branch on what they are: each lane adds up its bytes'
    // extra lengths (at most two a step, so 127 steps fit a byte), and the lanes are summed
    // into the total before they could overflow.
    const __m128i zero = _mm_setzero_si128();
    while (n - k >= 16) {
        const std::size_t steps = std::min<std::size_t>((n - k) / 16, 127);
        __m128i sums = zero;
        for (std::size_t step = 0; step < steps; ++step, k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            // The masks are all ones (minus one) where they hold.
            sums = _mm_sub_epi8(_mm_sub_epi8(sums, _mm_cmplt_epi8(v, zero)), ThreeByteLanes(v));
        }
        const __m128i total = _mm_sad_epu8(sums, zero);
        length += static_cast<std::size_t>(_mm_cvtsi128_si32(total)) +
                  static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total)));
    }
#else
    for (; k + kBlock <= n; k += kBlock) {
        const BlockMasks masks = MasksOf(p + k);
        length += static_cast<std::size_t>(std::popcount(masks.high) + std::popcount(masks.three));
    }
#endif
    for (; k < n; ++k) length += kExtra[static_cast<unsigned char>(p[k])];
    return length;
}

std::size_t Windows1252Writer::Next(char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n && cutAt_ < cutEnd_) out[done++] = cut_[cutAt_++];
    const char* const p = bytes_.data();
    const std::size_t size = bytes_.size();
    // Blocks while the text has two more (a run's copy reads into the next) and the piece room
    // for one's longest UTF-8 and the copy past it.
    if (n - done >= kBlockRoom && size - at_ >= 2 * kBlock) {
        char* o = out + done;
        char* const last = out + (n - kBlockRoom);
        const std::size_t stop = size - 2 * kBlock;
        while (o <= last && at_ <= stop) {
            o = WriteBlock(p + at_, MasksOf(p + at_), o);
            at_ += kBlock;
        }
        done = static_cast<std::size_t>(o - out);
    }
    while (done < n && at_ < size) {
        // ASCII a word at a time while it lasts.
        if (n - done >= kWord && size - at_ >= kWord && WordIsAscii(p + at_)) {
            std::memcpy(out + done, p + at_, kWord);
            done += kWord;
            at_ += kWord;
            continue;
        }
        // With room for a word's longest UTF-8 and one byte more, each character is written
        // with one store and no check for room.
        if (n - done >= 3 * kWord + 1 && size - at_ >= kWord) {
            char* o = out + done;
            for (std::size_t k = 0; k < kWord; ++k) {
                o += PutChar(o, kUtf8Of[static_cast<unsigned char>(p[at_ + k])]);
            }
            done = static_cast<std::size_t>(o - out);
            at_ += kWord;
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
