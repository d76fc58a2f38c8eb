// The decoder gives exactly what the plain reference decoder gives, on any text at all.
#include "FuzzSupport.h"
#include "mRadix64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = FuzzText(data, size);
    const std::u16string copy = text;
    FUZZ_CHECK(mRadix64::DecodeText(text) == Reference::Decode(text));
    FUZZ_CHECK(text == copy);
    return 0;
}
