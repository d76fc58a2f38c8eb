// SPDX-License-Identifier: MIT
// Conversions between the program's UTF-16 strings and Qt's, which hold the same code units.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "LargeText.h"

// A QString copy of text. Qt allocates with malloc, not with the program's operator new, so a
// copy of many megabytes is asked for 2 MiB pages here (see LargeBlocks.cpp for why).
QString QStringOf(std::u16string_view text);

// Characters from..to of a text box's text, whichever form it holds them in.
QString QStringOf(const LargeText& text, std::size_t from, std::size_t to);

// The code units of a QString, without copying; valid while the QString is unchanged.
inline std::u16string_view ViewOf(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

inline std::u16string U16StringOf(const QString& s) {
    return std::u16string(ViewOf(s));
}
