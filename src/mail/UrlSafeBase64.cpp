// SPDX-License-Identifier: MIT
#include "UrlSafeBase64.h"

#include "mRadix64.h"

namespace UrlSafeBase64 {
namespace {

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsAlphabet(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_';
}

}  // namespace

std::optional<std::vector<Segment>> Recognise(std::u16string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1])) --end;
    if (begin == end) return std::nullopt;
    std::vector<Segment> segments;
    bool urlSafe = false;
    std::size_t segmentStart = begin;
    bool padding = false;  // within the "=" at a segment's end
    // The loop runs one past the last character so that k == end closes the final segment. For
    // "ab-c.d" this gives {0,4} and {5,1}; a trailing dot adds an empty segment.
    for (std::size_t k = begin; k <= end; ++k) {
        if (k == end || text[k] == u'.') {
            segments.push_back({segmentStart, k - segmentStart});
            segmentStart = k + 1;
            padding = false;
            continue;
        }
        const char16_t c = text[k];
        // Any number of "=" may follow a segment's characters, but once one is seen a later letter
        // fails at the else branch.
        if (c == u'=') {
            padding = true;
        } else if (IsAlphabet(c) && !padding) {
            urlSafe = urlSafe || c == u'-' || c == u'_';
        } else {
            // Inner white space, "+", "/" or any other character rejects the whole text.
            return std::nullopt;
        }
    }
    // A text of only the standard-common characters (letters, digits) is not taken as URL-safe.
    if (!urlSafe) return std::nullopt;
    return segments;
}

std::vector<std::u16string> DecodeSegments(std::u16string_view text,
                                           const std::vector<Segment>& segments) {
    std::vector<std::u16string> decoded;
    decoded.reserve(segments.size());
    for (const Segment& segment : segments) {
        // Each segment is copied out and decoded separately, so one segment's padding or length
        // never affects another.
        decoded.push_back(
            mRadix64::DecodeUrlSafe(std::u16string(text.substr(segment.start, segment.length))));
    }
    return decoded;
}

}  // namespace UrlSafeBase64
