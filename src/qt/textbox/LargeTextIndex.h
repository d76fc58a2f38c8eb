// SPDX-License-Identifier: MIT
// What the text and its line index share inside the text box.
#pragma once

#include <cstddef>

namespace LargeTextIndex {

// The first tab or wide character of chars from `from` on, before end; end when there is none.
std::size_t NextSpecial(const char16_t* chars, std::size_t from, std::size_t end);

}  // namespace LargeTextIndex
