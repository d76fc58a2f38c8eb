// SPDX-License-Identifier: MIT
#include "PartBody.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "DataUri.h"
#include "HeaderLines.h"
#include "MimeWords.h"
#include "QuotedPrintable.h"
#include "UrlSafeBase64.h"
#include "Utf16.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace PartBody {
namespace {

// The value of each Base64 character, 64 for "=", -1 for every other ASCII character: what the
// lenient decoder reads (it skips anything else, any character beyond ASCII included).
constexpr std::array<signed char, 128> kValues = [] {
    std::array<signed char, 128> values{};
    values.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    for (int k = 0; k < 65; ++k)
        values[static_cast<unsigned char>(alphabet[k])] = static_cast<signed char>(k);
    return values;
}();

int ValueOf(char16_t c) {
    return c < 128 ? kValues[c] : -1;
}

// The characters of the alphabet ("=" not counted) from the start of the text to where the
// count stopped: before the first "=", or near it. Counted eight at a time where the processor
// can: an attachment's size is asked for before the user chooses it, so its whole body is read
// for it.
struct Prefix {
    std::size_t alphabet = 0;
    std::size_t stop = 0;
};
Prefix AlphabetBeforePadding(std::u16string_view text) {
    Prefix prefix;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), pad = _mm_set1_epi16(u'=');
    const __m128i upper = _mm_set1_epi16(u'A'), lower = _mm_set1_epi16(u'a');
    const __m128i digit = _mm_set1_epi16(u'0'), plus = _mm_set1_epi16(u'+');
    const __m128i slash = _mm_set1_epi16(u'/');
    const __m128i letters = _mm_set1_epi16(25), digits = _mm_set1_epi16(9);
    // Whether c - from, with 16-bit wrap, is at most last: c is in [from, from + last].
    const auto in = [&zero](__m128i c, __m128i from, __m128i last) {
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, from), last), zero);
    };
    // Each lane counts its hits (a hit is -1: subtracted, it adds one), summed up before a lane
    // could pass 65535.
    const auto sum = [](__m128i counts) {
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
        std::size_t total = 0;
        for (const std::uint16_t lane : lanes) total += lane;
        return total;
    };
    __m128i counts = zero;
    std::size_t inCounts = 0;
    for (; prefix.stop + 8 <= text.size(); prefix.stop += 8) {
        const __m128i c =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + prefix.stop));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(c, pad))) break;
        const __m128i alphabet = _mm_or_si128(
            _mm_or_si128(in(c, upper, letters), in(c, lower, letters)),
            _mm_or_si128(in(c, digit, digits),
                         _mm_or_si128(_mm_cmpeq_epi16(c, plus), _mm_cmpeq_epi16(c, slash))));
        counts = _mm_sub_epi16(counts, alphabet);
        if (++inCounts == 65535) {
            prefix.alphabet += sum(counts);
            counts = zero;
            inCounts = 0;
        }
    }
    prefix.alphabet += sum(counts);
#endif
    return prefix;
}

}  // namespace

Encoding EncodingNamed(std::u16string_view value) {
    // "base64 (sent by ...)": a comment after the token is no part of it.
    std::u16string_view name = MimeWords::Trim(value);
    name = MimeWords::Trim(name.substr(0, std::min(name.find(u'('), name.size())));
    if (name.empty()) return Encoding::kNone;
    const struct {
        const char* name;
        Encoding encoding;
    } names[] = {{"base64", Encoding::kBase64},
                 {"quoted-printable", Encoding::kQuotedPrintable},
                 {"7bit", Encoding::k7Bit},
                 {"8bit", Encoding::k8Bit},
                 {"binary", Encoding::kBinary}};
    for (const auto& n : names) {
        if (MimeWords::EqualsNoCase(name, n.name)) return n.encoding;
    }
    return Encoding::kOther;
}

std::u16string NameOf(Encoding encoding) {
    switch (encoding) {
        case Encoding::kNone:
            return u"";
        case Encoding::kBase64:
            return u"base64";
        case Encoding::kQuotedPrintable:
            return u"quoted-printable";
        case Encoding::k7Bit:
            return u"7bit";
        case Encoding::k8Bit:
            return u"8bit";
        case Encoding::kBinary:
            return u"binary";
        case Encoding::kPercent:
            return u"percent-encoding";
        case Encoding::kUrlSafe:
            return u"URL-safe Base64";
        case Encoding::kEncodedWords:
            return u"encoded words";
        case Encoding::kOther:
            break;
    }
    return u"an encoding of its own";
}

bool CanDecode(Encoding encoding) {
    return encoding != Encoding::kNone && encoding != Encoding::kOther;
}

bool IsBase64(Encoding encoding) {
    return encoding == Encoding::kBase64 || encoding == Encoding::kUrlSafe;
}

bool IsUnencoded(Encoding encoding) {
    return encoding == Encoding::k7Bit || encoding == Encoding::k8Bit ||
           encoding == Encoding::kBinary;
}

