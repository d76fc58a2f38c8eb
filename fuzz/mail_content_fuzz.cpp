// SPDX-License-Identifier: MIT
// Whatever is pasted, the readers of mail content stay within it: quoted-printable gives at most
// three bytes a character and counts no more bad escapes than there are "="; header lines keep
// their length when no word is decoded; a data: URI's payload lies after its comma within the
// text; a URL-safe token's segments lie within it, between dots, and decode as their standard
// twins; the count of what a decoding skips is the same with the vector loops and without.
#include <algorithm>

#include "DataUri.h"
#include "FuzzSupport.h"
#include "HeaderLines.h"
#include "QuotedPrintable.h"
#include "UrlSafeBase64.h"
#include "mRadix64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = FuzzText(data, size);

    const QuotedPrintable::Decoded qp = QuotedPrintable::Decode(text);
    FUZZ_CHECK(qp.bytes.size() <= 3 * text.size());
    FUZZ_CHECK(qp.badEscapes <=
               static_cast<std::size_t>(std::count(text.begin(), text.end(), u'=')));

    const HeaderLines::Decoded lines = HeaderLines::Decode(text, nullptr);
    if (lines.words == 0) FUZZ_CHECK(lines.text.size() <= text.size());

    if (const auto found = DataUri::Find(text)) {
        FUZZ_CHECK(found->payloadStart > 0 && text[found->payloadStart - 1] == u',');
        FUZZ_CHECK(found->payloadStart <= found->payloadEnd && found->payloadEnd <= text.size());
        FUZZ_CHECK(!found->mediaType.empty());
    }

    if (const auto segments = UrlSafeBase64::Recognise(text)) {
        FUZZ_CHECK(!segments->empty());
        for (std::size_t k = 0; k < segments->size(); ++k) {
            const auto& s = (*segments)[k];
            FUZZ_CHECK(s.start + s.length <= text.size());
            if (k + 1 < segments->size()) FUZZ_CHECK(text[s.start + s.length] == u'.');
        }
        FUZZ_CHECK(UrlSafeBase64::DecodeSegments(text, *segments).size() == segments->size());
    }
    std::u16string twin = text;
    for (char16_t& c : twin) {
        c = c == u'-' ? u'+' : c == u'_' ? u'/' : c == u'+' || c == u'/' ? u'.' : c;
    }
    FUZZ_CHECK(mRadix64::DecodeUrlSafe(text) == mRadix64::DecodeText(twin));

    mRadix64::SetKernels(mRadix64::Kernels::Portable);
    const mRadix64::Skipped portable = mRadix64::CountSkipped(text);
    mRadix64::SetKernels(mRadix64::Kernels::Fastest);
    const mRadix64::Skipped fastest = mRadix64::CountSkipped(text);
    FUZZ_CHECK(portable.count == fastest.count && portable.nonSpace == fastest.nonSpace &&
               portable.first == fastest.first);
    FUZZ_CHECK(fastest.count <= fastest.nonSpace && fastest.nonSpace <= text.size());
    return 0;
}
