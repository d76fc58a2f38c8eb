// SPDX-License-Identifier: MIT
// Inside the mail module: the small text helpers its readers share, and RFC 2047 encoded words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The text the bytes stand for in the charset; nothing for an unknown charset or bytes that are
// not valid in it (a name with a broken sequence is better not offered than offered with a
// substitute).
std::optional<std::u16string> DecodeBytes(const std::string& bytes, MimeHeader::Charset charset);

// The text with its encoded words decoded. Adjacent words of one charset are decoded together
// (senders split a UTF-8 character across two); a run that does not decode stays as written.
std::u16string DecodeEncodedWords(View text);

}  // namespace MimeWords
