// SPDX-License-Identifier: MIT
// The portable loops: one group or one character at a time, through lookup tables.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Radix64Internal.h"
#include "Windows1252.h"

namespace mRadix64::detail {

namespace {

constexpr FastTables BuildFastTables() {
    FastTables t{};
    for (std::size_t k = 0; k < 32; ++k) {
        const char16_t c = Windows1252::kByteToChar[0x80 + k];
        t.specialLow[k] = static_cast<std::uint8_t>(c & 0xFF);
        t.specialHigh[k] = static_cast<std::uint8_t>(c >> 8);
    }
    for (std::size_t v = 0; v < t.pairs.size(); ++v) {
        const std::array<char16_t, 2> chars = {EncodeTable[v >> 6], EncodeTable[v & 63]};
        t.pairs[v] = std::bit_cast<std::uint32_t>(chars);
    }
    return t;
}

}  // namespace

constinit const FastTables kFastTables = BuildFastTables();

namespace {

// The four characters of the 24 bits of a group, through the table of pairs (its entries'
// bytes are already in memory order).
inline void GroupChars(const std::uint32_t* pairs, std::uint32_t bits, char16_t (&four)[4]) {
    std::memcpy(four, &pairs[bits >> 12], 2 * sizeof(char16_t));
    std::memcpy(four + 2, &pairs[bits & 0xFFF], 2 * sizeof(char16_t));
}

void EncodeGroups(const std::u16string& text, std::size_t first, std::size_t last, EncodeOut& out) {
    const std::int16_t* byteOf = Windows1252::kCharToByte.data();
    const std::uint32_t* pairs = kFastTables.pairs.data();
    const char16_t* in = text.data();
    char16_t four[4];
    for (std::size_t g = first; g < last; ++g) {
        const char16_t* s = in + 3 * g;
        const int b0 = byteOf[s[0]], b1 = byteOf[s[1]], b2 = byteOf[s[2]];
        if ((b0 | b1 | b2) < 0) FailAt(text, 3 * g + (b0 < 0 ? 0 : b1 < 0 ? 1 : 2));
        GroupChars(pairs, static_cast<std::uint32_t>(b0 << 16 | b1 << 8 | b2), four);
        PutGroup(out, four);
    }
}

void EncodeByteGroups(const unsigned char* bytes, std::size_t first, std::size_t last,
                      EncodeOut& out) {
    const std::uint32_t* pairs = kFastTables.pairs.data();
    char16_t four[4];
    for (std::size_t g = first; g < last; ++g) {
        const unsigned char* s = bytes + 3 * g;
        GroupChars(pairs, static_cast<std::uint32_t>(s[0] << 16 | s[1] << 8 | s[2]), four);
        PutGroup(out, four);
    }
}

// Writes the bytes of a full quad: three, less one for each of the last two values that is "=".
// All three are written; the count only moves past those kept, so a shortened group leaves no
// hole. "=" (64) glued in by the shifts and masks gives no bits to a kept byte.
inline void EmitQuad(DecodeState& s) {
    const auto q0 = static_cast<unsigned char>(s.quad[0]);
    const auto q1 = static_cast<unsigned char>(s.quad[1]);
    const auto q2 = static_cast<unsigned char>(s.quad[2]);
    const auto q3 = static_cast<unsigned char>(s.quad[3]);
    s.out[0] = Windows1252::ToChar(ShiftLeft2(q0) | (ShiftRight4(q1) & 3));
    s.out[1] = Windows1252::ToChar(ShiftLeft4(q1 & 15) | (ShiftRight2(q2) & 15));
    s.out[2] = Windows1252::ToChar(ShiftLeft6(q2 & 3) | q3);
    s.out += 3 - (q3 == kPadValue) - (q2 == kPadValue);
}

}  // namespace

// One character at a time, until the input ends or, from position stop on, a quad is complete.
// Only ASCII characters can be alphabet characters: the code page maps every other character
// either to a byte of 128 or more or to none at all.
void DecodeChars(DecodeState& s, std::size_t stop) {
    const std::int16_t* values = s.values;
    while (s.pos < s.length) {
        const char16_t c = s.in[s.pos++];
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

void DecodeTail(DecodeState& s) {
    std::size_t values = 0;
    for (std::size_t k = 0; k < s.j; ++k) values += s.quad[k] != kPadValue;
    if (s.j >= 2 && values >= 2) {
        for (std::size_t k = s.j; k < 4; ++k) s.quad[k] = kPadValue;
        EmitQuad(s);
    }
    s.j = 0;
}

namespace {

// How a decoding sees each ASCII character; every other character is skipped.
enum CharKind : unsigned char { kSkipped, kInAlphabet, kWhiteSpace };

constexpr std::array<CharKind, 128> KindsOf(Alphabet alphabet) {
    std::array<CharKind, 128> kinds{};
    ForEachAlphabetChar([&](unsigned char c, int) { kinds[c] = kInAlphabet; }, alphabet);
    kinds['='] = kInAlphabet;
    for (char c : {' ', '\t', '\r', '\n', '\v', '\f'})
        kinds[static_cast<unsigned char>(c)] = kWhiteSpace;
    return kinds;
}

constexpr std::array<CharKind, 128> kStandardKinds = KindsOf(Alphabet::Standard);
constexpr std::array<CharKind, 128> kUrlSafeKinds = KindsOf(Alphabet::UrlSafe);

void CountSkippedChars(const char16_t* text, std::size_t from, std::size_t to, Alphabet alphabet,
                       Skipped& skipped, std::size_t& firstAt) {
    const CharKind* kinds = (alphabet == Alphabet::UrlSafe ? kUrlSafeKinds : kStandardKinds).data();
    std::size_t count = 0, spaces = 0;
    for (std::size_t k = from; k < to; ++k) {
        const char16_t c = text[k];
        const CharKind kind = c < 128 ? kinds[c] : kSkipped;
        if (kind == kSkipped) {
            if (firstAt == std::u16string::npos) firstAt = k;
            ++count;
        }
        spaces += kind == kWhiteSpace;
    }
    skipped.count += count;
    skipped.nonSpace += to - from - spaces;
}

void DecodeSlice(DecodeState& s) {
    DecodeChars(s, s.length);
}

}  // namespace

constinit const Loops kPortableLoops = {EncodeGroups, EncodeByteGroups, DecodeSlice,
                                        CountSkippedChars};

}  // namespace mRadix64::detail
