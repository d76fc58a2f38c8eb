// SPDX-License-Identifier: MIT
// The x86 loops with AVX2, chosen at run time where the processor has it.
//
// Both work on blocks the fast way only when a whole block is ordinary (encoding: every
// character is its own byte; decoding: every character is in the alphabet, no "=") and hand
// everything else to the portable loops, so results cannot differ.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Radix64Internal.h"
#include "Windows1252.h"

#ifdef OSTRANE_X86_KERNELS
#include <immintrin.h>

namespace mRadix64::detail {

#define OSTRANE_AVX2 __attribute__((target("avx2")))

bool HasAvx2() {
    return __builtin_cpu_supports("avx2");
}

namespace {

// Two mask bits for each of the 16 characters, set when it is its own Windows-1252 byte:
// 0x00-0x7F or 0xA0-0xFF.
OSTRANE_AVX2 inline std::uint32_t OwnBytes(__m256i c) {
    const __m256i ascii =
        _mm256_cmpeq_epi16(_mm256_and_si256(c, _mm256_set1_epi16(-0x80)), _mm256_setzero_si256());
    const __m256i u = _mm256_sub_epi16(c, _mm256_set1_epi16(0xA0));
    const __m256i latin = _mm256_cmpeq_epi16(_mm256_min_epu16(u, _mm256_set1_epi16(0x5F)), u);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(ascii, latin)));
}

// Twelve bytes in each lane (lane 0 at bytes 4-15, lane 1 at bytes 0-11) to sixteen 6-bit
// values, in the order they are written.
OSTRANE_AVX2 inline __m256i SplitIntoValues(__m256i in) {
    // Each group of three bytes s0 s1 s2 becomes the 32-bit word s1 s0 s2 s1 (in memory order):
    // its halves hold s0 s1 and s1 s2 as 16-bit numbers, from which the four values are cut.
    const __m256i spread = _mm256_shuffle_epi8(
        in, _mm256_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1,  //
                            14, 15, 13, 14, 11, 12, 10, 11, 8, 9, 7, 8, 5, 6, 4, 5));
    const __m256i v0v2 = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)),
                                            _mm256_set1_epi32(0x04000040));
    const __m256i v1v3 = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)),
                                            _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(v0v2, v1v3);
}

// 6-bit values to alphabet characters (as bytes).
OSTRANE_AVX2 inline __m256i ValuesToAlphabet(__m256i values) {
    // Offset from value to character: +65 for A-Z (values 0-25), +71 for a-z, -4 for digits,
    // -19 for "+", -16 for "/". Index 0 for A-Z, 1 for a-z, 2-13 for values 52-63.
    const __m256i offsets =
        _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, 65, 71, -4,
                         -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    __m256i index = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    index = _mm256_sub_epi8(index, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, index));
}

// The 32 characters of the 24 bytes 0-23 of bytes (eight groups), as bytes.
OSTRANE_AVX2 inline __m256i EncodeBlock(__m256i bytes) {
    // Lane 0 gets bytes 0-11 at 4-15, lane 1 bytes 12-23 at 0-11.
    const __m256i lanes =
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 5));
    return ValuesToAlphabet(SplitIntoValues(lanes));
}

// Sixteen characters (four groups) into the lines: one store while they fit in the line being
// written, which is always so for lines of a multiple of 16; else a group at a time.
OSTRANE_AVX2 inline void PutLines(EncodeOut& out, __m128i chars) {
    if (out.lineLength == 0 || out.column + 16 <= out.lineLength) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.lines), chars);
        out.lines += 16;
        if (out.lineLength == 0 || (out.column += 16) < out.lineLength) return;
        *out.lines++ = '\n';
        out.column = 0;
        return;
    }
    alignas(16) char sixteen[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(sixteen), chars);
    char* plain = out.plain;  // written already: each group goes once more, into the lines
    for (std::size_t k = 0; k < 16; k += 4) {
        char four[4];
        std::memcpy(four, sixteen + k, sizeof four);
        out.plain = plain;
        PutGroup(out, four);
    }
    out.plain = plain;
}

