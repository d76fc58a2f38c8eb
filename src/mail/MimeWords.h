// SPDX-License-Identifier: MIT
// Inside the mail module: the small text helpers its readers share, and RFC 2047 encoded words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CharsetConverter.h"
#include "MimeHeader.h"

namespace MimeWords {

using View = std::u16string_view;

inline char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// a equals the ASCII text b, ignoring the case of ASCII letters.
bool EqualsNoCase(View a, std::string_view b);

inline bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

View Trim(View v);

// 0 to 15, or -1 for a character that is no hex digit.
int HexValue(char16_t c);

// How bytes in a declared charset become text: UTF-8 and Windows-1252 always, other charsets
// through the converter when there is one. Strict: bytes that do not all read give nothing (a
// name with a broken sequence is better not offered than offered with a substitute); otherwise
// they show as U+FFFD and are counted.
struct Reader {
    CharsetConverter* converter = nullptr;
    bool strict = true;
};

// The text the bytes stand for in the charset a label names (an empty label names
// Windows-1252); nothing for a charset that cannot be read here, or bytes that do not read
// while strict. badBytes, when given, grows by those that did not read.
std::optional<std::u16string> DecodeBytes(std::string_view bytes, View charset,
                                          const Reader& reader, std::size_t* badBytes = nullptr);

// A text with its encoded words decoded, and what became of them.
struct Words {
    std::u16string text;
    std::size_t decoded = 0;   // words decoded
    std::size_t badBytes = 0;  // bytes of theirs shown as U+FFFD
    // Charsets of words left as written because they cannot be read here, each once, as written.
    std::vector<std::u16string> unreadCharsets;
};

// The text with its encoded words decoded. White space between adjacent words is dropped
// (RFC 2047, section 6.2), and adjacent words of one charset are decoded together (senders
// split a UTF-8 character across two); a run that does not decode stays as written.
Words DecodeWords(View text, const Reader& reader);

// Whether the text holds an encoded word of valid form (whatever its charset).
bool HasEncodedWord(View text);

}  // namespace MimeWords
