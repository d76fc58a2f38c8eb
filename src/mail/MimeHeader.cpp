// SPDX-License-Identifier: MIT
#include "MimeHeader.h"

#include <algorithm>
#include <cstddef>

#include "MimeWords.h"

namespace MimeHeader {

using MimeWords::EqualsNoCase;
using MimeWords::HexValue;
using MimeWords::IsSpace;
using MimeWords::Lower;
using MimeWords::Trim;
using View = std::u16string_view;

// An empty name gives Windows-1252. A name the charset table does not know gives Unknown, and so
// does one it knows whose kind is neither UTF-8 nor Windows-1252.
Charset CharsetNamed(View name) {
    if (name.empty()) return Charset::Windows1252;
    const Charsets::Charset* charset = Charsets::Find(name);
    if (!charset) return Charset::Unknown;
    switch (charset->kind) {
        case Charsets::Kind::Utf8:
            return Charset::Utf8;
        case Charsets::Kind::Windows1252:
            return Charset::Windows1252;
        default:
            return Charset::Unknown;
    }
}

// Unfolds the header: a line that begins with a space or tab is appended, leading blank and all,
// to the field before it. So "Subject: a" then " b" make "Subject: a b", with name "Subject" and
// value " a b". The name is trimmed, the value is not. Lines without a colon, blank lines
// included, give no field.
std::vector<Field> Fields(View header) {
    std::vector<Field> fields;
    std::u16string field;
    auto finish = [&] {
        const std::size_t colon = field.find(u':');
        if (colon == std::u16string::npos) return;
        fields.push_back(
            {std::u16string(Trim(View(field).substr(0, colon))), field.substr(colon + 1)});
    };
    for (std::size_t i = 0; i < header.size();) {
        std::size_t end = i;
        while (end < header.size() && header[end] != u'\r' && header[end] != u'\n') ++end;
        const View line = header.substr(i, end - i);
        if (!line.empty() && (line[0] == u' ' || line[0] == u'\t')) {
            field += line;
        } else {
            finish();
            field.assign(line);
        }
        i = end;
        // CR, LF and CRLF each end one line; CR then LF is taken as a single break, so no empty
        // line appears between them.
        if (i < header.size() && header[i] == u'\r') ++i;
        if (i < header.size() && header[i] == u'\n') ++i;
    }
    finish();
    return fields;
}

// The first field of the name wins. Only the field's side is folded to lower case, so name must be
// written in lower case to match. The value comes back untrimmed, with the blank after the colon.
std::optional<std::u16string> FieldValue(const std::vector<Field>& fields, std::string_view name) {
    for (const Field& field : fields) {
        if (EqualsNoCase(field.name, name)) return field.value;
    }
    return std::nullopt;
}

namespace {

// Skips white space and (nested) comments.
std::size_t SkipBlanks(View v, std::size_t i) {
    // A comment is skipped from its "(" to the ")" that brings the depth back to zero, a backslash
    // hiding the character after it; an unclosed comment runs to the end of v.
    while (i < v.size()) {
        if (IsSpace(v[i])) {
            ++i;
        } else if (v[i] == u'(') {
            int depth = 0;
            for (; i < v.size(); ++i) {
                if (v[i] == u'\\') {
                    ++i;
                } else if (v[i] == u'(') {
                    ++depth;
                } else if (v[i] == u')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else {
            break;
        }
    }
    return i;
}

// Past the next ";" that is outside quotes, or the end.
std::size_t PastSemicolon(View v, std::size_t i) {
    // Inside quotes a backslash hides the next character, so an escaped quote does not end the
    // quoted part; outside quotes a backslash is ordinary.
    bool quoted = false;
    for (; i < v.size(); ++i) {
        if (quoted && v[i] == u'\\') {
            ++i;
        } else if (v[i] == u'"') {
            quoted = !quoted;
        } else if (!quoted && v[i] == u';') {
            return i + 1;
        }
    }
    return v.size();
}

// %XX escapes as bytes; other characters as their own byte. Nothing for a character that has
// no byte of its own (the value should be ASCII).
std::optional<std::string> PercentDecoded(View v) {
    std::string bytes;
    for (std::size_t k = 0; k < v.size(); ++k) {
        // For example "%41" gives the byte 0x41. A "%" without two hex digits after it is kept as
        // the byte "%"; the k + 2 test keeps both digits inside v.
        if (v[k] == u'%' && k + 2 < v.size() && HexValue(v[k + 1]) >= 0 &&
            HexValue(v[k + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(v[k + 1]) * 16 + HexValue(v[k + 2]));
            k += 2;
        } else if (v[k] < 0x80) {
            bytes += static_cast<char>(v[k]);
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Splits charset'language'rest; without both quotes, the whole is the rest (and the charset
// empty, which reads as Windows-1252).
View SplitCharset(View v, View& charset) {
    // For "utf-8'en'%E2%82%AC" the charset is "utf-8" and the rest "%E2%82%AC"; the language
    // between the quotes is dropped.
    const std::size_t first = v.find(u'\'');
    const std::size_t second = first == View::npos ? View::npos : v.find(u'\'', first + 1);
    if (second == View::npos) {
        charset = View();
        return v;
    }
    charset = v.substr(0, first);
    return v.substr(second + 1);
}

// A section number as RFC 2231 writes it: digits, no leading zero.
std::optional<std::size_t> SectionNumber(View digits) {
    // At most six digits keep n far from overflow; "0" is allowed, "01" is not, and any non-digit
    // gives nothing.
    if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == u'0')) {
        return std::nullopt;
    }
    std::size_t n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - u'0');
    }
    return n;
}

// The numbered sections joined, when section 0 is there.
std::optional<std::u16string> JoinSections(const std::vector<const Parameter*>& sections,
                                           const std::vector<bool>& encoded, EncodedWords words,
                                           const MimeWords::Reader& reader) {
    // Percent-decoded bytes of consecutive encoded sections wait in pending and are decoded
    // together, so a character split across two sections reads whole; a plain section first
    // decodes what is pending. The charset comes only from section 0 when it is encoded, otherwise
    // it stays empty. Any failure empties out, which stops the loop and makes the caller fall back
    // to the other forms.
    std::optional<std::u16string> out = std::u16string();
    View charset;
    std::string pending;
    bool anyEncoded = false;
    auto flush = [&] {
        if (pending.empty() || !out) return;
        std::optional<std::u16string> decoded = MimeWords::DecodeBytes(pending, charset, reader);
        if (decoded) {
            *out += *decoded;
        } else {
            out.reset();
        }
        pending.clear();
    };
    // Stops at the first missing number, so sections after a gap are ignored.
    for (std::size_t n = 0; n < sections.size() && sections[n] && out; ++n) {
        View value = sections[n]->value;
        if (encoded[n]) {
            if (n == 0) value = SplitCharset(value, charset);
            std::optional<std::string> bytes = PercentDecoded(value);
            if (!bytes) out.reset();
            if (bytes) pending += *bytes;
            anyEncoded = true;
        } else {
            flush();
            if (out) *out += value;
        }
    }
    flush();
    // Encoded words are decoded only when every joined section was plain.
    if (out && !anyEncoded && words == EncodedWords::Decoded) {
        out = MimeWords::DecodeWords(*out, reader).text;
    }
    return out;
}

}  // namespace

// What precedes the first unquoted ";" is the field's main value, such as "text/plain", and is no
// parameter. Attribute names are lowered as they are read.
std::vector<Parameter> Parameters(View v) {
    std::vector<Parameter> parameters;
    std::size_t i = PastSemicolon(v, 0);
    while (i < v.size()) {
        i = SkipBlanks(v, i);
        Parameter p;
        while (i < v.size() && v[i] != u'=' && v[i] != u';' && !IsSpace(v[i]) && v[i] != u'(') {
            p.attribute += Lower(v[i++]);
        }
        i = SkipBlanks(v, i);
        // An attribute without "=" is dropped up to the next ";".
        if (i >= v.size() || v[i] != u'=') {
            i = PastSemicolon(v, i);
            continue;
        }
        i = SkipBlanks(v, i + 1);
        if (i < v.size() && v[i] == u'"') {
            for (++i; i < v.size() && v[i] != u'"'; ++i) {
                // A backslash brings in the next character as it is; an unclosed quote runs to the
                // end of v.
                if (v[i] == u'\\' && i + 1 < v.size()) ++i;
                p.value += v[i];
            }
            // Past the closing quote, anything up to the next ";" is skipped.
            i = PastSemicolon(v, i + 1 < v.size() ? i + 1 : v.size());
        } else {
            // Up to the next ";": some senders leave a name with spaces unquoted.
            std::size_t end = i;
            while (end < v.size() && v[end] != u';') ++end;
            p.value = Trim(v.substr(i, end - i));
            i = end < v.size() ? end + 1 : end;
        }
        // An empty attribute, as from ";;" or "=x", gives no parameter.
        if (!p.attribute.empty()) parameters.push_back(std::move(p));
    }
    return parameters;
}

// Three forms compete, in this order: numbered sections (base*0, base*1*, ...) joined from section
// 0, then base* with its charset and percent escapes, then plain base. A form that fails to decode
// yields to the next. Of each name or section number only the first occurrence counts. base must
// be lower case, since attributes are lowered.
std::optional<std::u16string> ParameterValue(const std::vector<Parameter>& parameters,
                                             std::string_view base, EncodedWords words,
                                             CharsetConverter* converter) {
    const MimeWords::Reader reader{converter, true};
    // Sections must run from 0 without a gap, so no number reaches the count of parameters.
    std::vector<const Parameter*> sections(parameters.size(), nullptr);
    std::vector<bool> encoded(parameters.size(), false);
    const Parameter* extended = nullptr;
    const Parameter* plain = nullptr;
    for (const Parameter& p : parameters) {
        const View a = p.attribute;
        // An attribute that only begins with base, such as "names" for "name", leaves a rest that
        // matches no branch below and is ignored.
        if (a.size() < base.size() || !EqualsNoCase(a.substr(0, base.size()), base)) continue;
        View rest = a.substr(base.size());
        if (rest.empty()) {
            if (!plain) plain = &p;
        } else if (rest == u"*") {
            if (!extended) extended = &p;
        } else if (rest[0] == u'*') {
            rest.remove_prefix(1);
            // For "filename*0*" with base "filename", rest is "0*": section 0, percent-encoded.
            const bool isEncoded = rest.back() == u'*';
            if (isEncoded) rest.remove_suffix(1);
            const std::optional<std::size_t> n = SectionNumber(rest);
            if (n && *n < sections.size() && !sections[*n]) {
                sections[*n] = &p;
                encoded[*n] = isEncoded;
            }
        }
    }

    if (!sections.empty() && sections[0]) {
        if (std::optional<std::u16string> joined = JoinSections(sections, encoded, words, reader)) {
            return joined;
        }
    }
    // Reached when there is no section 0 or joining the sections failed.
    if (extended) {
        View charset;
        const View value = SplitCharset(extended->value, charset);
        if (std::optional<std::string> bytes = PercentDecoded(value)) {
            if (std::optional<std::u16string> decoded =
                    MimeWords::DecodeBytes(*bytes, charset, reader)) {
                return decoded;
            }
        }
    }
    if (!plain) return std::nullopt;
    if (words == EncodedWords::AsWritten) return plain->value;
    return MimeWords::DecodeWords(plain->value, reader).text;
}

std::optional<std::u16string> ContentCharset(View header) {
    const std::optional<std::u16string> type = FieldValue(Fields(header), "content-type");
    if (!type) return std::nullopt;
    const std::optional<std::u16string> value = ParameterValue(Parameters(*type), "charset");
    if (!value) return std::nullopt;
    // A charset is a token: what follows a space or "(" is a comment (RFC 2045 writes
    // "charset=us-ascii (Plain text)").
    View name = Trim(*value);
    // For "us-ascii (Plain text)", which Parameters keeps whole up to the ";", the cut at "("
    // leaves "us-ascii " and the cut at the first blank leaves "us-ascii".
    name = name.substr(0, std::min(name.find(u'('), name.size()));
    name = Trim(name.substr(0, std::min(name.find_first_of(u" \t"), name.size())));
    if (name.empty()) return std::nullopt;
    return std::u16string(name);
}

}  // namespace MimeHeader