// The 32 characters of a block at both places.
OSTRANE_AVX2 inline void PutBlock(EncodeOut& out, __m256i chars) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.plain), chars);
    out.plain += 32;
    if (!out.lines) return;
    PutLines(out, _mm256_castsi256_si128(chars));
    PutLines(out, _mm256_extracti128_si256(chars, 1));
}

// The bytes of a block's 24 characters (from position at) where some are not their own byte:
// those few, one bit each in others, looked up one by one in order, so that a failure names the
// first without a byte.
[[gnu::noinline]] OSTRANE_AVX2 __m256i FixBytes(const std::u16string& text, std::size_t at,
                                                __m256i bytes, std::uint32_t others) {
    alignas(32) std::uint8_t fixed[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(fixed), bytes);
    for (; others != 0; others &= others - 1) {
        const auto k = static_cast<std::size_t>(__builtin_ctz(others));
        const std::int16_t b = Windows1252::kCharToByte[text[at + k]];
        if (b == Windows1252::kNoByte) FailAt(text, at + k);
        fixed[k] = static_cast<std::uint8_t>(b);
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(fixed));
}

// Encode groups first..last into out; return the first group they did not encode (fewer than
// eight remain from there).
OSTRANE_AVX2 std::size_t EncodeGroupsAvx2(const std::u16string& text, std::size_t first,
                                          std::size_t last, EncodeOut& out) {
    const char16_t* in = text.data();
    std::size_t g = first;
    for (; g + 8 <= last; g += 8) {
        const char16_t* s = in + 3 * g;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i b = _mm256_inserti128_si256(
            _mm256_setzero_si256(), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), 0);
        // The 24 characters as bytes, in order (wrong where a character is not its own byte).
        __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        const std::uint32_t ownA = OwnBytes(a), ownB = OwnBytes(b) | 0xFFFF0000u;
        if ((ownA & ownB) != 0xFFFFFFFFu) {
            // A few characters of the code page's 0x80-0x9F row, or without a byte. Two mask
            // bits per character: the even ones name one each.
            const std::uint64_t others =
                ~(static_cast<std::uint64_t>(ownB) << 32 | ownA) & 0x5555555555555555u;
            std::uint32_t each = 0;
            for (std::uint64_t rest = others; rest != 0; rest &= rest - 1) {
                each |= 1u << (__builtin_ctzll(rest) / 2);
            }
            bytes = FixBytes(text, 3 * g, bytes, each);
        }
        PutBlock(out, EncodeBlock(bytes));
    }
    return g;
}

OSTRANE_AVX2 std::size_t EncodeByteGroupsAvx2(const unsigned char* bytes, std::size_t first,
                                              std::size_t last, EncodeOut& out) {
    std::size_t g = first;
    for (; g + 8 <= last; g += 8) {
        const unsigned char* s = bytes + 3 * g;
        // Exactly the block's 24 bytes: nothing past the input is read.
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 16));
        PutBlock(out, EncodeBlock(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1)));
    }
    return g;
}

