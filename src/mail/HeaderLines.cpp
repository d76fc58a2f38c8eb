// SPDX-License-Identifier: MIT
#include "HeaderLines.h"

#include "MimeWords.h"

namespace HeaderLines {
namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Where the line starting at `at` ends (its line break, or the end of the text).
std::size_t LineEnd(std::u16string_view text, std::size_t at) {
    while (at < text.size() && text[at] != u'\r' && text[at] != u'\n') ++at;
    return at;
}

}  // namespace

bool HoldsEncodedWords(std::u16string_view text) {
    // A body: a blank line (nothing but spaces or tabs) after a line with text, and text after it.
    bool textSeen = false, blankSeen = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = LineEnd(text, at);
        bool blank = true;
        for (std::size_t k = at; k < end && blank; ++k) blank = IsBlank(text[k]);
        if (!blank && blankSeen) return false;
        if (blank && textSeen) blankSeen = true;
        textSeen = textSeen || !blank;
        if (end == text.size()) break;
        at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return MimeWords::HasEncodedWord(text);
}

Decoded Decode(std::u16string_view text, CharsetConverter* converter) {
    // Unfolded first: a word folded onto the next line is then adjacent to the one before it.
    std::u16string unfolded;
    unfolded.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == u'\r' || c == u'\n') {
            std::size_t next = k + 1;
            if (c == u'\r' && next < text.size() && text[next] == u'\n') ++next;
            if (next < text.size() && IsBlank(text[next])) {
                k = next - 1;
                continue;
            }
        }
        unfolded += c;
    }
    MimeWords::Words words = MimeWords::DecodeWords(unfolded, {converter, false});
    return {std::move(words.text), words.decoded, words.badBytes, std::move(words.unreadCharsets)};
}

}  // namespace HeaderLines
