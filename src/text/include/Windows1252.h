// SPDX-License-Identifier: MIT
// Windows-1252, the single-byte code page in which the program's text meets bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Windows1252 {

// The characters of bytes 0x80 to 0x9F, the only range where the code page differs from
// Latin-1.
inline constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The character of each byte. All 256 bytes have one: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, so
// that any byte string survives a trip through text. Built by the compiler, so that tables
// made from it (the codec's) are too.
inline constexpr std::array<char16_t, 256> kByteToChar = [] {
    std::array<char16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
    }
    return table;
}();

// Sentinel in kCharToByte: the character has no byte in this code page.
inline constexpr std::int16_t kNoByte = -1;

// Byte of every UTF-16 code unit, or kNoByte. 64 K entries (128 KiB) so that the codec's inner
// loops convert with one load and no branches on the character's range.
extern const std::array<std::int16_t, 65536> kCharToByte;

// The byte of a character, or nothing when the code page has none for it (surrogates included).
inline std::optional<unsigned char> ToByte(char16_t c) {
    const std::int16_t b = kCharToByte[c];
    if (b == kNoByte) return std::nullopt;
    return static_cast<unsigned char>(b);
}

// The character of a byte; never fails.
constexpr char16_t ToChar(unsigned char b) {
    return kByteToChar[b];
}

// Whole-string conversions. FromBytes never fails; ToBytes returns nothing when any character has
// no byte (callers that must say which character use ToByte themselves).
std::u16string FromBytes(std::string_view bytes);
std::optional<std::string> ToBytes(const std::u16string& text);

}  // namespace Windows1252
