// SPDX-License-Identifier: MIT
#include "PastedPart.h"

#include <algorithm>
#include <cstddef>

#include "Utf16.h"

namespace PastedPart {
namespace {

constexpr std::u16string_view kBlankLine = u"\r\n\r\n";

bool IsNameCharacter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'-';
}

// Whether the line at start is a header field: a name, then ":". Spaces are passed over, as
// Decode takes them out before it looks.
bool IsFieldLine(std::u16string_view text, std::size_t start) {
    std::size_t nameLength = 0;
    for (std::size_t k = start; k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == u':') return nameLength > 0;
        if (c == u' ') continue;
        if (!IsNameCharacter(c)) return false;
        ++nameLength;
    }
    return false;
}

bool StartsAHeader(std::u16string_view text, std::size_t start, bool wholeMessages) {
    return start < text.size() &&
           (text[start] == u'-' || (wholeMessages && IsFieldLine(text, start)));
}

}  // namespace

std::optional<std::size_t> BodyStart(std::u16string_view text, bool wholeMessages) {
    if (!StartsAHeader(text, 0, wholeMessages)) return std::nullopt;
    const std::size_t blank = text.find(kBlankLine);
    if (blank == std::u16string_view::npos) return std::nullopt;
    return blank + kBlankLine.size();
}

std::size_t TrailerStart(std::u16string_view body) {
    if (!body.empty() && body.front() == u'-') return 0;
    return std::min(body.find(kBlankLine), body.find(u"\r\n-"));
}

std::u16string PastedHeader(std::u16string_view text, bool wholeMessages) {
    // From line feed to line feed, looking only around each: linear, and nothing is copied but
    // the header.
    const std::size_t n = text.size();
    auto skipSpaces = [&](std::size_t p) {
        while (p < n && text[p] == u' ') ++p;
        return p;
    };
    const std::size_t start = skipSpaces(0);
    if (!StartsAHeader(text, start, wholeMessages)) return {};
    for (std::size_t lf = Utf16::Find(text.data(), start, n, u'\n'); lf < n;
         lf = Utf16::Find(text.data(), lf + 1, n, u'\n')) {
        std::size_t cr = lf;
        while (cr > start && text[cr - 1] == u' ') --cr;
        if (cr == start || text[cr - 1] != u'\r') continue;
        std::size_t p = skipSpaces(lf + 1);
        if (p == n || text[p] != u'\r') continue;
        p = skipSpaces(p + 1);
        if (p < n && text[p] == u'\n') return std::u16string(text.substr(0, cr - 1));
    }
    return {};
}

}  // namespace PastedPart
