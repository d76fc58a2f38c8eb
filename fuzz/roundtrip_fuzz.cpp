// SPDX-License-Identifier: MIT
// Encoding matches the reference and decodes back to the original when every character has a
// Windows-1252 byte; otherwise it fails naming the first character that has none. With the
// vector loops and with the portable ones.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "mRadix64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = FuzzText(data, size);
    const std::optional<std::u16string> expected = Reference::Encode(text);
    for (const auto kernels : {mRadix64::Kernels::Portable, mRadix64::Kernels::Fastest}) {
        mRadix64::SetKernels(kernels);
        try {
            const std::u16string encoded = mRadix64::EncodeText(text);
            FUZZ_CHECK(expected && encoded == *expected);
            FUZZ_CHECK(mRadix64::DecodeText(encoded) == text);
        } catch (const mRadix64::EncodeError& error) {
            std::size_t first = 0;
            while (first < text.size() && Reference::ByteOf(text[first])) ++first;
            FUZZ_CHECK(!expected && first < text.size() && error.Position() == first);
            const bool pair = text[first] >= 0xD800 && text[first] <= 0xDBFF &&
                              first + 1 < text.size() && text[first + 1] >= 0xDC00 &&
                              text[first + 1] <= 0xDFFF;
            FUZZ_CHECK(error.Character() == (pair ? 0x10000 + ((text[first] - 0xD800u) << 10) +
                                                        (text[first + 1] - 0xDC00u)
                                                  : char32_t{text[first]}));
        }
    }
    return 0;
}
