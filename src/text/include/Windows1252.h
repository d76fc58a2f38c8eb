// SPDX-License-Identifier: MIT
// Windows-1252, the single-byte code page in which the program's text meets bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Windows1252 {

// The character of each byte. All 256 bytes have one: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, so
// that any byte string survives a trip through text.
extern const std::array<char16_t, 256> kByteToChar;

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
inline char16_t ToChar(unsigned char b) {
    return kByteToChar[b];
}

// Whole-string conversions. FromBytes never fails; ToBytes returns nothing when any character has
// no byte (callers that must say which character use ToByte themselves).
std::u16string FromBytes(std::string_view bytes);
std::optional<std::string> ToBytes(const std::u16string& text);

}  // namespace Windows1252
