// SPDX-License-Identifier: MIT
// The texts of the messages the commands show about characters and character sets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "FileInput.h"

// The character sets the box can show a result in and Encode can write a text in.
enum class TextCharset { Windows1252, Utf8 };

// The message for a character Encode cannot write in charset, with its line and column (1-based,
// counted in characters, any line break counting once) in text. For Windows-1252 it says that
// ticking UTF-8 encodes the character, where UTF-8 can.
std::u16string UnencodableMessage(const std::u16string& text, std::size_t position,
                                  char32_t character,
                                  TextCharset charset = TextCharset::Windows1252);

// After a Decode shown as UTF-8 (or in another charset, named by its name): how many bytes could
// not be read so, and that Save keeps them.
std::u16string UnreadableBytesMessage(std::size_t badBytes, std::u16string_view charset = u"UTF-8");

// The part's header names a charset the program cannot show; the result shows as shownAs.
std::u16string UnknownCharsetMessage(std::u16string_view name, TextCharset shownAs);

// Paste refused a clipboard text larger than limit bytes (PasteLimit), or, for a limit of 0,
// larger than the memory at hand.
std::u16string TooLargeToPasteMessage(std::size_t limit);

// Why a file could not be read, as a clause ("it is a folder"): for kTooLarge, that it is larger
// than most bytes, "the most this program " and what it does with files (encodes, ...).
std::u16string FileFailureText(const FileFailure& failure, std::size_t most,
                               std::u16string_view what);
