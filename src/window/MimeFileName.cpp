// SPDX-License-Identifier: MIT
#include "MimeFileName.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Utf16.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace MimeFileName {
namespace {

using View = std::u16string_view;

// Encoded words are at most 75 characters; a little slack for senders that ignore that, and a
// bound that keeps a header full of "=?" linear.
constexpr std::size_t kMaxEncodedWord = 256;
// Longer than this after the last dot, it is not an extension worth keeping when trimming.
constexpr std::size_t kMaxExtension = 16;

// Only ASCII A to Z are lowered; every other unit, including non-ASCII letters, comes back
// unchanged, so comparisons built on it are case-blind for ASCII alone.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Only `a` is lowered, so `b` must already be lower case: "UTF-8" in the text matches the label
// "utf-8", but a label written "UTF-8" would never match. Each unit of `a` is compared with the
// byte of `b` taken as unsigned, so a non-ASCII unit never matches.
bool EqualsNoCase(View a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (Lower(a[k]) != static_cast<unsigned char>(b[k])) return false;
    }
    return true;
}

// The four characters that fold and separate header text; other Unicode spaces count as ordinary
// characters.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

View Trim(View v) {
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return v;
}

// Returns -1 rather than failing, so callers test for a negative value before combining two digits
// as high * 16 + low.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// ---- Charsets -------------------------------------------------------------------------------

enum class Charset { Utf8, Windows1252, Unknown };

// The single-byte labels all read as Windows-1252, as browsers do: senders label Windows-1252
// text ISO-8859-1 or US-ASCII all the time, and the two agree wherever those are printable.
Charset CharsetNamed(View name) {
    if (name.empty()) return Charset::Windows1252;
    for (const char* label : {"utf-8", "utf8"}) {
        if (EqualsNoCase(name, label)) return Charset::Utf8;
    }
    for (const char* label : {"us-ascii", "ascii", "iso-8859-1", "iso8859-1", "iso_8859-1",
                              "latin1", "l1", "windows-1252", "cp1252", "x-cp1252"}) {
        if (EqualsNoCase(name, label)) return Charset::Windows1252;
    }
    return Charset::Unknown;
}

// An Unknown charset gives nothing, which makes every caller fall back to the next form of the
// name or keep the raw text.
std::optional<std::u16string> DecodeBytes(const std::string& bytes, Charset charset) {
    switch (charset) {
        case Charset::Utf8:
            // Strict: a name with a broken sequence is better not offered than offered with
            // a substitute.
            return Utf16::FromUtf8(bytes);
        case Charset::Windows1252:
            return Windows1252::FromBytes(bytes);
        default:
            return std::nullopt;
    }
}

// ---- RFC 2047 encoded words -----------------------------------------------------------------

