// SPDX-License-Identifier: MIT
// Inside the codec: the tables and routines its loops share, and the tests that check them
// piece by piece. Not for the rest of the program, which sees only mRadix64.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "mRadix64.h"

namespace mRadix64 {

// Index 0 to 63 -> alphabet character code. Filled by BuildEncodeTable.
extern std::array<unsigned char, 64> EncodeTable;

// Byte value -> 0 to 63 for the alphabet, kPadValue for "=", kNotInAlphabet for everything
// else. Filled by BuildDecodeTable.
extern std::array<std::int16_t, 256> DecodeTable;
inline constexpr std::int16_t kPadValue = 64;
inline constexpr std::int16_t kNotInAlphabet = -1;

// Fills EncodeTable with "A"-"Z", "a"-"z", "0"-"9", "+", "/".
void BuildEncodeTable();

// Fills DecodeTable as the inverse of EncodeTable (or of the URL-safe alphabet), with "=" as
// kPadValue.
void BuildDecodeTable(Alphabet alphabet = Alphabet::Standard);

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
// characters. Needs EncodeTable built.
void EncodeGroup(std::array<unsigned char, 4>& GroupBytes);

namespace detail {

// Calls store(character code, index) for the alphabet in order, index 0 to 63.
template <typename Store>
void ForEachAlphabetChar(Store store, Alphabet alphabet = Alphabet::Standard) {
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

// Throws the EncodeError for the character at position.
[[noreturn]] void FailAt(const std::u16string& text, std::size_t position);

// Tables of the fast loops, built once from the same alphabet as EncodeTable, so they cannot
// disagree.
struct FastTables {
    // Any 12 bits -> their two alphabet characters, kept as they lie in memory (see PutPair).
    std::array<std::uint32_t, 4096> pairs{};
    // The characters of bytes 0x80-0x9F, split into their low and high bytes, for the vector
    // loops: the only bytes whose character is not the byte itself.
    alignas(32) std::array<std::uint8_t, 32> specialLow{};
    alignas(32) std::array<std::uint8_t, 32> specialHigh{};

    FastTables();
};

const FastTables& Tables();

// The state of a decoding between calls of its loops: the quad being filled and the output.
struct DecodeState {
    const char16_t* in;
    std::size_t length;
    std::size_t pos = 0;
    char16_t* out;
    std::size_t j = 0;
    std::array<int, 4> quad{};
};

// Where the encoding loops put the characters of whole groups: four a group in a row at
// `plain`, and, when `lines` is set, the same again at `lines`, in lines of `lineLength`
// characters each followed by CR LF (a multiple of 4, so that no group is cut; 0: one line, no
// break). `column` counts the characters already in the line being written. Both pointers move
// past what is written.
struct EncodeOut {
    char16_t* plain;
    char16_t* lines = nullptr;
    std::size_t lineLength = 0;
    std::size_t column = 0;
};

// The four characters of a group, at both places.
inline void PutGroup(EncodeOut& out, const char16_t (&four)[4]) {
    std::memcpy(out.plain, four, sizeof four);
    out.plain += 4;
    if (!out.lines) return;
    std::memcpy(out.lines, four, sizeof four);
    out.lines += 4;
    if (out.lineLength != 0 && (out.column += 4) == out.lineLength) {
        out.lines[0] = u'\r';
        out.lines[1] = u'\n';
        out.lines += 2;
        out.column = 0;
    }
}

// The portable loops. EncodeGroups encodes the whole groups first..last (group g covers
// characters 3g to 3g + 2) into out, and throws at the first character without a byte.
// DecodeChars goes one character at a time through DecodeTable (built first), until the input
// ends or, from position stop on, a quad is complete.
void EncodeGroups(const std::u16string& text, std::size_t first, std::size_t last, EncodeOut& out);
// The same for bytes as they are: groups first..last of bytes.
void EncodeByteGroups(const unsigned char* bytes, std::size_t first, std::size_t last,
                      EncodeOut& out);
void DecodeChars(DecodeState& s, std::size_t stop);
// Once the input is over: the bytes a last group of two or three characters carries, as if it
// were padded (at least two of them alphabet characters); a single left-over value gives
// nothing. Needs room for three characters at the output.
void DecodeTail(DecodeState& s);

// What a decoding skips of text[from, to), added to the counts in skipped (first and its line
// and column are left to the caller: firstAt gets the index of the first skipped character
// seen, when it has none yet).
void CountSkippedChars(const char16_t* text, std::size_t from, std::size_t to, Alphabet alphabet,
                       Skipped& skipped, std::size_t& firstAt);

// The AVX2 loops, on x86 only (see Radix64Avx2.cpp). Each handles what it can and leaves the
// rest to the portable loops.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define OSTRANE_X86_KERNELS 1
bool HasAvx2();
// Encode groups first..last into out; return the first group they did not encode (fewer than
// eight remain from there).
std::size_t EncodeGroupsAvx2(const std::u16string& text, std::size_t first, std::size_t last,
                             EncodeOut& out);
std::size_t EncodeByteGroupsAvx2(const unsigned char* bytes, std::size_t first, std::size_t last,
                                 EncodeOut& out);
// Decodes while no quad is half filled; needs 32 characters of room beyond the output.
void DecodeAvx2(DecodeState& s);
// CountSkippedChars for whole blocks of 32 characters from `from` on; returns where it stopped
// (fewer than 32 characters remain from there).
std::size_t CountSkippedAvx2(const char16_t* text, std::size_t from, std::size_t to,
                             Alphabet alphabet, Skipped& skipped, std::size_t& firstAt);
#endif

}  // namespace detail
}  // namespace mRadix64
