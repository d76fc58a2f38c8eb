// SPDX-License-Identifier: MIT
// URL-safe Base64 (RFC 4648, section 5) as people paste it: a web token such as a JSON Web
// Token, segments of "-" and "_" Base64 without padding, between dots.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace UrlSafeBase64 {

struct Segment {
    std::size_t start, length;  // in the text
};

// A text of one line (white space around it aside) made only of the URL-safe alphabet, dots
// between segments and "=" padding at a segment's end, with "-" or "_" somewhere and neither "+"
// nor "/" (a MIME header never passes: it has spaces and colons). Its segments in order, split
// at the dots, empty ones too (a token with no signature ends in a dot). Nothing for any other
// text. Linear.
std::optional<std::vector<Segment>> Recognise(std::u16string_view text);

// Each segment decoded on its own (mRadix64::DecodeUrlSafe), its bytes as Windows-1252
// characters, as DecodeText gives them.
std::vector<std::u16string> DecodeSegments(std::u16string_view text,
                                           const std::vector<Segment>& segments);

}  // namespace UrlSafeBase64
