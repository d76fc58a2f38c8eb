// SPDX-License-Identifier: MIT
#include "Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Utf16.h"
#include "Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "Utf8Vector.h"

namespace Utf8Text {
namespace {

// The characters Measure counts together, and those the others copy together while the text is
// ASCII.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kShortBlock = 8;

// The bytes are units[0, n), each unit's byte given by byteOf (-1 for a unit that holds no byte
// at all, which reads as ill-formed); a unit below 0x80 is that byte itself.
template <typename Unit, typename ByteOf>
Reading ReadUnits(const Unit* units, std::size_t n, ByteOf byteOf, Mark mark) {
    const auto byteAt = [&](std::size_t k) { return byteOf(units[k]); };
    Reading out;
    // Every byte shows as one character at most (four make a pair), so the text is sized once
    // and written through a pointer: appending character by character costs more than the rest.
    out.text.resize(n);
    char16_t* const begin = out.text.data();
    char16_t* o = begin;
    std::size_t at = 0;
    if (mark == Mark::Dropped && n >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB &&
        byteAt(2) == 0xBF) {
        at = 3;
    }
    while (at < n) {
        // ASCII a short block at a time while it lasts; a block that is not goes sequence by
        // sequence, so that no byte is looked at more than twice.
        std::size_t stop = n;
        if (n - at >= kShortBlock) {
            unsigned any = 0;
            for (std::size_t k = 0; k < kShortBlock; ++k) any |= unsigned{units[at + k]};
            if (any < 0x80) {
                for (std::size_t k = 0; k < kShortBlock; ++k) o[k] = char16_t{units[at + k]};
                o += kShortBlock;
                at += kShortBlock;
                continue;
            }
            stop = at + kShortBlock;
        }
        while (at < stop) {
            // A sequence may end past the block: the next block starts after it.
            const int first = byteAt(at);
            if (first >= 0 && first < 0x80) {
                *o++ = static_cast<char16_t>(first);
                ++at;
                continue;
            }
            // Well-formed two- and three-byte sequences, most of what is not ASCII, go
            // straight; the rest, and every ill-formed one, by the rules below.
            const int second = at + 1 < n ? byteAt(at + 1) : -1;
            if (first >= 0xC2 && first <= 0xDF && (second & 0xC0) == 0x80) {
                *o++ = static_cast<char16_t>(((first & 0x1F) << 6) | (second & 0x3F));
                at += 2;
                continue;
            }
            const int third = at + 2 < n ? byteAt(at + 2) : -1;
            if (first >= 0xE1 && first <= 0xEF && first != 0xED && (second & 0xC0) == 0x80 &&
                (third & 0xC0) == 0x80) {
                *o++ = static_cast<char16_t>(((first & 0x0F) << 12) | ((second & 0x3F) << 6) |
                                             (third & 0x3F));
                at += 3;
                continue;
            }
            const Lead lead = first < 0 ? Lead{0, 0, 0} : LeadOf(static_cast<unsigned char>(first));
            char32_t c = static_cast<char32_t>(first) & (0x7Fu >> lead.length);
            std::size_t k = 1;
            for (; lead.length > 0 && k < lead.length && at + k < n; ++k) {
                const int b = byteAt(at + k);
                const int low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
                if (b < low || b > high) break;
                c = (c << 6) | (static_cast<char32_t>(b) & 0x3F);
            }
            if (lead.length > 0 && k == lead.length) {
                if (c < 0x10000) {
                    *o++ = static_cast<char16_t>(c);
                } else {
                    *o++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                    *o++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                }
            } else {
                // The maximal subpart: the lead and the bytes that fitted, as one replacement.
                *o++ = u'\uFFFD';
                out.badBytes += k;
            }
            at += k;
        }
    }
    out.text.resize(static_cast<std::size_t>(o - begin));
    return out;
}

// Writes the UTF-8 of the characters from at to stop (and the rest of a pair cut by stop) to
// out, moving at past them; returns the end of what it wrote.
char* WriteRun(const char16_t* p, std::size_t& at, std::size_t stop, char* out) {
    while (at < stop) {
        char32_t c = p[at++];
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!Utf16::IsSurrogate(c)) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            c = Utf16::CombineSurrogates(static_cast<char16_t>(c), p[at++]);
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Whether the kShortBlock characters at p have no surrogate.
bool ShortBlockIsBmp(const char16_t* p) {
    unsigned halves = 0;
    for (std::size_t k = 0; k < kShortBlock; ++k) halves |= unsigned{(p[k] & 0xF800) == 0xD800};
    return halves == 0;
}

#if defined(OSTRANE_UTF8_SSSE3)
// Writes the UTF-8 of the text's characters from at on, eight at a time while eight are left and
// out has room for their longest UTF-8 and the stores past it (32 bytes before end), up to the
// first block with a surrogate; moves at past them. Returns the end of what it wrote.
__attribute__((target("ssse3"))) char* WriteBmpBlocksSsse3(const char16_t* p, std::size_t& position,
                                                           std::size_t size, char* out,
                                                           const char* end) {
    // A copy: the stores through out could be to position, as far as the compiler knows.
    std::size_t at = position;
    while (end - out >= 32 && size - at >= kShortBlock) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i surrogates = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(-0x800)),
                                                   _mm_set1_epi16(-0x2800));  // 0xD800
        if (_mm_movemask_epi8(surrogates) != 0) break;
        out = Utf8Vector::WriteEight(c, out);
        at += kShortBlock;
    }
    position = at;
    return out;
}
#endif

