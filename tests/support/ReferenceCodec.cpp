// SPDX-License-Identifier: MIT
#include "ReferenceCodec.h"

#include <cstddef>

namespace Reference {
namespace {

// The code page's 0x80-0x9F row, written out independently of the program's table.
const char16_t kRow8[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

// A character's index here is its Base64 value, 0 to 63.
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 64 for the padding '=' and -1 for any byte outside the alphabet.
int ValueOf(unsigned char b) {
    for (int k = 0; k < 64; ++k) {
        if (kAlphabet[k] == b) return k;
    }
    return b == '=' ? 64 : -1;
}

}  // namespace

// Inverts CharOf by trying all 256 bytes; a character such as U+0080, which no byte maps to, has
// no byte.
std::optional<unsigned char> ByteOf(char16_t c) {
    for (int b = 0; b < 256; ++b) {
        if (CharOf(static_cast<unsigned char>(b)) == c) return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

// Only 0x80-0x9F differ from Latin-1; every other byte is its own character.
char16_t CharOf(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kRow8[b - 0x80] : b;
}

// Packs each three bytes into a 24-bit group, a short last group filled with zero bytes, then
// writes n + 1 digits and '=' for the rest: 'M' (0x4D) gives group 0x4D0000, then digits 19 and
// 16, so "TQ==".
std::optional<std::u16string> Encode(const std::u16string& text) {
    std::u16string out;
    for (std::size_t k = 0; k < text.size(); k += 3) {
        unsigned long group = 0;
        const std::size_t n = text.size() - k < 3 ? text.size() - k : 3;
        for (std::size_t e = 0; e < 3; ++e) {
            unsigned char b = 0;
            if (e < n) {
                const auto byte = ByteOf(text[k + e]);
                // One character without a byte fails the whole text.
                if (!byte) return std::nullopt;
                b = *byte;
            }
            group = group << 8 | b;
        }
        for (std::size_t e = 0; e < 4; ++e) {
            out += e <= n ? static_cast<char16_t>(kAlphabet[(group >> (18 - 6 * e)) & 63]) : u'=';
        }
    }
    return out;
}

std::u16string Decode(const std::u16string& text) {
    std::u16string out;
    int quad[4];
    int j = 0;
    // Joins four 6-bit values into three bytes and drops one byte for each '=' (64) in the last
    // two places: "TQ==" is 19, 16, 64, 64, which gives 0x4D and keeps one byte.
    const auto emit = [&] {
        const unsigned char bytes[3] = {
            static_cast<unsigned char>((quad[0] << 2 | (quad[1] >> 4 & 3)) & 255),
            static_cast<unsigned char>(((quad[1] & 15) << 4 | (quad[2] >> 2 & 15)) & 255),
            static_cast<unsigned char>(((quad[2] & 3) << 6 | quad[3]) & 255)};
        std::size_t keep = 3;
        if (quad[3] == 64) --keep;
        if (quad[2] == 64) --keep;
        for (std::size_t e = 0; e < keep; ++e) out += CharOf(bytes[e]);
    };
    for (char16_t c : text) {
        const auto byte = ByteOf(c);
        // Line breaks and any other non-alphabet characters are skipped, so they never split a
        // group.
        if (!byte) continue;
        const int v = ValueOf(*byte);
        if (v < 0) continue;
        quad[j++] = v;
        if (j < 4) continue;
        j = 0;
        emit();
    }
    // A last group of two or three characters, two of them at least in the alphabet proper, is
    // read as if padded.
    int letters = 0;
    // Only real digits count, so a lone leftover character or one digit with '=' makes no byte,
    // while "TQ" still decodes to "M".
    for (int k = 0; k < j; ++k) letters += quad[k] != 64;
    if (letters >= 2) {
        for (int k = j; k < 4; ++k) quad[k] = 64;
        emit();
    }
    return out;
}

// Cutting text after each find keeps the replacement from being searched again, so a replacement
// holding find cannot loop: StripStr(u"a,b", ',', u", ") gives "a, b".
std::u16string StripStr(std::u16string text, char16_t find, const std::u16string& replacement) {
    std::u16string result;
    std::size_t p;
    while ((p = text.find(find)) != std::u16string::npos) {
        result += text.substr(0, p) + replacement;
        text = text.substr(p + 1);
    }
    return result + text;
}

// Removes every leading copy; empty text comes back empty.
std::u16string StripLeading(std::u16string text, char16_t ch) {
    while (!text.empty() && text.front() == ch) text.erase(0, 1);
    return text;
}

// Removes every trailing copy, down to empty if all characters match.
std::u16string StripTrailing(std::u16string text, char16_t ch) {
    while (!text.empty() && text.back() == ch) text.pop_back();
    return text;
}

}  // namespace Reference
