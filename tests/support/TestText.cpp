// SPDX-License-Identifier: MIT
#include "TestText.h"

#include <algorithm>
#include <cstddef>

// Each character's byte count comes from its first byte alone: below 0x80 one, below 0xE0 two,
// below 0xF0 three, otherwise four.
std::u16string U16(const std::string& s) {
    std::u16string out;
    for (std::size_t k = 0; k < s.size();) {
        const auto b = static_cast<unsigned char>(s[k]);
        char32_t cp;
        std::size_t n;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if (b < 0xE0) {
            cp = b & 0x1Fu;
            n = 2;
        } else if (b < 0xF0) {
            cp = b & 0x0Fu;
            n = 3;
        } else {
            cp = b & 0x07u;
            n = 4;
        }
        n = std::min(n, s.size() - k);  // a cut-off sequence ends the text
        for (std::size_t e = 1; e < n; ++e) {
            // Each following byte adds its low six bits. For example, "é" as C3 A9 starts at 0x03,
            // then (0x03 << 6) | 0x29 gives 0xE9.
            cp = (cp << 6) | (static_cast<unsigned char>(s[k + e]) & 0x3Fu);
        }
        k += n;
        // Code points above 0xFFFF become a surrogate pair. For U+1F600, 0xF600 >> 10 is 0x3D,
        // giving D83D, and 0xF600 & 0x3FF is 0x200, giving DE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string U8(const std::u16string& s) {
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        char32_t cp = s[k];
        // A high surrogate joins only a low one right after it; an unpaired surrogate is written
        // as three bytes like any other value below 0x10000.
        if (cp >= 0xD800 && cp <= 0xDBFF && k + 1 < s.size() && s[k + 1] >= 0xDC00 &&
            s[k + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++k] - 0xDC00u);
        }
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string Latin1(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // The cast through unsigned char makes byte 0xFF give U+00FF, not a sign-extended unit.
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
}
