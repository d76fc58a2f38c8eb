// SPDX-License-Identifier: MIT
// The file name a MIME part's header gives its content, made safe to offer in a save dialog.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "CharsetConverter.h"

namespace MimeFileName {

// The name in a part's header (lines with CR LF, LF or CR breaks; folded lines welcome): the
// filename parameter of Content-Disposition, else the name parameter of Content-Type. Takes
// RFC 2231 forms (charset'language'percent-encoding, numbered continuations), RFC 2047 encoded
// words, quoted strings and comments, in UTF-8 and Windows-1252, and in every other charset the
// converter reads when one is given. The result has passed MakeSafe; nothing when the header
// names no file, or no usable one.
std::optional<std::u16string> FromHeader(std::u16string_view header,
                                         CharsetConverter* converter = nullptr);

// The name as a plain file name that no file system we write to refuses and that cannot reach
// another folder: the last path component, no control, no format character or other mark that
// draws nothing (CharClass::IsInvisibleMark: direction changes, zero-width characters, soft
// hyphens, tags), characters Windows forbids as "_", no leading dots or spaces, no trailing dots
// or spaces, a leading "~" (a user's home folder to a dialog or a shell) as "_", at most
// kMaxUnits UTF-16 units and kMaxUtf8Bytes UTF-8 bytes with a short extension kept, and, as
// finally cut, no name Windows reserves for a device (CON, NUL, COM1, CONIN$ ... also with an
// extension or trailing spaces). Nothing when no character is left.
std::optional<std::u16string> MakeSafe(std::u16string_view name);

// The name offered for a result with no name of its own but a media type (a data: URI's, a
// part's Content-Type): "decoded." and the type's usual extension ("image/png" gives
// "decoded.png"), "decoded.bin" for a type not in the table. The type in any case, parameters
// after a ";" ignored.
std::u16string ForMediaType(std::u16string_view mediaType);

inline constexpr std::size_t kMaxUnits = 200;
inline constexpr std::size_t kMaxUtf8Bytes = 255;

}  // namespace MimeFileName
