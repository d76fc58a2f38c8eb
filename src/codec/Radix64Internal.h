// SPDX-License-Identifier: MIT
// Inside the codec: the tables and routines its loops share, and the tests that check them
// piece by piece. Not for the rest of the program, which sees only mRadix64.h.
//
// Nothing here changes while the program runs: the tables are built by the compiler, and the
// loops (vector or portable) are chosen once, as a table of function pointers. So conversions
// may run on any number of threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "mRadix64.h"

namespace mRadix64 {

inline constexpr std::int16_t kPadValue = 64;
inline constexpr std::int16_t kNotInAlphabet = -1;

namespace detail {

// Calls store(character code, index) for the alphabet in order, index 0 to 63.
template <typename Store>
constexpr void ForEachAlphabetChar(Store store, Alphabet alphabet = Alphabet::Standard) {
    int index = 0;
    auto range = [&](char first, char last) {
        for (char c = first; c <= last; ++c) store(static_cast<unsigned char>(c), index++);
    };
    range('A', 'Z');
    range('a', 'z');
    range('0', '9');
    const bool urlSafe = alphabet == Alphabet::UrlSafe;
    range(urlSafe ? '-' : '+', urlSafe ? '-' : '+');
    range(urlSafe ? '_' : '/', urlSafe ? '_' : '/');
}

// The characters of values 62 and 63.
constexpr char16_t Char62(Alphabet alphabet) {
    return alphabet == Alphabet::UrlSafe ? u'-' : u'+';
}
constexpr char16_t Char63(Alphabet alphabet) {
    return alphabet == Alphabet::UrlSafe ? u'_' : u'/';
}

}  // namespace detail

// Index 0 to 63 -> alphabet character code: "A"-"Z", "a"-"z", "0"-"9", "+", "/".
constexpr std::array<unsigned char, 64> BuildEncodeTable() {
    std::array<unsigned char, 64> table{};
    detail::ForEachAlphabetChar(
        [&](unsigned char c, int index) { table[static_cast<std::size_t>(index)] = c; });
    return table;
}

// Byte value -> 0 to 63 for the alphabet (the inverse of EncodeTable, or of the URL-safe
// alphabet), kPadValue for "=", kNotInAlphabet for everything else.
constexpr std::array<std::int16_t, 256> BuildDecodeTable(Alphabet alphabet = Alphabet::Standard) {
    std::array<std::int16_t, 256> table{};
    table.fill(kNotInAlphabet);
    detail::ForEachAlphabetChar(
        [&](unsigned char c, int index) { table[c] = static_cast<std::int16_t>(index); }, alphabet);
    table[static_cast<unsigned char>('=')] = kPadValue;
    return table;
}

inline constexpr std::array<unsigned char, 64> EncodeTable = BuildEncodeTable();
inline constexpr std::array<std::int16_t, 256> DecodeTable = BuildDecodeTable();
inline constexpr std::array<std::int16_t, 256> UrlSafeDecodeTable =
    BuildDecodeTable(Alphabet::UrlSafe);

// Three bytes hold four 6-bit values:
//
//   byte:   aaaaaabb bbbbcccc ccdddddd
//   value:  aaaaaa bbbbbb cccccc dddddd
//
// The encoder cuts bytes into values and the decoder glues values into bytes, both with these
// byte shifts, masked back to a byte. Inline: the decoder's loop calls them for every group.
constexpr unsigned char ShiftLeft2(unsigned char b) {
    return static_cast<unsigned char>((b * 4) & 255);
}
constexpr unsigned char ShiftLeft4(unsigned char b) {
    return static_cast<unsigned char>((b * 16) & 255);
}
constexpr unsigned char ShiftLeft6(unsigned char b) {
    return static_cast<unsigned char>((b * 64) & 255);
}
constexpr unsigned char ShiftRight2(unsigned char b) {
    return static_cast<unsigned char>(b / 4);
}
constexpr unsigned char ShiftRight4(unsigned char b) {
    return static_cast<unsigned char>(b / 16);
}
constexpr unsigned char ShiftRight6(unsigned char b) {
    return static_cast<unsigned char>(b / 64);
}

// On entry positions 0-2 hold three bytes; on return positions 0-3 hold their four alphabet
// characters.
constexpr void EncodeGroup(std::array<unsigned char, 4>& GroupBytes) {
    const unsigned char g0 = GroupBytes[0], g1 = GroupBytes[1], g2 = GroupBytes[2];
    const unsigned char e0 = ShiftRight2(g0) & 63;
    const unsigned char e1 = ShiftLeft4(g0 & 3) | (ShiftRight4(g1) & 15);
    const unsigned char e2 = ShiftLeft2(g1 & 15) | (ShiftRight6(g2) & 3);
    const unsigned char e3 = g2 & 63;
    GroupBytes = {EncodeTable[e0], EncodeTable[e1], EncodeTable[e2], EncodeTable[e3]};
}

namespace detail {

// Throws the EncodeError for the character at position.
[[noreturn]] void FailAt(const std::u16string& text, std::size_t position);

// Tables of the fast loops, made from the same alphabet as EncodeTable, so they cannot
// disagree; built by the compiler (see Radix64Portable.cpp).
struct FastTables {
    // Any 12 bits -> their two alphabet characters, kept as they lie in memory (see GroupChars).
    std::array<std::uint16_t, 4096> pairs;
};
extern const FastTables kFastTables;

// The state of a decoding between calls of its loops: the alphabet's DecodeTable, the input
// (UTF-16 or one byte a character), the quad being filled and the output bytes.
template <typename Char>
struct DecodeState {
    const std::int16_t* values;
    const Char* in;
    std::size_t length;
    std::size_t pos = 0;
    char* out;
    std::size_t j = 0;
    std::array<int, 4> quad{};
};

// Where the encoding loops put the characters of whole groups, as ASCII bytes: four a group in
// a row at `plain`, and, when `lines` is set, the same again at `lines`, in lines of
// `lineLength` characters each followed by LF (a multiple of 4, so that no group is cut; 0: one
// line, no break). `column` counts the characters already in the line being written. Both
// pointers move past what is written.
struct EncodeOut {
    char* plain;
    char* lines = nullptr;
    std::size_t lineLength = 0;
    std::size_t column = 0;
};

// The four characters of a group, at both places.
inline void PutGroup(EncodeOut& out, const char (&four)[4]) {
    std::memcpy(out.plain, four, sizeof four);
    out.plain += 4;
    if (!out.lines) return;
    std::memcpy(out.lines, four, sizeof four);
    out.lines += 4;
    if (out.lineLength != 0 && (out.column += 4) == out.lineLength) {
        *out.lines++ = '\n';
        out.column = 0;
    }
}

// Writes the bytes of a full quad: three, less one for each of the last two values that is "=".
// All three are written; the count only moves past those kept, so a shortened group leaves no
// hole. "=" (64) glued in by the shifts and masks gives no bits to a kept byte.
template <typename Char>
inline void EmitQuad(DecodeState<Char>& s) {
    const auto q0 = static_cast<unsigned char>(s.quad[0]);
    const auto q1 = static_cast<unsigned char>(s.quad[1]);
    const auto q2 = static_cast<unsigned char>(s.quad[2]);
    const auto q3 = static_cast<unsigned char>(s.quad[3]);
    s.out[0] = static_cast<char>(ShiftLeft2(q0) | (ShiftRight4(q1) & 3));
    s.out[1] = static_cast<char>(ShiftLeft4(q1 & 15) | (ShiftRight2(q2) & 15));
    s.out[2] = static_cast<char>(ShiftLeft6(q2 & 3) | q3);
    s.out += 3 - (q3 == kPadValue) - (q2 == kPadValue);
}

// One character at a time through s.values until the input ends or, from position stop on, a
// quad is complete; the vector loops hand it what they cannot take. Only ASCII characters can
// be alphabet characters: in either form, every other character is 0x80 or more.
template <typename Char>
void DecodeChars(DecodeState<Char>& s, std::size_t stop) {
    const std::int16_t* values = s.values;
    while (s.pos < s.length) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(s.in[s.pos++]);
        const int v = c < 128 ? values[c] : kNotInAlphabet;
        if (v >= 0) {
            s.quad[s.j++] = v;
            if (s.j == 4) {
                EmitQuad(s);
                s.j = 0;
            }
        }
        if (s.j == 0 && s.pos >= stop) return;
    }
}

// Once the input is over: the bytes a last group of two or three characters carries, as if it
// were padded (at least two of them alphabet characters); a single left-over value gives
// nothing. Needs room for three bytes at the output.
template <typename Char>
void DecodeTail(DecodeState<Char>& s) {
    std::size_t values = 0;
    for (std::size_t k = 0; k < s.j; ++k) values += s.quad[k] != kPadValue;
    if (s.j >= 2 && values >= 2) {
        for (std::size_t k = s.j; k < 4; ++k) s.quad[k] = kPadValue;
        EmitQuad(s);
    }
    s.j = 0;
}

// The loops a conversion runs, one set for each kind of processor. Each does the whole range
// it is given.
struct Loops {
    // Encodes the whole groups first..last of a text (group g covers characters 3g to 3g + 2)
    // into out; throws at the first character without a byte.
    void (*encodeGroups)(const std::u16string& text, std::size_t first, std::size_t last,
                         EncodeOut& out);
    // The same for bytes as they are: groups first..last of bytes.
    void (*encodeByteGroups)(const unsigned char* bytes, std::size_t first, std::size_t last,
                             EncodeOut& out);
    // Decodes s.in from s.pos to s.length in the alphabet of s.values; a quad left half
    // filled stays in s for the next slice. Needs 32 bytes of room beyond what the slice can
    // give (three for each four characters). For UTF-16 input and for one byte a character.
    void (*decodeSlice)(DecodeState<char16_t>& s);
    void (*decodeNarrowSlice)(DecodeState<char>& s);
    // What a decoding skips of text[from, to), added to the counts in skipped (first and its
    // line and column are left to the caller: firstAt gets the index of the first skipped
    // character seen, when it has none yet).
    void (*countSkipped)(const char16_t* text, std::size_t from, std::size_t to, Alphabet alphabet,
                         Skipped& skipped, std::size_t& firstAt);
};

// The loops a conversion starting now runs: the vector ones where the processor has them
// (looked up once), the portable ones where it has not or SetKernels asked for them.
const Loops& CurrentLoops();

// The portable loops, one group or one character at a time, for every processor.
extern const Loops kPortableLoops;

// The AVX2 loops, on x86 only (see Radix64Avx2.cpp), which leave to the portable loops what
// they cannot do.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define OSTRANE_X86_KERNELS 1
bool HasAvx2();
extern const Loops kAvx2Loops;
#endif

}  // namespace detail
}  // namespace mRadix64
