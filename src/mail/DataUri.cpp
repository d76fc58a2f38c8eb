// SPDX-License-Identifier: MIT
#include "DataUri.h"

#include <algorithm>
#include <variant>

#include "MimeWords.h"
#include "Utf16.h"
#include "Utf8Text.h"

namespace DataUri {
namespace {

using MimeWords::EqualsNoCase;
using MimeWords::Lower;
using View = std::u16string_view;

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

// A token of a media type (RFC 2045): printable ASCII but for the special characters.
bool IsTokenCharacter(char16_t c) {
    // Below space, DEL and everything non-ASCII are excluded. "/" is one of the specials, which is
    // why ReadHeader checks the type and subtype on either side of the slash separately.
    return c > u' ' && c < 0x7F && View(u"()<>@,;:\\\"/[]?=").find(c) == View::npos;
}

// An empty view is not a token, so headers such as "/png" or "image/" are rejected.
bool IsToken(View v) {
    if (v.empty()) return false;
    for (char16_t c : v) {
        if (!IsTokenCharacter(c)) return false;
    }
    return true;
}

// The part between "data:" and the comma, read into found; false when it is not of the form.
bool ReadHeader(View header, Found& found) {
    // Splits the header at each ";". Because the loop runs while at <= size, an empty last piece
    // is still visited: "text/plain;" fails on it, while an empty header takes the defaults.
    std::size_t at = 0;
    bool typed = false;
    while (at <= header.size()) {
        std::size_t end = header.find(u';', at);
        if (end == View::npos) end = header.size();
        const View piece = header.substr(at, end - at);
        const bool last = end == header.size();
        // The first piece is the media type. It may be empty, as in ";base64", in which case the
        // defaults apply.
        if (at == 0) {
            if (!piece.empty()) {
                const std::size_t slash = piece.find(u'/');
                if (slash == View::npos || !IsToken(piece.substr(0, slash)) ||
                    !IsToken(piece.substr(slash + 1))) {
                    return false;
                }
                for (char16_t c : piece) found.mediaType += Lower(c);
                typed = true;
            }
        } else if (last && EqualsNoCase(piece, "base64")) {
            found.base64 = true;
        } else {
            const std::size_t equals = piece.find(u'=');
            // A bare word (";utf8", which stylesheets write) says nothing we need.
            if (equals == View::npos && IsToken(piece)) {
                at = end + 1;
                continue;
            }
            if (equals == View::npos || !IsToken(piece.substr(0, equals))) return false;
            View value = piece.substr(equals + 1);
            // Quotes are removed only when they stand at both ends of the value.
            if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
                value = value.substr(1, value.size() - 2);
            }
            // If charset appears more than once, the last one wins.
            if (EqualsNoCase(piece.substr(0, equals), "charset")) {
                found.charset = value;
                found.charsetNamed = true;
            }
        }
        at = end + 1;
    }
    // The defaults apply only when no type was given. An explicit charset is kept even then.
    if (!typed) {
        found.mediaType = u"text/plain";
        if (found.charset.empty()) found.charset = u"US-ASCII";
    }
    return true;
}

}  // namespace