// The values of 32 characters given as bytes (a character of 0x80 or more saturated to a byte
// of 0x80 or more, which no alphabet character has), and in bad a mask of the bytes outside
// the alphabet ("=" included). Each byte is looked up by its two halves: valid tells, for each
// low half, which high halves make an alphabet character, and offset is what turns the
// character into its value, by high half ("/" is the one exception within its row).
OSTRANE_AVX2 inline __m256i AlphabetValues(__m256i bytes, __m256i& bad) {
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(bytes, 4), _mm256_set1_epi8(0x0F));
    const __m256i low = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F));
    // Bit h of valid[l]: the byte 16h + l is in the alphabet. Rows 2 ("+", "/"), 3 (digits),
    // 4-5 (A-Z) and 6-7 (a-z).
    const __m256i valid = _mm256_setr_epi8(
        char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
        char(0xF8), char(0xF8), char(0xF8), char(0xF0), char(0x54), char(0x50), char(0x50),
        char(0x50), char(0x54), char(0xA8), char(0xF8), char(0xF8), char(0xF8), char(0xF8),
        char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF8), char(0xF0), char(0x54),
        char(0x50), char(0x50), char(0x50), char(0x54));
    const __m256i rowBit =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16,
                         32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i offset =
        _mm256_setr_epi8(0, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19, 4, -65,
                         -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i hit =
        _mm256_and_si256(_mm256_shuffle_epi8(valid, low), _mm256_shuffle_epi8(rowBit, high));
    bad = _mm256_cmpeq_epi8(hit, _mm256_setzero_si256());
    const __m256i slash = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('/'));
    const __m256i shift =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(offset, high), _mm256_set1_epi8(16), slash);
    return _mm256_add_epi8(bytes, shift);
}

// 32 values (bytes, 0-63) to their 24 bytes, in bytes 0-23.
OSTRANE_AVX2 inline __m256i JoinValues(__m256i values) {
    // a b c d -> a*64+b, c*64+d -> (a*64+b)*4096 + c*64+d, three bytes in each 32-bit word.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes = _mm256_shuffle_epi8(
        words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

// 32 characters as bytes: UTF-16 ones saturated (a character of 0x100 or more becomes 0xFF,
// which no alphabet character is), bytes as they are.
OSTRANE_AVX2 inline __m256i Load32(const char16_t* in) {
    return _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16))),
        0xD8);
}
OSTRANE_AVX2 inline __m256i Load32(const char* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// Decodes 32 characters at a time while no quad is half filled. Characters outside the alphabet
// between quads (line breaks) are skipped here; from any other one on (or "="), the rest of the
// block goes to DecodeChars. Needs 32 bytes of room beyond the output.
template <typename Char>
OSTRANE_AVX2 void DecodeAvx2(DecodeState<Char>& s) {
    if (s.j != 0) DecodeChars(s, s.pos);  // first the quad an earlier slice began
    while (s.pos + 32 <= s.length) {
        const __m256i bytes = Load32(s.in + s.pos);
        __m256i badBytes;
        const __m256i values = AlphabetValues(bytes, badBytes);
        const auto bad = static_cast<std::uint32_t>(_mm256_movemask_epi8(badBytes));
        // Characters before the first one outside the alphabet, and the whole quads among them.
        const std::size_t good = bad ? static_cast<std::size_t>(__builtin_ctz(bad)) : 32;
        const std::size_t whole = good & ~std::size_t{3};
        if (whole > 0) {
            // Bytes past the whole quads are garbage; the count leaves them to be overwritten.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.out), JoinValues(values));
            s.out += whole / 4 * 3;
            s.pos += whole;
        }
        if (good == 32) continue;
        if (good == whole) {
            // Between quads, characters outside the alphabet other than "=" change nothing.
            const auto pads = static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('='))));
            const std::uint64_t skippable = bad & ~pads;
            const auto run = static_cast<std::size_t>(__builtin_ctzll(~(skippable >> good)));
            if (run > 0) {
                s.pos += run;
                continue;
            }
        }
        DecodeChars(s, s.pos + good - whole + 1);
    }
}

// A mask of the 16-bit characters within [low, low + span].
OSTRANE_AVX2 inline __m256i InRange(__m256i c, short low, short span) {
    const __m256i u = _mm256_sub_epi16(c, _mm256_set1_epi16(low));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(u, _mm256_set1_epi16(span)), u);
}

