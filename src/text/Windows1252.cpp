// SPDX-License-Identifier: MIT
#include "Windows1252.h"

#include <cstddef>
#include <cstdint>

namespace Windows1252 {
namespace {

// 0x80 to 0x9F, the only range where the code page differs from Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr std::array<char16_t, 256> MakeByteToChar() {
    std::array<char16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
    }
    return table;
}

constexpr std::array<std::int16_t, 65536> MakeCharToByte() {
    std::array<std::int16_t, 65536> table{};
    for (auto& entry : table) entry = kNoByte;
    const std::array<char16_t, 256> chars = MakeByteToChar();
    for (unsigned b = 0; b < 256; ++b) table[chars[b]] = static_cast<std::int16_t>(b);
    return table;
}

}  // namespace

// Built by the compiler: no start-up work, and the tables live in read-only memory.
constinit const std::array<char16_t, 256> kByteToChar = MakeByteToChar();
constinit const std::array<std::int16_t, 65536> kCharToByte = MakeCharToByte();

std::u16string FromBytes(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        text[k] = kByteToChar[static_cast<unsigned char>(bytes[k])];
    }
    return text;
}

std::optional<std::string> ToBytes(const std::u16string& text) {
    std::string bytes(text.size(), '\0');
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::int16_t b = kCharToByte[text[k]];
        if (b == kNoByte) return std::nullopt;
        bytes[k] = static_cast<char>(static_cast<unsigned char>(b));
    }
    return bytes;
}

}  // namespace Windows1252
