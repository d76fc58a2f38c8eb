// SPDX-License-Identifier: MIT
#include "Windows1252.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Windows1252 {
namespace {

// Reverse of kByteToChar: every character starts as kNoByte, then each byte writes itself at its
// character's index; if two bytes share a character, the later (higher) byte is kept.
constexpr std::array<std::int16_t, 65536> MakeCharToByte() {
    std::array<std::int16_t, 65536> table{};
    for (auto& entry : table) entry = kNoByte;
    for (unsigned b = 0; b < 256; ++b) table[kByteToChar[b]] = static_cast<std::int16_t>(b);
    return table;
}

}  // namespace

// Built by the compiler: no start-up work, and the table lives in read-only memory.
constinit const std::array<std::int16_t, 65536> kCharToByte = MakeCharToByte();

// One character per byte through kByteToChar, so the text is exactly as long as the bytes and
// sized once.
std::u16string FromBytes(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        text[k] = kByteToChar[static_cast<unsigned char>(bytes[k])];
    }
    return text;
}

// One byte per character; the first character ToByte has no byte for makes the whole result empty
// (nullopt), with no partial string.
std::optional<std::string> ToBytes(const std::u16string& text) {
    std::string bytes(text.size(), '\0');
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::optional<unsigned char> b = ToByte(text[k]);
        if (!b) return std::nullopt;
        bytes[k] = static_cast<char>(*b);
    }
    return bytes;
}

}  // namespace Windows1252
