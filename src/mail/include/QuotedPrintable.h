// SPDX-License-Identifier: MIT
// Quoted-printable bodies (RFC 2045, section 6.7), as a part's Content-Transfer-Encoding names
// them, read back into their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QuotedPrintable {

struct Decoded {
    std::string bytes;
    // "=" not followed by two hex digits on its line: kept as written, with what follows it.
    std::size_t badEscapes = 0;
    // Characters above U+007F, which quoted-printable never holds: written as their UTF-8 (an
    // unpaired surrogate as U+FFFD's).
    std::size_t notAscii = 0;
};

// The bytes of a quoted-printable body, in one pass. Lines end in CR LF, a lone CR or a lone LF;
// each line loses its trailing spaces and tabs (padding added in transport); a line then ending
// in "=" is joined to the next (a soft line break, also at the very end of the body, where it
// leaves no line break); every other line break is CR LF in the bytes. "=XX" with two hex
// digits of either case is that byte. A bad escape ("=" then anything else) is kept as written
// and what follows is read as written, as Python's email package (email.quoprimime) reads it:
// "=4G" stays "=4G", "==41" is "=A".
Decoded Decode(std::u16string_view body);

// How many bytes Decode gives, counted in the same pass without keeping them.
std::size_t DecodedSize(std::u16string_view body);

}  // namespace QuotedPrintable
