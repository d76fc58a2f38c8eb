// SPDX-License-Identifier: MIT
// The decoder gives exactly what the plain reference decoder gives, on any text at all, with the
// vector loops and with the portable ones.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "mRadix64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = FuzzText(data, size);
    const std::u16string copy = text;
    const std::u16string expected = Reference::Decode(text);
    for (const auto kernels : {mRadix64::Kernels::Portable, mRadix64::Kernels::Fastest}) {
        mRadix64::SetKernels(kernels);
        FUZZ_CHECK(mRadix64::DecodeText(text) == expected);
        FUZZ_CHECK(text == copy);
    }
    return 0;
}
