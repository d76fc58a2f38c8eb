// SPDX-License-Identifier: MIT
#include "PastedPart.h"

#include <algorithm>

#include "Utf16.h"

namespace PastedPart {
namespace {

constexpr std::u16string_view kBlankLine = u"\r\n\r\n";

}  // namespace

std::optional<std::size_t> BodyStart(std::u16string_view text) {
    if (text.empty() || text.front() != u'-') return std::nullopt;
    const std::size_t blank = text.find(kBlankLine);
    if (blank == std::u16string_view::npos) return std::nullopt;
    return blank + kBlankLine.size();
}

std::size_t TrailerStart(std::u16string_view body) {
    if (!body.empty() && body.front() == u'-') return 0;
    return std::min(body.find(kBlankLine), body.find(u"\r\n-"));
}

std::u16string PastedHeader(std::u16string_view text) {
    // From line feed to line feed, looking only around each: linear, and nothing is copied but
    // the header.
    const std::size_t n = text.size();
    auto skipSpaces = [&](std::size_t p) {
        while (p < n && text[p] == u' ') ++p;
        return p;
    };
    const std::size_t start = skipSpaces(0);
    if (start == n || text[start] != u'-') return {};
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
