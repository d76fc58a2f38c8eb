// SPDX-License-Identifier: MIT
#include "PartBody.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "MimeWords.h"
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
        case Encoding::kOther:
            break;
    }
    return u"an encoding of its own";
}

bool CanDecode(Encoding encoding) {
    return encoding == Encoding::kBase64;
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

std::size_t DecodedSize(std::u16string_view body, Encoding encoding) {
    if (!CanDecode(encoding)) return 0;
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

std::u16string Decode(const std::u16string& body, Encoding encoding) {
    if (!CanDecode(encoding)) return {};
    return mRadix64::DecodeText(body);
}

}  // namespace PartBody
