// SPDX-License-Identifier: MIT
// UTF-16 and UTF-32 bytes read as text, for a front end whose system converter does not read
// them (Windows' code-page converter reads neither). Read as glibc's iconv reads them.
#pragma once

#include <string_view>

#include "CharsetConverter.h"
#include "Charsets.h"

namespace UnicodeForms {

// The bytes in a form wider than a byte (not Form::None). UTF-16 and UTF-32 without a stated
// order take theirs from a byte order mark at the start, which is not shown, and are
// little-endian without one; the forms with a stated order show a byte order mark as the
// character it is. A code unit that is no character (an unpaired surrogate, a value past
// U+10FFFF or a surrogate in UTF-32) shows as one U+FFFD for its bytes; bytes left at the end
// (less than a unit, or a high surrogate without its partner) as one more. Linear.
CharsetReading Read(Charsets::Form form, std::string_view bytes);

}  // namespace UnicodeForms
