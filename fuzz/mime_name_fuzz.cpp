// SPDX-License-Identifier: MIT
// Whatever a header holds, the name found in it (if any) is one no file system we write to
// refuses, that cannot reach another folder or a user's home and that hides nothing; making it
// safe again changes nothing. The same
// holds for any text made safe directly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CharClass.h"
#include "FuzzSupport.h"
#include "MimeFileName.h"

namespace {

bool IsDeviceName(std::u16string_view base) {
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    std::string lower;
    for (char16_t c : base) {
        if (c >= 0x80 && c != 0xB9 && c != 0xB2 && c != 0xB3) return false;
        lower.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c + 32 : c));
    }
    for (const char* name : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (lower == name) return true;
    }
    return lower.size() == 4 && (lower.rfind("com", 0) == 0 || lower.rfind("lpt", 0) == 0) &&
           ((lower[3] >= '1' && lower[3] <= '9') || static_cast<unsigned char>(lower[3]) >= 0xB2);
}

void CheckSafe(const std::u16string& name) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.size() <= MimeFileName::kMaxUnits);
    std::size_t utf8 = 0;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char16_t c = name[k];
        FUZZ_CHECK(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
        FUZZ_CHECK(std::u16string_view(u"<>:\"/\\|?*").find(c) == std::u16string_view::npos);
        if (c >= 0xD800 && c <= 0xDBFF) {
            FUZZ_CHECK(k + 1 < name.size() && name[k + 1] >= 0xDC00 && name[k + 1] <= 0xDFFF);
            const char32_t pair = 0x10000 + ((c - 0xD800u) << 10) + (name[k + 1] - 0xDC00u);
            FUZZ_CHECK(!CharClass::IsInvisibleMark(pair));
            utf8 += 4;
            ++k;
        } else {
            FUZZ_CHECK(!(c >= 0xDC00 && c <= 0xDFFF));
            FUZZ_CHECK(!CharClass::IsInvisibleMark(c) && c != 0x2028 && c != 0x2029);
            utf8 += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    FUZZ_CHECK(utf8 <= MimeFileName::kMaxUtf8Bytes);
    FUZZ_CHECK(name.front() != u'.' && name.front() != u' ' && name.front() != u'~');
    FUZZ_CHECK(name.back() != u'.' && name.back() != u' ');
    FUZZ_CHECK(!IsDeviceName(std::u16string_view(name).substr(0, name.find(u'.'))));
    FUZZ_CHECK(MimeFileName::MakeSafe(name) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = FuzzText(data, size);
    if (const auto name = MimeFileName::FromHeader(text)) CheckSafe(*name);
    if (const auto name = MimeFileName::MakeSafe(text)) CheckSafe(*name);
    return 0;
}
