// SPDX-License-Identifier: MIT
// What the text and its line index share inside the text box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace LargeTextIndex {

// The first tab or wide character of chars from `from` on, before end; end when there is none.
std::size_t NextSpecial(const char16_t* chars, std::size_t from, std::size_t end);
// The same in Windows-1252 bytes, where only a tab is special.
std::size_t NextSpecial(const char* bytes, std::size_t from, std::size_t end);

// Appends the Windows-1252 bytes of text to bytes; false, bytes then unfinished, when a
// character has none.
bool Narrow(std::u16string_view text, std::string& bytes);

}  // namespace LargeTextIndex
