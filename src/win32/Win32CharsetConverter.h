// SPDX-License-Identifier: MIT
// The charset converter of the Windows program: the system's code pages (MultiByteToWideChar).
#pragma once

#include <optional>
#include <string_view>

#include "CharsetConverter.h"

class Win32CharsetConverter final : public CharsetConverter {
  public:
    // The bytes through the charset's code page. Windows does not say which bytes it could not
    // read, so: a conversion that succeeds with MB_ERR_INVALID_CHARS has none; one that fails is
    // done again without the flag, shown as Windows gives it, and counted as the U+FFFD in it, at
    // least one. (The program reads single- and double-byte charsets through tables of such
    // conversions of each byte and pair, where every byte that cannot be read is exactly one
    // U+FFFD; the count is approximate only for the stateful and longer-sequence code pages,
    // and for those that refuse the flag: ISO-2022 and UTF-7, whose readings count only the
    // U+FFFD Windows puts in.) UTF-16 and UTF-32, which the code pages do not read, are read by
    // the program itself (UnicodeForms). Nothing for a charset Windows has no code page for.
    std::optional<CharsetReading> Convert(const Charsets::Charset& charset,
                                          std::string_view bytes) override;
};