bool LooksLikeBase64(std::u16string_view body) {
    for (const char16_t c : body) {
        if (ValueOf(c) < 0 && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    }
    return true;
}

std::size_t Base64Characters(std::u16string_view body) {
    std::size_t count = 0;
    for (const char16_t c : body) count += ValueOf(c) >= 0 ? 1u : 0u;
    return count;
}

namespace {

std::size_t Base64Size(std::u16string_view body) {
    // As the decoder counts: every four characters read make a group of three bytes, less one
    // for "=" in its fourth place and one more for "=" in its third; a last group of two or three
    // with at least two that are not "=" counts as if padded. Up to the first "=" every group
    // makes three.
    const Prefix prefix = AlphabetBeforePadding(body);
    std::size_t size = 3 * (prefix.alphabet / 4);
    std::size_t inGroup = prefix.alphabet % 4;
    std::size_t padsInGroup = 0;
    bool thirdIsPad = false;
    for (const char16_t c : body.substr(prefix.stop)) {
        const int value = ValueOf(c);
        if (value < 0) continue;
        if (inGroup == 2) thirdIsPad = value == 64;
        padsInGroup += value == 64 ? 1u : 0u;
        if (++inGroup == 4) {
            size += 3u - (value == 64 ? 1u : 0u) - (thirdIsPad ? 1u : 0u);
            inGroup = 0;
            padsInGroup = 0;
        }
    }
    if (inGroup >= 2 && inGroup - padsInGroup >= 2) {
        // Padded, the fourth place is "=", and the third too when it was missing.
        size += 2u - (inGroup == 2 || thirdIsPad ? 1u : 0u);
    }
    return size;
}

// The UTF-8 of the character at text[k] (U+FFFD's for an unpaired surrogate) given to put one
// byte at a time; returns the code units it took.
template <class Put>
std::size_t Utf8Of(std::u16string_view text, std::size_t k, const Put& put) {
    char32_t c = Utf16::CodePointAt(text, k);
    const std::size_t units = c >= 0x10000 ? 2 : 1;
    if (Utf16::IsSurrogate(c)) c = 0xFFFD;
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return units;
}

bool AllHaveBytes(std::u16string_view text) {
    for (const char16_t c : text) {
        if (Windows1252::kCharToByte[c] == Windows1252::kNoByte) return false;
    }
    return true;
}

std::size_t Utf8Size(std::u16string_view text) {
    std::size_t size = 0;
    for (std::size_t k = 0; k < text.size();) {
        k += Utf8Of(text, k, [&size](char32_t) { ++size; });
    }
    return size;
}

}  // namespace

std::size_t DecodedSize(std::u16string_view body, Encoding encoding, CharsetConverter* converter) {
    switch (encoding) {
        case Encoding::kNone:
        case Encoding::kOther:
            return 0;
        case Encoding::kBase64:
            return Base64Size(body);
        case Encoding::kQuotedPrintable:
            return QuotedPrintable::DecodedSize(body);
        case Encoding::kPercent:
            return DataUri::PercentDecodedSize(body);
        case Encoding::k7Bit:
        case Encoding::k8Bit:
        case Encoding::kBinary:
            return AllHaveBytes(body) ? body.size() : Utf8Size(body);
        case Encoding::kEncodedWords:
            return Utf8Size(HeaderLines::Decode(body, converter).text);
        case Encoding::kUrlSafe:
            // A token is one line: decoded to be counted.
            break;
    }
    return Decode(std::u16string(body), encoding, converter).bytes.size();
}

std::string Utf8Bytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        k += Utf8Of(text, k, [&bytes](char32_t b) { bytes += static_cast<char>(b); });
    }
    return bytes;
}

std::string UnencodedBytes(std::u16string_view body, bool& utf8) {
    utf8 = !AllHaveBytes(body);
    if (utf8) return Utf8Bytes(body);
    std::string bytes(body.size(), '\0');
    for (std::size_t k = 0; k < body.size(); ++k) {
        bytes[k] = static_cast<char>(Windows1252::kCharToByte[body[k]]);
    }
    return bytes;
}

Decoded Decode(const std::u16string& body, Encoding encoding, CharsetConverter* converter) {
    Decoded decoded;
    switch (encoding) {
        case Encoding::kNone:
        case Encoding::kOther:
            break;
        case Encoding::kBase64:
            decoded.bytes = mRadix64::DecodeToBytes(std::u16string_view(body));
            break;
        case Encoding::kUrlSafe: {
            const auto segments = UrlSafeBase64::Recognise(body);
            if (!segments) break;
            const std::vector<std::u16string> parts =
                UrlSafeBase64::DecodeSegments(body, *segments);
            for (std::size_t k = 0; k < parts.size(); ++k) {
                if (k > 0) decoded.bytes += "\r\n";
                decoded.bytes += Windows1252::ToBytes(parts[k]).value_or(std::string());
            }
            decoded.segments = parts.size();
            break;
        }
        case Encoding::kQuotedPrintable: {
            QuotedPrintable::Decoded qp = QuotedPrintable::Decode(body);
            decoded.bytes = std::move(qp.bytes);
            decoded.badEscapes = qp.badEscapes;
            decoded.notAscii = qp.notAscii;
            break;
        }
        case Encoding::kPercent:
            decoded.bytes = DataUri::PercentDecoded(body);
            break;
        case Encoding::k7Bit:
        case Encoding::k8Bit:
        case Encoding::kBinary:
            decoded.bytes = UnencodedBytes(body, decoded.utf8);
            break;
        case Encoding::kEncodedWords: {
            HeaderLines::Decoded lines = HeaderLines::Decode(body, converter);
            decoded.bytes = Utf8Bytes(lines.text);
            decoded.utf8 = true;
            decoded.words = lines.words;
            decoded.badBytes = lines.badBytes;
            decoded.unreadCharsets = std::move(lines.unreadCharsets);
            break;
        }
    }
    return decoded;
}

}  // namespace PartBody
