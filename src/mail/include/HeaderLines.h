// SPDX-License-Identifier: MIT
// Header lines pasted to be read: a subject or a sender whose RFC 2047 encoded words
// ("=?UTF-8?B?...?=", "=?iso-8859-1?Q?J=FCrgen?=") hide the text. The one place in mail where
// Base64 stands inside text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CharsetConverter.h"

namespace HeaderLines {

// Whether the text is header lines with encoded words: it holds at least one encoded word of
// valid form (whatever its charset), and no body: no blank line with more text after it (a
// message or a part pasted whole is decoded as one). Linear.
bool HoldsEncodedWords(std::u16string_view text);

struct Decoded {
    std::u16string text;
    std::size_t words = 0;     // encoded words decoded
    std::size_t badBytes = 0;  // bytes of theirs that did not read, shown as U+FFFD
    // The charsets of words left as written because they cannot be read here, each once.
    std::vector<std::u16string> unreadCharsets;
};

// The text with its folded lines unfolded (a line break before a space or tab is taken out) and
// its encoded words decoded, everything else as it was. B and Q words in UTF-8 and Windows-1252,
// and in every charset the converter reads when one is given; white space between adjacent
// words dropped and adjacent words of one charset decoded together (RFC 2047, section 6.2);
// words inside quotes decoded too, as mail programs show them. A word in a charset that cannot
// be read here stays as written; bytes of a word that do not read show as U+FFFD.
Decoded Decode(std::u16string_view text, CharsetConverter* converter);

}  // namespace HeaderLines
