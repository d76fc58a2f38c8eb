// SPDX-License-Identifier: MIT
#include "QtText.h"

#include <algorithm>

// Copies the UTF-16 code units one for one; the uninitialized string is filled completely because
// it is sized to the text.
QString QStringOf(std::u16string_view text) {
    QString copy(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* data = reinterpret_cast<char16_t*>(copy.data());
    std::copy(text.begin(), text.end(), data);
    return copy;
}

QString QStringOf(const LargeText& text, std::size_t from, std::size_t to) {
    // CopySlice fills all to - from units, widening the narrow form's bytes where needed; from
    // must not exceed to.
    QString copy(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    text.CopySlice(from, to, reinterpret_cast<char16_t*>(copy.data()));
    return copy;
}
