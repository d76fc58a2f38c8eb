// SPDX-License-Identifier: MIT
// data: URIs (RFC 2397) as people paste them: alone, or in a snippet of HTML, CSS or JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace DataUri {

struct Found {
    std::size_t payloadStart = 0;  // just past the comma
    // Where the payload ends: at the quote or parenthesis that closes what the URI stands in,
    // at the white space or ">" that ends an unquoted attribute, or at the end of the text.
    std::size_t payloadEnd = 0;
    // "type/subtype" in lower case; "text/plain" when the URI names none.
    std::u16string mediaType;
    // The charset parameter as written; "US-ASCII" when the URI names no media type, empty when
    // it names one without a charset.
    std::u16string charset;
    // The URI names its charset itself (";charset=..."); not so for the "US-ASCII" it gets
    // for naming no media type.
    bool charsetNamed = false;
    bool base64 = false;  // ";base64" before the comma
};

// A data: URI pasted where the text starts (white space aside), or after a lead-in of at most
// kMaxLeadIn characters that ends in a quote, "(" or "=" just before it (`<img src="data:...`,
// `url(data:...)`, `"data:..."` in JSON, `src=data:...`). "data:" and ";base64" in any case;
// the part before the comma at most kMaxHeader characters of printable ASCII in the form
// [type/subtype][;attribute=value]...[;base64]. Nothing when there is no such URI. Linear: only
// the lead-in and the header are searched, and the end of the payload is found by one scan.
std::optional<Found> Find(std::u16string_view text);

inline constexpr std::size_t kMaxLeadIn = 4096;
inline constexpr std::size_t kMaxHeader = 1024;

// A payload that is not Base64, as its bytes: %XX escapes as their byte, other ASCII characters
// as themselves, others as their UTF-8 (RFC 3986 percent-encoding).
std::string PercentDecoded(std::u16string_view payload);
// How many bytes PercentDecoded gives, counted without making them.
std::size_t PercentDecodedSize(std::u16string_view payload);

}  // namespace DataUri
