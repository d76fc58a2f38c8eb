// SPDX-License-Identifier: MIT
// The header of a MIME part as mail programs read it: fields unfolded, parameters with quoted
// strings and comments, RFC 2231 values (charset'language'percent-encoding, numbered
// continuations) and RFC 2047 encoded words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CharsetConverter.h"

namespace MimeHeader {

// The character sets the program reads text in by itself. The single-byte labels all read as
// Windows-1252, as browsers do: senders label Windows-1252 text ISO-8859-1 or US-ASCII all the
// time, and the two agree wherever those are printable. Every other charset (Charsets::Find
// names it) is Unknown here: only a system converter reads it.
enum class Charset { Utf8, Windows1252, Unknown };
Charset CharsetNamed(std::u16string_view name);

struct Field {
    std::u16string name;   // as written
    std::u16string value;  // everything after the colon, folded lines joined
};

// The fields of a header (lines with CR LF, LF or CR breaks). A line that starts with white
// space continues the field above it; a line without a colon is no field.
std::vector<Field> Fields(std::u16string_view header);

// The value of the first field of that name (any case), if there is one.
std::optional<std::u16string> FieldValue(const std::vector<Field>& fields, std::string_view name);

struct Parameter {
    std::u16string attribute;  // lower case
    std::u16string value;      // quotes and escapes removed
};

// The parameters after a field's first value ("attachment", "image/png"), comments skipped.
std::vector<Parameter> Parameters(std::u16string_view value);

// Whether the RFC 2047 encoded words in a parameter's plain value are decoded. A parameter
// holds none (RFC 2047, section 5): its value is read as written, `charset="=?us-ascii?q?x?="`
// included. Only file names are read otherwise, as mail programs write and read them (a whole
// quoted `filename="=?UTF-8?B?...?="`).
enum class EncodedWords { AsWritten, Decoded };

// The value of parameter `base` (lower case) in its best form: numbered RFC 2231 sections, else
// the extended form, else the plain one. Each form that does not decode gives way to the next;
// nothing when none does. The charsets of RFC 2231 values (and of the encoded words of a name)
// are read as MimeWords reads them: UTF-8 and Windows-1252 always, others through the
// converter when there is one; bytes that do not all read make the form give way.
std::optional<std::u16string> ParameterValue(const std::vector<Parameter>& parameters,
                                             std::string_view base,
                                             EncodedWords words = EncodedWords::AsWritten,
                                             CharsetConverter* converter = nullptr);

// The charset parameter of the header's Content-Type field, if it names one (an empty one names
// none).
std::optional<std::u16string> ContentCharset(std::u16string_view header);

}  // namespace MimeHeader
