// SPDX-License-Identifier: MIT
// A part's body turned into bytes by its transfer encoding: the one place that knows which
// encodings the program decodes, and how many bytes a body gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace PartBody {

// A part's Content-Transfer-Encoding, as its header names it.
enum class Encoding {
    kNone,  // the header names none
    kBase64,
    kQuotedPrintable,
    k7Bit,
    k8Bit,
    kBinary,
    kOther,  // a name mail programs do not agree on (x-uuencode, ...)
};

// The encoding a Content-Transfer-Encoding value names: any case, spaces and a comment around
// it allowed.
Encoding EncodingNamed(std::u16string_view value);

// The encoding's name for the user ("base64", "quoted-printable", ...); empty for kNone.
std::u16string NameOf(Encoding encoding);

// Whether Decode turns a body in this encoding into bytes.
bool CanDecode(Encoding encoding);

// Whether a body that names no transfer encoding reads as Base64: nothing in it but the
// alphabet, "=", spaces, tabs and line breaks.
bool LooksLikeBase64(std::u16string_view body);

// How many bytes the body gives, read in encoding (one CanDecode takes), as the text is: spaces,
// line breaks and whatever else the decoding skips count for nothing.
std::size_t DecodedSize(std::u16string_view body, Encoding encoding);

// How many characters of the Base64 alphabet and "=" the body holds: what the decoding reads
// of it.
std::size_t Base64Characters(std::u16string_view body);

// The bytes of a body read in encoding (one CanDecode takes), as Windows-1252 characters.
std::u16string Decode(const std::u16string& body, Encoding encoding);

}  // namespace PartBody
