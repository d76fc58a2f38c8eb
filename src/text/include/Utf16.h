// SPDX-License-Identifier: MIT
// Small helpers on UTF-16 text: surrogates, and line breaks. The program's text uses CR LF;
// these convert at the edges where a platform or a widget wants LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Utf16 {

constexpr bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00u);
}

// True when position holds the second half of a well-formed pair.
constexpr bool IsSecondOfPair(std::u16string_view text, std::size_t position) {
    return position > 0 && position < text.size() && IsLowSurrogate(text[position]) &&
           IsHighSurrogate(text[position - 1]);
}

// The character starting at position: the code point of a well-formed pair, else the code unit
// itself (an unpaired surrogate stands for its own value).
constexpr char32_t CodePointAt(std::u16string_view text, std::size_t position) {
    const char16_t c = text[position];
    if (IsHighSurrogate(c) && position + 1 < text.size() && IsLowSurrogate(text[position + 1])) {
        return CombineSurrogates(c, text[position + 1]);
    }
    return c;
}

// The code units of a code point (one, or a pair from U+10000 on).
std::u16string FromCodePoint(char32_t c);

// Where a position of a text is, as messages name places: lines and columns counted from 1, a
// CR LF, a lone CR and a lone LF each ending a line, and a surrogate pair one column (the CR of
// a CR LF and the second half of a pair have no column of their own). Linear in position.
struct LineAndColumn {
    std::size_t line, column;
};
LineAndColumn LineAndColumnOf(std::u16string_view text, std::size_t position);

// The first position from `from` on that holds c, or n.
std::size_t Find(const char16_t* text, std::size_t from, std::size_t n, char16_t c);
// The first position from `from` on that holds CR or LF, or n.
std::size_t FindLineBreak(const char16_t* text, std::size_t from, std::size_t n);

// A 64-bit hash of the text with every CR LF, lone CR and lone LF read as CR LF, and the length
// of the text so read: equal texts give equal digests, and a text edited almost surely another.
// Not for storing: it may change from one version of the program to the next.
struct CrLfDigest {
    std::uint64_t hash;
    std::size_t length;
};
CrLfDigest DigestAsCrLf(std::u16string_view text);
// The same digest of a text held in one byte a character, each its Windows-1252 byte: equal to
// that of the same text in UTF-16.
CrLfDigest DigestWindows1252AsCrLf(std::string_view bytes);

// Every CR LF, lone CR and lone LF as one LF.
std::u16string ToLf(std::u16string_view text);
// The same in place, for a text that is not needed with CR breaks: no second copy.
void ToLfInPlace(std::u16string& text);
// Every CR LF, lone CR and lone LF as CR LF.
std::u16string ToCrLf(std::u16string_view text);

}  // namespace Utf16
