// SPDX-License-Identifier: MIT
#include "PartBody.h"

#include <algorithm>
#include <array>
#include <string_view>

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
    // for "=" in its fourth place and one more for "=" in its third; an incomplete last group
    // makes none.
    std::size_t size = 0;
    int inGroup = 0;
    bool thirdIsPad = false;
    for (const char16_t c : body) {
        const int value = ValueOf(c);
        if (value < 0) continue;
        if (inGroup == 2) thirdIsPad = value == 64;
        if (++inGroup == 4) {
            size += 3u - (value == 64 ? 1u : 0u) - (thirdIsPad ? 1u : 0u);
            inGroup = 0;
        }
    }
    return size;
}

std::u16string Decode(const std::u16string& body, Encoding encoding) {
    if (!CanDecode(encoding)) return {};
    return mRadix64::DecodeText(body);
}

}  // namespace PartBody
