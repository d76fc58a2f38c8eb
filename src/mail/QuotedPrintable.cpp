// SPDX-License-Identifier: MIT
#include "QuotedPrintable.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "MimeWords.h"
#include "Utf16.h"

namespace QuotedPrintable {
namespace {

// Where the bytes go: into a string, or only counted.
struct Into {
    std::string& bytes;
    void Put(char c) { bytes += c; }
    void Put(const char* s, std::size_t n) { bytes.append(s, n); }
};
// Has the same Put calls as Into but only adds up lengths, so DecodedSize can measure the output
// without building it.
struct Counted {
    std::size_t size = 0;
    void Put(char) { ++size; }
    void Put(const char*, std::size_t n) { size += n; }
};

// The UTF-8 of the character at text[k] (a pair, or U+FFFD for an unpaired surrogate); returns
// the code units it took.
template <class Out>
std::size_t AppendUtf8(std::u16string_view text, std::size_t k, Out& out) {
    char32_t c = Utf16::CodePointAt(text, k);
    // A code point at or above 0x10000 came from a surrogate pair and takes two units; any other,
    // an unpaired surrogate included, takes one.
    const std::size_t units = c >= 0x10000 ? 2 : 1;
    if (Utf16::IsSurrogate(c)) c = 0xFFFD;
    char utf8[4];
    std::size_t n = 0;
    const auto put = [&](unsigned value) { utf8[n++] = static_cast<char>(value); };
    // Run sends only characters at or above 0x80 here, so the shortest form is two bytes: U+00E9
    // gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29).
    if (c < 0x800) {
        put(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
    }
    // Every form ends with the low six bits as a continuation byte, which is why each branch above
    // puts one byte fewer.
    put(0x80 | (c & 0x3F));
    out.Put(utf8, n);
    return units;
}

// The one pass both Decode and DecodedSize make.
template <class Out>
void Run(std::u16string_view body, Out& out, Decoded& counts) {
    const std::size_t n = body.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i;
        while (end < n && body[end] != u'\r' && body[end] != u'\n') ++end;
        std::size_t content = end;
        while (content > i && (body[content - 1] == u' ' || body[content - 1] == u'\t')) --content;
        bool soft = false;
        for (std::size_t k = i; k < content;) {
            const char16_t c = body[k];
            if (c == u'=') {
                if (k + 1 == content) {
                    soft = true;
                    break;
                }
                // Both hex digits must lie before content: "=4" at a line's end or "=G1" puts a
                // literal "=" and counts it, and the characters after it are read as usual.
                const int high = k + 2 < content ? MimeWords::HexValue(body[k + 1]) : -1;
                const int low = k + 2 < content ? MimeWords::HexValue(body[k + 2]) : -1;
                if (high >= 0 && low >= 0) {
                    out.Put(static_cast<char>(high * 16 + low));
                    k += 3;
                } else {
                    out.Put('=');
                    ++counts.badEscapes;
                    ++k;
                }
            } else if (c < 0x80) {
                out.Put(static_cast<char>(c));
                ++k;
            } else {
                // Characters above ASCII have no place in quoted-printable; they are counted and
                // passed on as UTF-8.
                ++counts.notAscii;
                k += AppendUtf8(body, k, out);
            }
        }
        if (end == n) break;
        // CRLF, a lone CR or a lone LF each count as one break, and each is written as CRLF unless
        // the line ended soft.
        i = end + (body[end] == u'\r' && end + 1 < n && body[end + 1] == u'\n' ? 2 : 1);
        if (!soft) out.Put("\r\n", 2);
    }
}

}  // namespace

Decoded Decode(std::u16string_view body) {
    Decoded out;
    out.bytes.reserve(body.size());
    Into into{out.bytes};
    Run(body, into, out);
    return out;
}

std::size_t DecodedSize(std::u16string_view body) {
    // The counts are thrown away; the size equals the length of the bytes Decode would return.
    Decoded counts;
    Counted counted;
    Run(body, counted, counts);
    return counted.size;
}

}  // namespace QuotedPrintable