// Writes the UTF-8 of the kShortBlock characters at p, none a surrogate, to out, with no branch
// on what each character is (mail text mixes one-, two- and three-byte characters unpredictably,
// CJK text three-byte ones and ASCII): each is made as a word of its bytes and written with one
// four-byte store, moving on by its own length. Needs room for 3 * kShortBlock + 1 bytes;
// returns the end of what it wrote.
char* WriteBmpBlock(const char16_t* p, char* out) {
    static_assert(kShortBlock == 8);
    std::uint32_t words[kShortBlock];
    std::uint16_t lengths[kShortBlock];
#if defined(__SSE2__)
    // All eight words at once, in 16-bit lanes.
    const Utf8Vector::Lanes lanes =
        Utf8Vector::LanesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words),
                     _mm_unpacklo_epi16(lanes.firstTwo, lanes.last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4),
                     _mm_unpackhi_epi16(lanes.firstTwo, lanes.last));
    // 3, less one for each mask that holds.
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(lengths),
        _mm_add_epi16(_mm_set1_epi16(3), _mm_add_epi16(lanes.below80, lanes.below800)));
    // Words are in little-endian order, as x86 stores them.
    for (std::size_t k = 0; k < kShortBlock; ++k) {
        std::memcpy(out, &words[k], 4);
        out += lengths[k];
    }
#else
    for (std::size_t k = 0; k < kShortBlock; ++k) {
        const std::uint32_t c = p[k];
        const std::uint32_t two = c >= 0x80, three = c >= 0x800;
        const std::uint32_t last = 0x80 | (c & 0x3F);
        words[k] = three ? 0xE0 | (c >> 12) : two ? 0xC0 | (c >> 6) : c;
        words[k] |= (three ? 0x80 | ((c >> 6) & 0x3F) : last) << 8 | last << 16;
        lengths[k] = static_cast<std::uint16_t>(1 + two + three);
    }
    // Bytes in memory order whatever the processor's.
    for (std::size_t k = 0; k < kShortBlock; ++k) {
        const char bytes[4] = {static_cast<char>(words[k] & 0xFF),
                               static_cast<char>((words[k] >> 8) & 0xFF),
                               static_cast<char>((words[k] >> 16) & 0xFF), 0};
        std::memcpy(out, bytes, 4);
        out += lengths[k];
    }
#endif
    return out;
}

// Whether the kShortBlock characters at p are all ASCII.
bool ShortBlockIsAscii(const char16_t* p) {
    unsigned any = 0;
    for (std::size_t k = 0; k < kShortBlock; ++k) any |= p[k];
    return any < 0x80;
}

}  // namespace

Reading Read(std::string_view bytes, Mark mark) {
    return ReadUnits(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
        [](unsigned char b) { return int{b}; }, mark);
}

Reading ReadWindows1252(std::u16string_view characters) {
    return ReadUnits(
        characters.data(), characters.size(),
        [](char16_t c) { return int{Windows1252::kCharToByte[c]}; }, Mark::Dropped);
}

