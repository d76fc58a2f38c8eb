// SPDX-License-Identifier: MIT
#include "MimeWords.h"

#include <algorithm>
#include <cstddef>

#include "Utf16.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace MimeWords {

using MimeHeader::Charset;

bool EqualsNoCase(View a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (Lower(a[k]) != static_cast<unsigned char>(b[k])) return false;
    }
    return true;
}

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

std::optional<std::u16string> DecodeBytes(const std::string& bytes, Charset charset) {
    switch (charset) {
        case Charset::Utf8:
            return Utf16::FromUtf8(bytes);
        case Charset::Windows1252:
            return Windows1252::FromBytes(bytes);
        default:
            return std::nullopt;
    }
}

namespace {

// Encoded words are at most 75 characters; a little slack for senders that ignore that, and a
// bound that keeps a header full of "=?" linear.
constexpr std::size_t kMaxEncodedWord = 256;

// The bytes of an encoded word's text, or nothing when it is not valid for its encoding.
std::optional<std::string> WordBytes(char16_t encoding, View text) {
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
        if (c == u'_') {
            bytes += ' ';
        } else if (c == u'=') {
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
    const std::size_t limit = std::min(text.size(), start + kMaxEncodedWord);
    std::size_t q1 = start + 2;
    while (q1 < limit && text[q1] != u'?' && !IsSpace(text[q1])) ++q1;
    if (q1 + 2 >= limit || text[q1] != u'?' || text[q1 + 2] != u'?') return std::nullopt;
    const char16_t encoding = Lower(text[q1 + 1]);
    if (encoding != u'b' && encoding != u'q') return std::nullopt;
    std::size_t end = q1 + 3;
    while (end + 1 < limit && !(text[end] == u'?' && text[end + 1] == u'=') && !IsSpace(text[end]))
        ++end;
    if (end + 1 >= limit || text[end] != u'?' || text[end + 1] != u'=') return std::nullopt;
    View charsetName = text.substr(start + 2, q1 - start - 2);
    charsetName = charsetName.substr(0, charsetName.find(u'*'));  // RFC 2231 language suffix
    const Charset charset = MimeHeader::CharsetNamed(charsetName);
    if (charset == Charset::Unknown) return std::nullopt;
    std::optional<std::string> bytes = WordBytes(encoding, text.substr(q1 + 3, end - q1 - 3));
    if (!bytes) return std::nullopt;
    return EncodedWord{end + 2, charset, std::move(*bytes)};
}

}  // namespace

std::u16string DecodeEncodedWords(View text) {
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
        if (!word) {
            flush();
            out += text.substr(i, start + 2 - i);
            i = start + 2;
            continue;
        }
        const View between = text.substr(i, start - i);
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

}  // namespace MimeWords
