// SPDX-License-Identifier: MIT
// What any pasted text is, read as mail: no crash, no more parts than the bound,
// every place within the text and in order (header, body, data within the body, the part over
// before the next one's body), and a part's size once decoded what the decoding gives.
#include "FuzzSupport.h"
#include "PartBody.h"
#include "PastedMail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = FuzzText(data, size);
    const PastedMail::Mail mail = PastedMail::Read(text);
    // Only a part or message of nothing but empty parts has none.
    FUZZ_CHECK(!mail.parts.empty() || mail.shape != PastedMail::Shape::kPlain);
    FUZZ_CHECK(mail.parts.size() <= PastedMail::kMostParts);
    FUZZ_CHECK(mail.shape != PastedMail::Shape::kPlain || mail.parts.size() == 1);
    std::size_t after = 0;
    for (const PastedMail::Part& part : mail.parts) {
        FUZZ_CHECK(after <= part.header.begin || part.header.size() == 0);
        FUZZ_CHECK(part.header.begin <= part.header.end && part.header.end <= part.body.begin);
        FUZZ_CHECK(part.body.begin <= part.data.begin && part.data.begin <= part.data.end);
        FUZZ_CHECK(part.data.end <= part.body.end && part.body.end <= part.end);
        FUZZ_CHECK(part.end <= text.size());
        FUZZ_CHECK(part.decodable == (part.decodeAs != PartBody::Encoding::kNone));
        if (part.decodable) {
            std::u16string body = text.substr(part.data.begin, part.data.size());
            // Spaces are nothing in Base64; in any other encoding they are text.
            if (PartBody::IsBase64(part.decodeAs)) body = Reference::StripStr(body, u' ', u"");
            FUZZ_CHECK(PartBody::DecodedSize(text.substr(part.data.begin, part.data.size()),
                                             part.decodeAs) ==
                       PartBody::Decode(body, part.decodeAs).bytes.size());
        }
        after = part.end;
    }
    return 0;
}
