// SPDX-License-Identifier: MIT
// Text as UTF-8 bytes and back, for the UTF-8 box: every character written, every byte read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace Utf8Text {

// What bytes read as UTF-8 show: each ill-formed sequence as one U+FFFD, cut as Unicode's
// "maximal subpart" practice cuts it (so a truncated character is one U+FFFD, a stray byte one
// each). A byte order mark at the start is a signature, not text: it is not shown.
struct Reading {
    std::u16string text;
    std::size_t badBytes = 0;  // bytes inside the ill-formed sequences
};
Reading Read(std::string_view bytes);
// The same for bytes held as Windows-1252 characters, one per byte, as the codec gives them.
Reading ReadWindows1252(std::u16string_view characters);

// The UTF-8 of a text, or the position of its first unpaired surrogate, which has none.
std::variant<std::string, std::size_t> Write(std::u16string_view text);

}  // namespace Utf8Text
