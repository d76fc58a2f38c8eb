// SPDX-License-Identifier: MIT
#include "MimeWords.h"

#include <algorithm>
#include <cstddef>

#include "Utf16.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace MimeWords {

// Only a is folded, so b must already be lower case. Only ASCII letters fold, so other characters
// must match exactly.
bool EqualsNoCase(View a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (Lower(a[k]) != static_cast<unsigned char>(b[k])) return false;
    }
    return true;
}

// Only space, tab, CR and LF count as blanks.
View Trim(View v) {
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return v;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

namespace {

// What became of bytes in a charset.
enum class Outcome { Read, Unreadable, Broken };

// An empty label reads as Windows-1252. The result is Unreadable when the table has no such
// charset or Charsets::Read gives nothing. It is Broken when some bytes did not read and the
// reader is strict. Only on Read are text replaced and badBytes grown.
Outcome ReadBytes(std::string_view bytes, View label, const Reader& reader, std::u16string& text,
                  std::size_t& badBytes) {
    const Charsets::Charset* charset =
        label.empty() ? Charsets::Find(std::string_view("windows-1252")) : Charsets::Find(label);
    if (!charset) return Outcome::Unreadable;
    std::optional<CharsetReading> reading = Charsets::Read(*charset, bytes, reader.converter);
    if (!reading) return Outcome::Unreadable;
    if (reading->badBytes != 0 && reader.strict) return Outcome::Broken;
    text = std::move(reading->text);
    badBytes += reading->badBytes;
    return Outcome::Read;
}

}  // namespace

std::optional<std::u16string> DecodeBytes(std::string_view bytes, View charset,
                                          const Reader& reader, std::size_t* badBytes) {
    std::u16string text;
    std::size_t bad = 0;
    // Unreadable and Broken alike give nothing, and badBytes then stays as it was.
    if (ReadBytes(bytes, charset, reader, text, bad) != Outcome::Read) return std::nullopt;
    if (badBytes) *badBytes += bad;
    return text;
}

namespace {

// Encoded words are at most 75 characters; a little slack for senders that ignore that, and a
// bound that keeps a header full of "=?" linear.
constexpr std::size_t kMaxEncodedWord = 256;

// The bytes of an encoded word's text, or nothing when it is not valid for its encoding.
std::optional<std::string> WordBytes(char16_t encoding, View text) {
    std::string bytes;
    // Base64 text must hold only the alphabet and "="; mRadix64 does the decoding.
    if (encoding == u'b') {
        for (char16_t c : text) {
            const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                                  (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == u'=';
            if (!alphabet) return std::nullopt;
        }
        return mRadix64::DecodeToBytes(text);
    }
    // In the Q encoding "_" is a space, "=XX" is a byte, and printable ASCII other than space
    // stands for itself. So "caf=C3=A9" gives "caf" and the bytes 0xC3 0xA9.
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == u'_') {
            bytes += ' ';
        } else if (c == u'=') {
            // The "=" needs two characters after it inside the text.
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
    View charset;     // as written, less an RFC 2231 language
    std::string bytes;
};

// The encoded word starting at "=?" at start, if there is one of valid form.
std::optional<EncodedWord> ReadEncodedWord(View text, std::size_t start) {
    // The whole word, "=?" to "?=", must lie within kMaxEncodedWord units of start, and no part of
    // it may hold a blank.
    const std::size_t limit = std::min(text.size(), start + kMaxEncodedWord);
    std::size_t q1 = start + 2;
    while (q1 < limit && text[q1] != u'?' && !IsSpace(text[q1])) ++q1;
    // The form is "=?charset?X?text?=": q1 is the first "?", followed by the encoding letter and
    // another "?". For "=?utf-8?q?caf=C3=A9?=" at 0, q1 is 7, the text is "caf=C3=A9" and end is
    // 19, so the word ends at 21.
    if (q1 + 2 >= limit || text[q1] != u'?' || text[q1 + 2] != u'?') return std::nullopt;
    const char16_t encoding = Lower(text[q1 + 1]);
    if (encoding != u'b' && encoding != u'q') return std::nullopt;
    std::size_t end = q1 + 3;
    while (end + 1 < limit && !(text[end] == u'?' && text[end + 1] == u'=') && !IsSpace(text[end]))
        ++end;
    if (end + 1 >= limit || text[end] != u'?' || text[end + 1] != u'=') return std::nullopt;
    View charset = text.substr(start + 2, q1 - start - 2);
    // "utf-8*en" becomes "utf-8".
    charset = charset.substr(0, charset.find(u'*'));  // RFC 2231 language suffix
    std::optional<std::string> bytes = WordBytes(encoding, text.substr(q1 + 3, end - q1 - 3));
    if (!bytes) return std::nullopt;
    return EncodedWord{end + 2, charset, std::move(*bytes)};
}

// Two labels name one charset: the same one of the table, or the same unknown name.
bool SameCharset(View a, View b) {
    // When either label is in the table, both must resolve to the same entry; otherwise the labels
    // are compared with ASCII case folded.
    const Charsets::Charset* first = Charsets::Find(a);
    if (first || Charsets::Find(b)) return first == Charsets::Find(b);
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (Lower(a[k]) != Lower(b[k])) return false;
    }
    return true;
}

}  // namespace

// A run is a sequence of valid words of one charset with only blanks between them.
// runStart..runEnd is its span as written, kept for when it does not decode, and runBytes holds
// its bytes joined. For "=?utf-8?q?a?= =?utf-8?q?b?=" the two words form one run whose bytes "ab"
// decode together, and the space is dropped.
Words DecodeWords(View text, const Reader& reader) {
    Words result;
    std::u16string& out = result.text;
    std::size_t i = 0;
    std::size_t runStart = 0, runEnd = 0, runWords = 0;
    std::string runBytes;
    View runCharset;
    bool inRun = false;
    // Ends the run of words: decoded, or as written. False when it stays as written.
    auto flush = [&] {
        if (!inRun) return true;
        inRun = false;
        std::u16string decoded;
        const Outcome outcome = ReadBytes(runBytes, runCharset, reader, decoded, result.badBytes);
        runBytes.clear();
        if (outcome == Outcome::Read) {
            out += decoded;
            result.decoded += runWords;
            return true;
        }
        out += text.substr(runStart, runEnd - runStart);
        // Only an unreadable charset is recorded; a Broken run stays as written without being
        // recorded.
        if (outcome == Outcome::Unreadable) {
            bool named = false;
            for (const std::u16string& name : result.unreadCharsets) {
                named = named || SameCharset(name, runCharset);
            }
            if (!named) result.unreadCharsets.emplace_back(runCharset);
        }
        return false;
    };
    while (i < text.size()) {
        const std::size_t start = text.find(u"=?", i);
        if (start == View::npos) break;
        std::optional<EncodedWord> word = ReadEncodedWord(text, start);
        // If no word starts here, the text up to and including "=?" is copied and the search
        // resumes after it, so a later "=?" inside can still start a word.
        if (!word) {
            flush();
            out += text.substr(i, start + 2 - i);
            i = start + 2;
            continue;
        }
        const View between = text.substr(i, start - i);
        // Text counts as adjacent only when it holds nothing but blanks and a run is open.
        const bool adjacent = inRun && Trim(between).empty();
        bool dropBetween = adjacent;
        // A word of another charset after blanks still ends the run, but the blanks go when that
        // run decoded. So in "=?utf-8?q?a?= =?iso-8859-1?q?b?=" the space is dropped once the
        // first run reads.
        if (!adjacent || !SameCharset(word->charset, runCharset)) {
            // White space between adjacent words goes, unless the word before stays as written.
            if (!flush()) dropBetween = false;
        }
        if (!dropBetween) out += between;
        if (!inRun) {
            runStart = start;
            runCharset = word->charset;
            runWords = 0;
            inRun = true;
        }
        runBytes += word->bytes;
        ++runWords;
        runEnd = word->end;
        i = word->end;
    }
    // Ends any open run, then copies the text after the last word.
    flush();
    out += text.substr(i);
    return result;
}

// Only the word's form and the validity of its text for its encoding are checked, not whether its
// charset can be read.
bool HasEncodedWord(View text) {
    for (std::size_t start = text.find(u"=?"); start != View::npos;
         start = text.find(u"=?", start + 2)) {
        if (ReadEncodedWord(text, start)) return true;
    }
    return false;
}

}  // namespace MimeWords