// Masks of the characters a decoding takes (the alphabet and "=") or passes as white space
// (space, and tab to carriage return: 9 to 13).
OSTRANE_AVX2 inline void Classify(__m256i c, __m256i c62, __m256i c63, __m256i& taken,
                                  __m256i& space) {
    const __m256i letters = _mm256_or_si256(InRange(c, 'A', 25), InRange(c, 'a', 25));
    const __m256i others =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(c, c62), _mm256_cmpeq_epi16(c, c63)),
                        _mm256_cmpeq_epi16(c, _mm256_set1_epi16('=')));
    taken = _mm256_or_si256(_mm256_or_si256(letters, InRange(c, '0', 9)), others);
    space = _mm256_or_si256(_mm256_cmpeq_epi16(c, _mm256_set1_epi16(' ')), InRange(c, 9, 4));
}

// The masks of 32 characters as one bit each, in order.
OSTRANE_AVX2 inline std::uint32_t Bits(__m256i first, __m256i second) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), 0xD8)));
}

// What a decoding skips, in whole blocks of 32 characters from `from` on; returns where it
// stopped (fewer than 32 characters remain from there).
__attribute__((target("avx2,popcnt"))) std::size_t CountSkippedAvx2(
    const char16_t* text, std::size_t from, std::size_t to, Alphabet alphabet, Skipped& skipped,
    std::size_t& firstAt) {
    const __m256i c62 = _mm256_set1_epi16(static_cast<short>(Char62(alphabet)));
    const __m256i c63 = _mm256_set1_epi16(static_cast<short>(Char63(alphabet)));
    std::size_t count = 0, spaces = 0;
    std::size_t k = from;
    for (; k + 32 <= to; k += 32) {
        __m256i takenA, spaceA, takenB, spaceB;
        Classify(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + k)), c62, c63, takenA,
                 spaceA);
        Classify(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + k + 16)), c62, c63,
                 takenB, spaceB);
        const std::uint32_t space = Bits(spaceA, spaceB);
        const std::uint32_t skippedHere = ~(Bits(takenA, takenB) | space);
        if (skippedHere != 0) {
            if (firstAt == std::u16string::npos) {
                firstAt = k + static_cast<std::size_t>(__builtin_ctz(skippedHere));
            }
            count += static_cast<std::size_t>(__builtin_popcount(skippedHere));
        }
        spaces += static_cast<std::size_t>(__builtin_popcount(space));
    }
    skipped.count += count;
    skipped.nonSpace += k - from - spaces;
    return k;
}

// Each vector loop, then the portable one for what it left.
void EncodeGroupsVector(const std::u16string& text, std::size_t first, std::size_t last,
                        EncodeOut& out) {
    kPortableLoops.encodeGroups(text, EncodeGroupsAvx2(text, first, last, out), last, out);
}

void EncodeByteGroupsVector(const unsigned char* bytes, std::size_t first, std::size_t last,
                            EncodeOut& out) {
    kPortableLoops.encodeByteGroups(bytes, EncodeByteGroupsAvx2(bytes, first, last, out), last,
                                    out);
}

// The vector loop knows the standard alphabet only; URL-safe texts are tokens of a few hundred
// characters.
void DecodeSliceVector(DecodeState<char16_t>& s) {
    if (s.values == DecodeTable.data()) DecodeAvx2(s);
    DecodeChars(s, s.length);
}

void DecodeNarrowSliceVector(DecodeState<char>& s) {
    if (s.values == DecodeTable.data()) DecodeAvx2(s);
    DecodeChars(s, s.length);
}

void CountSkippedVector(const char16_t* text, std::size_t from, std::size_t to, Alphabet alphabet,
                        Skipped& skipped, std::size_t& firstAt) {
    const std::size_t done = CountSkippedAvx2(text, from, to, alphabet, skipped, firstAt);
    kPortableLoops.countSkipped(text, done, to, alphabet, skipped, firstAt);
}

}  // namespace

constinit const Loops kAvx2Loops = {EncodeGroupsVector, EncodeByteGroupsVector, DecodeSliceVector,
                                    DecodeNarrowSliceVector, CountSkippedVector};

}  // namespace mRadix64::detail

#endif  // OSTRANE_X86_KERNELS
