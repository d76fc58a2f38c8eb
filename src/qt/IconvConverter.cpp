// SPDX-License-Identifier: MIT
#include "IconvConverter.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <string>

// An open iconv conversion, closed with its owner.
class IconvConverter::Handle {
  public:
    explicit Handle(iconv_t cd) : cd_(cd) {}
    ~Handle() { iconv_close(cd_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    iconv_t Get() const { return cd_; }

  private:
    iconv_t cd_;
};

namespace {

// UTF-16 in the order of the machine, which is the order of char16_t.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = 0xFFFD;
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvConverter::IconvConverter() = default;
IconvConverter::~IconvConverter() = default;

IconvConverter::Handle* IconvConverter::HandleFor(const Charsets::Charset& charset) {
    for (const auto& [which, handle] : handles_) {
        if (which == &charset) return handle.get();
    }
    const iconv_t cd = iconv_open(kUtf16, charset.iconvName);
    std::unique_ptr<Handle> handle;
    if (cd != kNoConversion) handle = std::make_unique<Handle>(cd);
    handles_.emplace_back(&charset, std::move(handle));
    return handles_.back().second.get();
}

std::optional<CharsetReading> IconvConverter::Convert(const Charsets::Charset& charset,
                                                      std::string_view bytes) {
    Handle* handle = HandleFor(charset);
    if (!handle) return std::nullopt;
    const iconv_t cd = handle->Get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // each conversion starts in the initial state
    const std::size_t unit = Charsets::UnitSize(charset);

    CharsetReading out;
    std::u16string& text = out.text;
    // Nearly every charset gives at most one UTF-16 unit a byte; E2BIG says when one gives more.
    text.resize(bytes.size() + 16);
    std::size_t used = 0;
    // iconv takes its input through a pointer to non-const; it does not write there.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    bool flushed = false;
    const auto room = [&](std::size_t units) {
        if (text.size() - used < units) text.resize(2 * text.size() + units);
    };
    while (!flushed) {
        auto* outStart = reinterpret_cast<char*>(text.data() + used);
        char* outPtr = outStart;
        std::size_t outLeft = (text.size() - used) * sizeof(char16_t);
        // Once the input is over, the call without input ends the conversion: a converter that
        // holds back a character to see what follows gives it now.
        const bool last = inLeft == 0;
        const std::size_t result = last ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                        : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        used += static_cast<std::size_t>(outPtr - outStart) / sizeof(char16_t);
        if (result != static_cast<std::size_t>(-1)) {
            flushed = last;
            continue;
        }
        if (error == E2BIG) {
            room(text.size() - used + 16);
            continue;
        }
        room(1);
        text[used++] = kReplacement;
        // A byte (a code unit) that cannot be read is passed over; a sequence cut off at the end,
        // or a failure iconv does not explain, takes the rest of the input with it.
        const std::size_t skip = error == EILSEQ ? std::min(unit, inLeft) : inLeft;
        in += skip;
        inLeft -= skip;
        out.badBytes += skip;
        if (last) break;
    }
    text.resize(used);
    return out;
}
