// SPDX-License-Identifier: MIT
// A part's body turned into bytes by its transfer encoding: the one place that knows which
// encodings the program decodes, and how many bytes a body gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CharsetConverter.h"

namespace PartBody {

// How a body is encoded: a part's Content-Transfer-Encoding, as its header names it, or, for a
// pasted text with no header, what the text itself is written in.
enum class Encoding {
    kNone,  // the header names none
    kBase64,
    kQuotedPrintable,
    k7Bit,
    k8Bit,
    kBinary,
    kOther,  // a name mail programs do not agree on (x-uuencode, ...)
    // What pasted texts are written in:
    kPercent,       // a data: URI's text without ";base64": percent-encoded (RFC 3986)
    kUrlSafe,       // URL-safe Base64 in segments between dots (a web token, RFC 4648 section 5)
    kEncodedWords,  // header lines with RFC 2047 encoded words
};

// The encoding a Content-Transfer-Encoding value names: any case, spaces and a comment around
// it allowed.
Encoding EncodingNamed(std::u16string_view value);

// The encoding's name for the user ("base64", "quoted-printable", ...); empty for kNone.
std::u16string NameOf(Encoding encoding);

// Whether Decode turns a body in this encoding into bytes: all but kNone and kOther.
bool CanDecode(Encoding encoding);

// Whether the body is Base64 of either alphabet, in which spaces and line breaks are nothing.
bool IsBase64(Encoding encoding);

// Whether the body is not encoded at all (7bit, 8bit, binary): its characters are the text.
bool IsUnencoded(Encoding encoding);

// Whether a body that names no transfer encoding reads as Base64: nothing in it but the
// alphabet, "=", spaces, tabs and line breaks.
bool LooksLikeBase64(std::u16string_view body);

// How many bytes the body gives, read in encoding (one CanDecode takes), as the text is: spaces,
// line breaks and whatever else the decoding skips count for nothing. The converter reads the
// charsets of encoded words, as Decode does.
std::size_t DecodedSize(std::u16string_view body, Encoding encoding,
                        CharsetConverter* converter = nullptr);

// How many characters of the Base64 alphabet and "=" the body holds: what the decoding reads
// of it.
std::size_t Base64Characters(std::u16string_view body);

// A body's bytes, and what the user should know of how they were read.
struct Decoded {
    std::string bytes;
    // The bytes are UTF-8 whatever the part says: the text of header lines once their words
    // are decoded, or a body that is not encoded but holds characters that have no byte.
    bool utf8 = false;
    // Quoted-printable: "=" not followed by two hex digits, and characters beyond ASCII (taken
    // as their UTF-8).
    std::size_t badEscapes = 0;
    std::size_t notAscii = 0;
    std::size_t segments = 0;  // URL-safe Base64: the segments between dots
    // Header lines: the encoded words decoded, their bytes that did not read, and the charsets
    // of words left as written as they cannot be read here.
    std::size_t words = 0;
    std::size_t badBytes = 0;
    std::vector<std::u16string> unreadCharsets;
};

// The bytes of a body read in encoding (one CanDecode takes). Base64 of either alphabet as the
// lenient decoder reads it; a URL-safe token's segments each decoded on its own, one to a line
// (joined by CR LF); quoted-printable and percent-encoding as their decoders read them; a body
// that is not encoded as its characters' Windows-1252 bytes (UnencodedBytes); header lines as
// their text with the words decoded (through the converter), in UTF-8.
Decoded Decode(const std::u16string& body, Encoding encoding,
               CharsetConverter* converter = nullptr);

// A body that is not encoded, as bytes: each character's Windows-1252 byte, as the box holds
// bytes it was given (Open Mail puts a file's bytes there so); or, when a character has none
// (the text came as text, in a script of its own), the text's UTF-8, and utf8 set.
std::string UnencodedBytes(std::u16string_view body, bool& utf8);

// A text's UTF-8, an unpaired surrogate as U+FFFD's.
std::string Utf8Bytes(std::u16string_view text);

}  // namespace PartBody
