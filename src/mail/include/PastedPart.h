// SPDX-License-Identifier: MIT
// A MIME part as users paste it out of a mail: a boundary line, the part's header, a blank
// line, the Base64 body, and whatever follows it (the next boundary, another part). Decode cuts
// the header and the trailer off; these say where.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace PastedPart {

// In a text with every space taken out: when it starts with "-" (a boundary line), the
// position just past the first blank line (CR LF CR LF), where the body starts. Nothing when it
// does not start with "-" or has no blank line. With wholeMessages, a text whose first line is
// a header field ("Name:value", the name of letters, digits and "-") counts too: a whole
// single-part message as a mail program's "show original" gives it. Base64 never holds ":", so
// no Base64 text is taken for one.
std::optional<std::size_t> BodyStart(std::u16string_view text, bool wholeMessages = false);

// In the body that follows a cut header: where its trailer starts, the next blank line or a
// line beginning with "-" (a boundary; Base64 never holds "-"), whichever comes first; npos when
// there is neither.
std::size_t TrailerStart(std::u16string_view body);

// The header BodyStart would cut, as the text holds it before its spaces are taken out: spaces
// matter in a header (folded lines, quoted names). From the start to the first line that is blank
// once spaces are gone, when the text starts as BodyStart wants it; empty otherwise.
std::u16string PastedHeader(std::u16string_view text, bool wholeMessages = false);

}  // namespace PastedPart