std::optional<Found> Find(View text) {
    std::size_t start = 0;
    while (start < text.size() && IsWhiteSpace(text[start])) ++start;
    // "data:" where the text starts, or the first one of the lead-in that follows a quote, "("
    // or "=".
    std::size_t at = View::npos;
    char16_t opener = 0;
    // "data:" must start within kMaxLeadIn units of the first character that is not white space.
    const View lead = text.substr(start, kMaxLeadIn + 5);
    for (std::size_t k = 0; k + 5 <= lead.size(); ++k) {
        if (!EqualsNoCase(lead.substr(k, 5), "data:")) continue;
        // A match at the very start needs no opener. Elsewhere it counts only after a quote, "("
        // or "=", and the first such match wins.
        if (k == 0) {
            at = start;
            break;
        }
        const char16_t before = lead[k - 1];
        if (before == u'"' || before == u'\'' || before == u'(' || before == u'=') {
            at = start + k;
            opener = before;
            break;
        }
    }
    if (at == View::npos) return std::nullopt;
    const std::size_t headerStart = at + 5;
    // The comma must fall within kMaxHeader units after "data:".
    const View headerWindow = text.substr(headerStart, kMaxHeader + 1);
    const std::size_t comma = headerWindow.find(u',');
    if (comma == View::npos) return std::nullopt;
    const View header = headerWindow.substr(0, comma);
    for (char16_t c : header) {
        // Rejecting the opener here means a closing quote before the comma rules the text out.
        if (c <= u' ' || c >= 0x7F || c == opener) return std::nullopt;
    }
    Found found;
    if (!ReadHeader(header, found)) return std::nullopt;
    found.payloadStart = headerStart + comma + 1;
    // The payload runs to what closes the URI's place.
    std::size_t end = text.size();
    const View payload = text.substr(found.payloadStart);
    // For quotes and "(", the payload runs to the closer that Utf16::Find locates from the payload
    // start (")" for "(").
    if (opener == u'"' || opener == u'\'' || opener == u'(') {
        end = Utf16::Find(text.data(), found.payloadStart, text.size(),
                          opener == u'(' ? u')' : opener);
    } else if (opener == u'=') {
        // After "=", as in an unquoted attribute, the payload runs to the first white space or
        // ">".
        std::size_t k = 0;
        while (k < payload.size() && !IsWhiteSpace(payload[k]) && payload[k] != u'>') ++k;
        end = found.payloadStart + k;
    } else {
        while (end > found.payloadStart && IsWhiteSpace(text[end - 1])) --end;
    }
    found.payloadEnd = end;
    return found;
}

// A "%" is decoded only when two hex digits follow; otherwise it is copied as is. ASCII is copied
// unchanged. Any other unit, or a surrogate pair taken together, is written as UTF-8; when
// Utf8Text::Write does not return a string, the UTF-8 bytes of U+FFFD are written in its place.
std::string PercentDecoded(View payload) {
    std::string bytes;
    bytes.reserve(payload.size());
    for (std::size_t k = 0; k < payload.size(); ++k) {
        const char16_t c = payload[k];
        if (c == u'%' && k + 2 < payload.size() && MimeWords::HexValue(payload[k + 1]) >= 0 &&
            MimeWords::HexValue(payload[k + 2]) >= 0) {
            bytes += static_cast<char>(MimeWords::HexValue(payload[k + 1]) * 16 +
                                       MimeWords::HexValue(payload[k + 2]));
            k += 2;
        } else if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else {
            const std::size_t units = Utf16::IsHighSurrogate(c) && k + 1 < payload.size() &&
                                              Utf16::IsLowSurrogate(payload[k + 1])
                                          ? 2
                                          : 1;
            const auto utf8 = Utf8Text::Write(payload.substr(k, units));
            bytes += std::holds_alternative<std::string>(utf8) ? std::get<std::string>(utf8)
                                                               : std::string("\xEF\xBF\xBD");
            k += units - 1;
        }
    }
    return bytes;
}

// Follows the same branches as PercentDecoded, so the two must change together. Example: "%41é"
// gives 1 + 2 = 3, since é is below U+0800.
std::size_t PercentDecodedSize(View payload) {
    std::size_t size = 0;
    for (std::size_t k = 0; k < payload.size(); ++k) {
        const char16_t c = payload[k];
        if (c == u'%' && k + 2 < payload.size() && MimeWords::HexValue(payload[k + 1]) >= 0 &&
            MimeWords::HexValue(payload[k + 2]) >= 0) {
            k += 2;
            ++size;
        } else if (c < 0x80) {
            ++size;
        } else if (Utf16::IsHighSurrogate(c) && k + 1 < payload.size() &&
                   Utf16::IsLowSurrogate(payload[k + 1])) {
            ++k;
            // A surrogate pair encodes to four UTF-8 bytes.
            size += 4;
        } else {
            // U+FFFD for an unpaired surrogate: three bytes, as any other character from U+0800.
            size += c < 0x800 ? 2 : 3;
        }
    }
    return size;
}

}  // namespace DataUri
