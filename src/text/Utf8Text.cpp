// SPDX-License-Identifier: MIT
#include "Utf8Text.h"

#include <cstdint>
#include <cstring>

#include "Utf16.h"
#include "Windows1252.h"

namespace Utf8Text {
namespace {

// The second byte a lead byte allows (the others are always 0x80 to 0xBF), and how many bytes
// its sequence has; 0 for a byte that starts none. Encoded surrogates, overlong forms and code
// points past U+10FFFF are ruled out by these ranges.
struct Lead {
    unsigned char length, low, high;
};
constexpr Lead LeadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// byteAt(k) gives byte k of n; it may also report a position that holds no byte at all (-1),
// which reads as ill-formed.
template <typename ByteAt>
Reading ReadBytes(std::size_t n, ByteAt byteAt) {
    Reading out;
    out.text.reserve(n);
    std::size_t at = 0;
    if (n >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) at = 3;
    while (at < n) {
        const int first = byteAt(at);
        if (first >= 0 && first < 0x80) {
            out.text.push_back(static_cast<char16_t>(first));
            ++at;
            continue;
        }
        const Lead lead = first < 0 ? Lead{0, 0, 0} : LeadOf(static_cast<unsigned char>(first));
        char32_t c = static_cast<char32_t>(first) & (0x7Fu >> lead.length);
        std::size_t k = 1;
        for (; lead.length > 0 && k < lead.length && at + k < n; ++k) {
            const int b = byteAt(at + k);
            const int low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
            if (b < low || b > high) break;
            c = (c << 6) | (static_cast<char32_t>(b) & 0x3F);
        }
        if (lead.length > 0 && k == lead.length) {
            out.text += Utf16::FromCodePoint(c);
        } else {
            // The maximal subpart: the lead and the bytes that fitted, as one replacement.
            out.text.push_back(u'\uFFFD');
            out.badBytes += k;
        }
        at += k;
    }
    return out;
}

// Whether the four characters at p are all ASCII.
bool AllAscii(const char16_t* p) {
    std::uint64_t four;
    std::memcpy(&four, p, sizeof four);
    return (four & 0xFF80FF80FF80FF80u) == 0;
}

}  // namespace

Reading Read(std::string_view bytes) {
    return ReadBytes(bytes.size(), [&](std::size_t k) {
        return static_cast<int>(static_cast<unsigned char>(bytes[k]));
    });
}

Reading ReadWindows1252(std::u16string_view characters) {
    return ReadBytes(characters.size(),
                     [&](std::size_t k) { return int{Windows1252::kCharToByte[characters[k]]}; });
}

std::variant<std::string, std::size_t> Write(std::u16string_view text) {
    // Two passes, the first for the length: a string grown byte by byte would be copied into
    // fresh memory as it grows, which costs more than the pass on large texts.
    const std::size_t n = text.size();
    std::size_t length = 0;
    for (std::size_t at = 0; at < n; ++at) {
        // Most text is ASCII: four characters at a time while it is.
        if (at + 4 <= n && AllAscii(text.data() + at)) {
            length += 4;
            at += 3;
            continue;
        }
        const char16_t c = text[at];
        if (c < 0x80) {
            ++length;
        } else if (c < 0x800) {
            length += 2;
        } else if (!Utf16::IsSurrogate(c)) {
            length += 3;
        } else if (Utf16::IsHighSurrogate(c) && at + 1 < n && Utf16::IsLowSurrogate(text[at + 1])) {
            length += 4;
            ++at;
        } else {
            return at;
        }
    }
    std::string bytes(length, '\0');
    char* out = bytes.data();
    const auto put = [&](char32_t bits) { *out++ = static_cast<char>(bits); };
    for (std::size_t at = 0; at < n; ++at) {
        if (at + 4 <= n && AllAscii(text.data() + at)) {
            for (std::size_t k = 0; k < 4; ++k) *out++ = static_cast<char>(text[at + k]);
            at += 3;
            continue;
        }
        char32_t c = text[at];
        if (c < 0x80) {
            put(c);
            continue;
        }
        if (Utf16::IsSurrogate(c)) {
            c = Utf16::CombineSurrogates(text[at], text[at + 1]);
            ++at;
        }
        if (c < 0x800) {
            put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

}  // namespace Utf8Text