// The bytes of an encoded word's text, or nothing when it is not valid for its encoding.
std::optional<std::string> WordBytes(char16_t encoding, View text) {
    // `encoding` arrives lower-cased and is either 'b' or 'q', so anything other than 'b' takes
    // the Q path below. The B path only checks the alphabet; the checked text goes to
    // mRadix64::DecodeText and that result goes to Windows1252::ToBytes.
    std::string bytes;
    if (encoding == u'b') {
        for (char16_t c : text) {
            const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                                  (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == u'=';
            if (!alphabet) return std::nullopt;
        }
        return Windows1252::ToBytes(mRadix64::DecodeText(std::u16string(text)));
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        // In Q text "_" always stands for a space, and a literal space, a control or a non-ASCII
        // unit rejects the whole word.
        if (c == u'_') {
            bytes += ' ';
        } else if (c == u'=') {
            // An escape needs two units after "=": in "a=4" (size 3) with k = 1, k + 2 = 3 is not
            // below 3, so the word is invalid.
            if (k + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[k + 1]), low = HexValue(text[k + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            k += 2;
        } else if (c > u' ' && c < 0x7F) {
            bytes += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

struct EncodedWord {
    std::size_t end;  // just past the closing "?="
    Charset charset;
    std::string bytes;
};

// The encoded word starting at "=?" at start, if there is a valid one.
std::optional<EncodedWord> ReadEncodedWord(View text, std::size_t start) {
    // Scanning stops at kMaxEncodedWord units past start, so an overlong or unterminated word is
    // rejected after bounded work.
    const std::size_t limit = std::min(text.size(), start + kMaxEncodedWord);
    std::size_t q1 = start + 2;
    while (q1 < limit && text[q1] != u'?' && !IsSpace(text[q1])) ++q1;
    // Checks the "?X?" between charset and text. For "=?utf-8?q?a?=": q1 = 7, encoding 'q' at 8,
    // '?' at 9.
    if (q1 + 2 >= limit || text[q1] != u'?' || text[q1 + 2] != u'?') return std::nullopt;
    const char16_t encoding = Lower(text[q1 + 1]);
    if (encoding != u'b' && encoding != u'q') return std::nullopt;
    // Continuing that example, end starts at 10, stops at 11 where "?=" begins, and the word ends
    // at 13. White space inside ends the scan and invalidates the word.
    std::size_t end = q1 + 3;
    while (end + 1 < limit && !(text[end] == u'?' && text[end + 1] == u'=') && !IsSpace(text[end]))
        ++end;
    if (end + 1 >= limit || text[end] != u'?' || text[end + 1] != u'=') return std::nullopt;
    View charsetName = text.substr(start + 2, q1 - start - 2);
    // find gives npos when there is no '*', and substr(0, npos) keeps the whole name.
    charsetName = charsetName.substr(0, charsetName.find(u'*'));  // RFC 2231 language suffix
    const Charset charset = CharsetNamed(charsetName);
    if (charset == Charset::Unknown) return std::nullopt;
    std::optional<std::string> bytes = WordBytes(encoding, text.substr(q1 + 3, end - q1 - 3));
    if (!bytes) return std::nullopt;
    return EncodedWord{end + 2, charset, std::move(*bytes)};
}

// The text with its encoded words decoded. Adjacent words of one charset are decoded together
// (senders split a UTF-8 character across two); a run that does not decode stays as written.
std::u16string DecodeEncodedWords(View text) {
    // A run spans raw text from runStart to runEnd, including the white space between its words,
    // so a run that fails to decode is put back exactly as written.
    std::u16string out;
    std::size_t i = 0;
    std::size_t runStart = 0, runEnd = 0;
    std::string runBytes;
    Charset runCharset = Charset::Unknown;
    bool inRun = false;
    auto flush = [&] {
        if (!inRun) return;
        if (auto decoded = DecodeBytes(runBytes, runCharset)) {
            out += *decoded;
        } else {
            out += text.substr(runStart, runEnd - runStart);
        }
        runBytes.clear();
        inRun = false;
    };
    while (i < text.size()) {
        const std::size_t start = text.find(u"=?", i);
        if (start == View::npos) break;
        std::optional<EncodedWord> word = ReadEncodedWord(text, start);
        // A "=?" that starts no valid word is copied through with the text before it, and the
        // search resumes just after it. Each failure therefore advances by two units, which
        // together with the word bound keeps the pass linear.
        if (!word) {
            flush();
            out += text.substr(i, start + 2 - i);
            i = start + 2;
            continue;
        }
        const View between = text.substr(i, start - i);
        // Only white space between two words makes them adjacent. That white space is dropped,
        // even when the charsets differ and a new run starts.
        const bool adjacent = inRun && Trim(between).empty();
        if (!adjacent || word->charset != runCharset) flush();
        if (!adjacent) out += between;
        if (!inRun) {
            runStart = start;
            runCharset = word->charset;
            inRun = true;
        }
        runBytes += word->bytes;
        runEnd = word->end;
        i = word->end;
    }
    flush();
    out += text.substr(i);
    return out;
}

// ---- Parameters -----------------------------------------------------------------------------

struct Parameter {
    std::u16string attribute;  // lower case
    std::u16string value;      // quotes and escapes removed
};

// Skips white space and (nested) comments.
std::size_t SkipBlanks(View v, std::size_t i) {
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

// The parameters after a field's first value ("attachment", "image/png").
std::vector<Parameter> Parameters(View v) {
    std::vector<Parameter> parameters;
    // Skips the field's first value. `attachment; filename="a b.txt"` yields one parameter,
    // filename = "a b.txt".
    std::size_t i = PastSemicolon(v, 0);
    while (i < v.size()) {
        i = SkipBlanks(v, i);
        Parameter p;
        while (i < v.size() && v[i] != u'=' && v[i] != u';' && !IsSpace(v[i]) && v[i] != u'(') {
            p.attribute += Lower(v[i++]);
        }
        i = SkipBlanks(v, i);
        // A name with no "=" is dropped together with anything up to the next unquoted ';'.
        if (i >= v.size() || v[i] != u'=') {
            i = PastSemicolon(v, i);
            continue;
        }
        i = SkipBlanks(v, i + 1);
        if (i < v.size() && v[i] == u'"') {
            for (++i; i < v.size() && v[i] != u'"'; ++i) {
                if (v[i] == u'\\' && i + 1 < v.size()) ++i;
                p.value += v[i];
            }
            // Anything between the closing quote and the next ';' is ignored. An unclosed quote
            // takes the rest of the field as its value.
            i = PastSemicolon(v, i + 1 < v.size() ? i + 1 : v.size());
        } else {
            // Up to the next ";": some senders leave a name with spaces unquoted.
            std::size_t end = i;
            while (end < v.size() && v[end] != u';') ++end;
            p.value = Trim(v.substr(i, end - i));
            i = end < v.size() ? end + 1 : end;
        }
        // A parameter with an empty name, as in "; =x", is not kept.
        if (!p.attribute.empty()) parameters.push_back(std::move(p));
    }
    return parameters;
}

// %XX escapes as bytes; other characters as their own byte. Nothing for a character that has
// no byte of its own (the value should be ASCII).
std::optional<std::string> PercentDecoded(View v) {
    std::string bytes;
    for (std::size_t k = 0; k < v.size(); ++k) {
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

// Splits charset'language'rest; without both quotes, the whole is the rest.
View SplitCharset(View v, Charset& charset) {
    // "utf-8'en'%41" sets Utf8 and returns "%41"; the language is ignored. An empty name before
    // the first quote reads as Windows-1252, the same as having no quotes.
    const std::size_t first = v.find(u'\'');
    const std::size_t second = first == View::npos ? View::npos : v.find(u'\'', first + 1);
    if (second == View::npos) {
        charset = Charset::Windows1252;
        return v;
    }
    charset = CharsetNamed(v.substr(0, first));
    return v.substr(second + 1);
}

// A section number as RFC 2231 writes it: digits, no leading zero.
std::optional<std::size_t> SectionNumber(View digits) {
    // The limit of six digits keeps `n` far from overflow; "0" is accepted, "01" is not.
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

// The value of parameter `base` in its best form: numbered sections, else the extended
// form, else the plain one. Each form that does not decode gives way to the next.
std::optional<std::u16string> ParameterValue(const std::vector<Parameter>& parameters,
                                             std::string_view base) {
    // Sections must run from 0 without a gap, so no number reaches the count of parameters.
    std::vector<const Parameter*> sections(parameters.size(), nullptr);
    std::vector<bool> encoded(parameters.size(), false);
    const Parameter* extended = nullptr;
    const Parameter* plain = nullptr;
    for (const Parameter& p : parameters) {
        const View a = p.attribute;
        // Attributes are already lower case, and `base` is passed in lower case. A name such as
        // "names" shares the prefix but fits none of the branches below, so it is ignored.
        if (a.size() < base.size() || !EqualsNoCase(a.substr(0, base.size()), base)) continue;
        View rest = a.substr(base.size());
        if (rest.empty()) {
            if (!plain) plain = &p;
        } else if (rest == u"*") {
            if (!extended) extended = &p;
        } else if (rest[0] == u'*') {
            rest.remove_prefix(1);
            const bool isEncoded = rest.back() == u'*';
            if (isEncoded) rest.remove_suffix(1);
            const std::optional<std::size_t> n = SectionNumber(rest);
            // Only the first parameter with a given number is kept; later duplicates are ignored.
            if (n && *n < sections.size() && !sections[*n]) {
                sections[*n] = &p;
                encoded[*n] = isEncoded;
            }
        }
    }

    // Section 0 must exist, and the run stops at the first missing number. The charset comes only
    // from section 0, and only when it is encoded; otherwise encoded sections read as
    // Windows-1252.
    if (!sections.empty() && sections[0]) {
        std::optional<std::u16string> out = std::u16string();
        Charset charset = Charset::Windows1252;
        std::string pending;
        bool anyEncoded = false;
        // Bytes from consecutive encoded sections are decoded together, so a UTF-8 character split
        // between *0* and *1* still decodes. A plain section flushes them first and adds its text
        // unchanged.
        auto flush = [&] {
            if (pending.empty() || !out) return;
            std::optional<std::u16string> decoded = DecodeBytes(pending, charset);
            if (decoded) {
                *out += *decoded;
            } else {
                // A failure clears `out`, which stops the loop and lets the extended or plain form
                // answer instead.
                out.reset();
            }
            pending.clear();
        };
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
        // Encoded words are decoded only when no section was percent-encoded, because the two
        // encodings are not mixed.
        if (out && !anyEncoded) out = DecodeEncodedWords(*out);
        if (out) return out;
    }
    if (extended) {
        Charset charset;
        const View value = SplitCharset(extended->value, charset);
        if (std::optional<std::string> bytes = PercentDecoded(value)) {
            if (std::optional<std::u16string> decoded = DecodeBytes(*bytes, charset)) {
                return decoded;
            }
        }
    }
    // Encoded words are decoded inside the plain value, since many senders put them in quoted
    // parameters.
    if (plain) return DecodeEncodedWords(plain->value);
    return std::nullopt;
}

// ---- Making a name safe ---------------------------------------------------------------------

bool IsInvisibleOrControl(char16_t c) {
    // C0 and C1 controls, DEL, zero-width and directional marks, line and paragraph separators,
    // embeddings and overrides, the word joiner through the isolates, and the byte-order mark.
    // These can hide or reorder what a name shows.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// These are characters Windows refuses in file names. Slashes never reach this test, because
// MakeSafe has already cut the name at the last one.
bool IsForbidden(char16_t c) {
    return c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// MakeSafe passes the part before the first dot, so "con.txt" and "LPT1.tar.gz" both count.
// Trailing spaces are ignored, as Windows ignores them, and the superscript digits one to three
// count as digits.
bool IsDeviceName(View base) {
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    for (const char* name : {"con", "prn", "aux", "nul"}) {
        if (EqualsNoCase(base, name)) return true;
    }
    if (base.size() != 4) return false;
    const char16_t digit = base[3];
    const bool numbered = (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' ||
                          digit == u'\u00B2' || digit == u'\u00B3';
    return numbered &&
           (EqualsNoCase(base.substr(0, 3), "com") || EqualsNoCase(base.substr(0, 3), "lpt"));
}

// A high surrogate with its partner counts for the whole pair, as four bytes; a lone surrogate
// counts as three.
std::size_t Utf8Length(char16_t unit, bool pairFollows) {
    if (unit < 0x80) return 1;
    if (unit < 0x800) return 2;
    return pairFollows ? 4 : 3;
}

std::size_t Utf8Length(View s) {
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const bool pair = Utf16::IsHighSurrogate(s[k]) && k + 1 < s.size();
        bytes += Utf8Length(s[k], pair);
        if (pair) ++k;
    }
    return bytes;
}

// Windows strips trailing dots and spaces, so they are removed here to keep the name that is
// stored equal to the one that is shown.
void TrimEnd(std::u16string& s) {
    while (!s.empty() && (s.back() == u'.' || s.back() == u' ')) s.pop_back();
}

}  // namespace

std::optional<std::u16string> MakeSafe(View name) {
    // Only the last path component survives: "..\\..\\x.exe" becomes "x.exe".
    const std::size_t slash = name.find_last_of(u"/\\");
    if (slash != View::npos) name.remove_prefix(slash + 1);

    std::u16string out;
    out.reserve(name.size());
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char16_t c = name[k];
        // Only well-formed surrogate pairs are kept, so every high surrogate left in `out` is
        // followed by its low one. The truncation loop below relies on that.
        if (Utf16::IsHighSurrogate(c) && k + 1 < name.size() &&
            Utf16::IsLowSurrogate(name[k + 1])) {
            out += c;
            out += name[++k];
        } else if (Utf16::IsSurrogate(c) || IsInvisibleOrControl(c)) {
            // dropped
        } else {
            out += IsForbidden(c) ? u'_' : c;
        }
    }
    // Leading dots and spaces go, so no name starts hidden or relative.
    std::size_t lead = 0;
    while (lead < out.size() && (out[lead] == u'.' || out[lead] == u' ')) ++lead;
    out.erase(0, lead);
    TrimEnd(out);
    if (out.empty()) return std::nullopt;
    if (IsDeviceName(View(out).substr(0, out.find(u'.')))) out.insert(0, u"_");

    // Truncation keeps an extension of at most kMaxExtension units, dot included. For example, a
    // long stem with ".pdf" is cut to kMaxUnits - 4 units or to fewer bytes, whichever comes
    // first.
    if (out.size() <= kMaxUnits && Utf8Length(out) <= kMaxUtf8Bytes) return out;
    const std::size_t dot = out.rfind(u'.');
    std::u16string extension;
    if (dot != std::u16string::npos && dot > 0 && out.size() - dot <= kMaxExtension) {
        extension = out.substr(dot);
    }
    const std::size_t unitBudget = kMaxUnits - extension.size();
    const std::size_t byteBudget = kMaxUtf8Bytes - Utf8Length(extension);
    std::size_t units = 0, bytes = 0;
    // The stem is cut at whole characters only, stopping at the first one that would overrun
    // either budget.
    while (units < out.size() - extension.size()) {
        const bool pair = Utf16::IsHighSurrogate(out[units]);
        const std::size_t width = pair ? 2 : 1;
        const std::size_t size = Utf8Length(out[units], pair);
        if (units + width > unitBudget || bytes + size > byteBudget) break;
        units += width;
        bytes += size;
    }
    out.erase(units, out.size() - extension.size() - units);
    // Without an extension the cut may leave a trailing dot or space, so these are trimmed again.
    if (extension.empty()) TrimEnd(out);
    return out;
}

std::optional<std::u16string> FromHeader(View header) {
    std::vector<Parameter> disposition, type;
    bool haveDisposition = false, haveType = false;
    std::u16string field;
    // Only the first Content-Disposition and the first Content-Type are parsed; later copies of
    // either are ignored.
    auto finish = [&] {
        const std::size_t colon = field.find(u':');
        if (colon == std::u16string::npos) return;
        const View name = Trim(View(field).substr(0, colon));
        const View value = View(field).substr(colon + 1);
        if (!haveDisposition && EqualsNoCase(name, "content-disposition")) {
            disposition = Parameters(value);
            haveDisposition = true;
        } else if (!haveType && EqualsNoCase(name, "content-type")) {
            type = Parameters(value);
            haveType = true;
        }
    };
    // Unfolding: a line that starts with white space continues the field above it.
    for (std::size_t i = 0; i < header.size();) {
        std::size_t end = i;
        while (end < header.size() && header[end] != u'\r' && header[end] != u'\n') ++end;
        const View line = header.substr(i, end - i);
        if (!line.empty() && (line[0] == u' ' || line[0] == u'\t')) {
            // A continuation line is appended with its leading white space, which then separates
            // adjacent encoded words.
            field += line;
        } else {
            finish();
            field.assign(line);
        }
        i = end;
        // Accepts CR LF, a lone CR or a lone LF as a line end.
        if (i < header.size() && header[i] == u'\r') ++i;
        if (i < header.size() && header[i] == u'\n') ++i;
    }
    finish();

    // Content-Disposition's filename is preferred. A value that is missing or that MakeSafe
    // rejects falls through to Content-Type's name.
    for (const auto* parameters : {&disposition, &type}) {
        const std::string_view base = parameters == &disposition ? "filename" : "name";
        if (std::optional<std::u16string> value = ParameterValue(*parameters, base)) {
            if (std::optional<std::u16string> safe = MakeSafe(*value)) return safe;
        }
    }
    return std::nullopt;
}

}  // namespace MimeFileName