std::variant<std::size_t, Unpaired> Measure(std::u16string_view text) {
    const std::size_t n = text.size();
    const char16_t* const p = text.data();
    // A character takes one byte, one more from U+0080 and another from U+0800; a surrogate pair
    // takes four, one less than its two halves counted so. Counted a block at a time, which the
    // compiler turns into vector code: mail text has a non-ASCII character every few words.
    std::size_t length = n;
    std::size_t surrogates = 0;
    std::size_t at = 0;
    for (; at + kBlock <= n; at += kBlock) {
        // Sixteen-bit sums (at most 2 * kBlock) keep the vector lanes narrow.
        std::uint16_t extra = 0, halves = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            const char16_t c = p[at + k];
            extra = static_cast<std::uint16_t>(extra + (c >= 0x80) + (c >= 0x800));
            halves = static_cast<std::uint16_t>(halves + ((c & 0xF800) == 0xD800));
        }
        length += std::size_t{extra} - halves;
        surrogates += halves;
    }
    for (; at < n; ++at) {
        const char16_t c = p[at];
        length += std::size_t{c >= 0x80} + std::size_t{c >= 0x800};
        if (Utf16::IsSurrogate(c)) {
            --length;
            ++surrogates;
        }
    }
    // Only a text with surrogates can hold an unpaired one.
    for (at = 0; surrogates > 0 && at < n; ++at) {
        if (!Utf16::IsSurrogate(p[at])) continue;
        if (!Utf16::IsHighSurrogate(p[at]) || at + 1 == n || !Utf16::IsLowSurrogate(p[at + 1])) {
            return Unpaired{at};
        }
        ++at;
        surrogates -= 2;
    }
    return length;
}

std::size_t Writer::Next(char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n && cutAt_ < cutEnd_) out[done++] = cut_[cutAt_++];
    const char16_t* const p = text_.data();
    const std::size_t size = text_.size();
    while (done < n && at_ < size) {
#if defined(OSTRANE_UTF8_SSSE3)
        // Blocks with no surrogate all in vector registers, while they last and fit.
        if (Utf8Vector::HasSsse3() && n - done >= 4 * kShortBlock && size - at_ >= kShortBlock) {
            const std::size_t from = at_;
            done = static_cast<std::size_t>(WriteBmpBlocksSsse3(p, at_, size, out + done, out + n) -
                                            out);
            if (at_ != from) continue;
        }
#endif
        // ASCII a short block at a time while it lasts; a block that is not goes character by
        // character, so that no character is looked at more than twice.
        std::size_t stop = size;
        if (n - done >= kShortBlock && size - at_ >= kShortBlock) {
            if (ShortBlockIsAscii(p + at_)) {
                for (std::size_t k = 0; k < kShortBlock; ++k) {
                    out[done + k] = static_cast<char>(p[at_ + k]);
                }
                done += kShortBlock;
                at_ += kShortBlock;
                continue;
            }
            stop = at_ + kShortBlock;
            // With room for the block's longest UTF-8 (a pair ending past it included), its
            // characters need no check for room one by one.
            if (n - done >= 4 * kShortBlock) {
                char* const from = out + done;
                if (ShortBlockIsBmp(p + at_)) {
                    done += static_cast<std::size_t>(WriteBmpBlock(p + at_, from) - from);
                    at_ = stop;
                } else {
                    done += static_cast<std::size_t>(WriteRun(p, at_, stop, from) - from);
                }
                continue;
            }
        }
        // Near the end of the piece or the text: a character at a time, the end of one that does
        // not fit kept for the next piece.
        while (done < n && at_ < stop) {
            char bytes[4];
            const auto length = static_cast<std::size_t>(WriteRun(p, at_, at_ + 1, bytes) - bytes);
            const std::size_t fits = std::min(length, n - done);
            std::memcpy(out + done, bytes, fits);
            done += fits;
            for (cutAt_ = cutEnd_ = 0; cutEnd_ < length - fits; ++cutEnd_) {
                cut_[cutEnd_] = bytes[fits + cutEnd_];
            }
        }
    }
    return done;
}

std::variant<std::string, std::size_t> Write(std::u16string_view text) {
    // Measured first: a string grown byte by byte would be copied into fresh memory as it
    // grows, which costs more than the pass on large texts.
    const auto length = Measure(text);
    if (const auto* unpaired = std::get_if<Unpaired>(&length)) return unpaired->position;
    std::string bytes(std::get<std::size_t>(length), '\0');
    Writer(text).Next(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace Utf8Text
