// SPDX-License-Identifier: MIT
// StripStr, StripLeading and StripTrailing agree with the naive loops, and StripStr yields once
// per replacement when asked to. The first two bytes choose the options and the character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "FuzzSupport.h"
#include "mStripStr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both option bytes are needed; shorter input tests nothing.
    if (size < 2) return 0;
    const bool yield = data[0] & 1, noFind = data[0] & 2;
    const std::u16string find = noFind ? u"" : std::u16string(1, char16_t{data[1]});
    std::u16string text = FuzzText(data + 2, size - 2);
    // Bits 2-3 of the first byte give a replacement of 0 to 3 units cut from the front of the
    // text, e.g. 0x0D gives yield on, a find character, and up to three units.
    const std::u16string replacement = text.substr(0, (data[0] >> 2u) % 4u);
    const std::u16string original = text;

    std::size_t yields = 0;
    const std::function<void()> counted = [&yields] { ++yields; };
    // With yield off an empty function is passed, and zero yields are expected.
    const std::u16string stripped =
        mStripStr::StripStr(text, find, replacement, yield ? counted : std::function<void()>{});
    FUZZ_CHECK(stripped ==
               (noFind ? original : Reference::StripStr(original, find[0], replacement)));
    // Each occurrence of the find character counts as one replacement, so one yield each.
    const auto hits =
        static_cast<std::size_t>(std::count(original.begin(), original.end(), find[0]));
    FUZZ_CHECK(yields == (yield && !noFind ? hits : 0));

    // Separate copies, so each strip starts from the unaltered text.
    std::u16string lead = original, trail = original;
    const std::u16string leading = mStripStr::StripLeading(lead, find);
    const std::u16string trailing = mStripStr::StripTrailing(trail, find);
    FUZZ_CHECK(leading == lead && trailing == trail);
    FUZZ_CHECK(noFind ? leading == original && trailing == original
                      : leading == Reference::StripLeading(original, find[0]) &&
                            trailing == Reference::StripTrailing(original, find[0]));
    return 0;
}
