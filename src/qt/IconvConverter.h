// SPDX-License-Identifier: MIT
// The charset converter of the Linux program: glibc's iconv.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "CharsetConverter.h"

class IconvConverter final : public CharsetConverter {
  public:
    IconvConverter();
    ~IconvConverter() override;

    // The bytes through iconv into UTF-16. A byte iconv cannot read (EILSEQ) shows as U+FFFD
    // and the conversion goes on after it (after its code unit, in UTF-16 and UTF-32, so that the
    // units that follow stay whole); a sequence cut off at the end (EINVAL) shows as one U+FFFD
    // for all its bytes; the output grows as iconv asks (E2BIG). Nothing when iconv has no
    // conversion from the charset. Each charset's conversion is opened once and kept.
    std::optional<CharsetReading> Convert(const Charsets::Charset& charset,
                                          std::string_view bytes) override;

  private:
    class Handle;
    Handle* HandleFor(const Charsets::Charset& charset);
    std::vector<std::pair<const Charsets::Charset*, std::unique_ptr<Handle>>> handles_;
};
