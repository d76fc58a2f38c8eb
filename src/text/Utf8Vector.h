// SPDX-License-Identifier: MIT
// UTF-8 written eight characters at a time with SSSE3, where the processor has it (looked up
// once): each character's bytes made in vector lanes, then four characters' packed together by
// one byte shuffle chosen by their lengths. For the UTF-16 writer (Utf8Text.cpp); the one-byte
// writer's run copies measured faster on mail text, where a block rarely lacks a non-ASCII byte.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Utf8Text::Utf8Vector {

// The UTF-8 of eight characters (none a surrogate) in 16-bit lanes: each character's first two
// bytes in firstTwo (the first in the low byte), its third in last; below80 and below800 are all
// ones in the lanes of characters below 0x80 and 0x800, which use one and two of the bytes.
struct Lanes {
    __m128i firstTwo, last, below80, below800;
};
inline Lanes LanesOf(__m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i below80 = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(-0x80)), zero);
    const __m128i below800 = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(-0x800)), zero);
    const __m128i low6 = _mm_set1_epi16(0x3F), cont = _mm_set1_epi16(0x80);
    const __m128i last = _mm_or_si128(cont, _mm_and_si128(c, low6));
    const __m128i shifted = _mm_srli_epi16(c, 6);
    const __m128i middle = _mm_or_si128(cont, _mm_and_si128(shifted, low6));
    const __m128i lead3 = _mm_or_si128(_mm_set1_epi16(0xE0), _mm_srli_epi16(c, 12));
    const __m128i lead2 = _mm_or_si128(_mm_set1_epi16(0xC0), shifted);
    const auto select = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    const __m128i first = select(below80, c, select(below800, lead2, lead3));
    const __m128i second = select(below800, last, middle);
    return {_mm_or_si128(first, _mm_slli_epi16(second, 8)), last, below80, below800};
}

}  // namespace Utf8Text::Utf8Vector
#endif

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && \
    defined(__SSE2__)
#define OSTRANE_UTF8_SSSE3 1

#include <tmmintrin.h>

#include <array>
#include <cstdint>

namespace Utf8Text::Utf8Vector {

// The shuffle that packs four characters' words (their bytes in memory order, one to three of
// them used), and how many bytes it keeps, for each key: bit k set when character k is from 0x80
// up, bit 4 + k when from 0x800 up.
struct Packing {
    std::array<std::array<std::uint8_t, 16>, 256> shuffles;
    std::array<std::uint8_t, 256> lengths;
};
inline constexpr Packing kPacking = [] {
    Packing packing{};
    for (unsigned key = 0; key < 256; ++key) {
        unsigned at = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned length = 1 + ((key >> k) & 1) + ((key >> (4 + k)) & 1);
            for (unsigned b = 0; b < length; ++b) {
                packing.shuffles[key][at++] = static_cast<std::uint8_t>(4 * k + b);
            }
        }
        packing.lengths[key] = static_cast<std::uint8_t>(at);
        // The rest of the 16 bytes are cleared (a shuffle index with its top bit set).
        while (at < 16) packing.shuffles[key][at++] = 0x80;
    }
    return packing;
}();

inline bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

// The eight words (their first two bytes in firstTwo's lanes, the third in last's) packed and
// stored; below80 and below800 are all ones in the lanes of characters below 0x80 and 0x800.
// Writes up to 28 bytes; returns the end of the UTF-8.
__attribute__((target("ssse3"))) inline char* PackWords(char* out, __m128i firstTwo, __m128i last,
                                                        __m128i below80, __m128i below800) {
    const auto fromBelow = [](__m128i below) {
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(below, below))) & 0xFF;
    };
    const unsigned from80 = fromBelow(below80), from800 = fromBelow(below800);
    const unsigned keys[2] = {(from80 & 0xF) | (from800 & 0xF) << 4, (from80 >> 4) | (from800 >> 4)
                                                                                         << 4};
    const __m128i words[2] = {_mm_unpacklo_epi16(firstTwo, last),
                              _mm_unpackhi_epi16(firstTwo, last)};
    for (int half = 0; half < 2; ++half) {
        const __m128i shuffle =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPacking.shuffles[keys[half]].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(words[half], shuffle));
        out += kPacking.lengths[keys[half]];
    }
    return out;
}

// Writes the UTF-8 of the eight characters in c's lanes, none a surrogate: up to 28 bytes stored
// (8 where all are ASCII). Returns the end of the UTF-8.
__attribute__((target("ssse3"))) inline char* WriteEight(__m128i c, char* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i below80 = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(-0x80)), zero);
    if (_mm_movemask_epi8(below80) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(c, c));
        return out + 8;
    }
    const Lanes lanes = LanesOf(c);
    return PackWords(out, lanes.firstTwo, lanes.last, lanes.below80, lanes.below800);
}

}  // namespace Utf8Text::Utf8Vector

#endif
