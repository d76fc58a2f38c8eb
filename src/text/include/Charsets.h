// SPDX-License-Identifier: MIT
// The character sets mail declares, by the names senders write: each name or alias leads to one
// charset, with the names the systems' converters know it by.
#pragma once

#include <span>
#include <string_view>

namespace Charsets {

// How the program reads a charset's bytes.
enum class Kind {
    Utf8,         // here, as the UTF-8 box reads text
    Windows1252,  // here, by the program's own table
    SingleByte,   // a byte a character: the system's reading of each byte, kept in a table
    DoubleByte,   // one or two bytes a character and no state: of each byte and each pair
    Whole,        // with state or longer sequences: the system reads the bytes whole
};

// The Unicode forms with code units wider than a byte, which Windows' code-page converter does
// not read (a front end reads those itself, see UnicodeForms.h).
enum class Form { None, Utf16, Utf16LE, Utf16BE, Utf32, Utf32LE, Utf32BE };

struct Charset {
    const char* name;       // as the IANA registry prefers it in mail: "KOI8-R", "Shift_JIS"
    const char* iconvName;  // glibc's iconv name
    unsigned codePage;      // the Windows code page; 0 where Windows has no conversion
    Kind kind;
    Form form = Form::None;
    // The labels that name it, as Find compares them: lower case without separators, one space
    // between two.
    const char* keys = "";
};

// Bytes in a code unit of the charset: what a converter steps over after bytes it cannot read.
unsigned UnitSize(const Charset& charset);

// The charset a label names: the IANA names and aliases and the usual others, in any case, with
// "-", "_", ".", ":" and spaces ignored ("UTF8", "utf_8", "ISO8859-1" and "iso_8859-1:1987" all
// name theirs), and a leading "x-" passed over when the rest is known ("x-sjis"). Spaces and
// quotes around the label do not count. The labels senders give Windows-1252 text (ISO-8859-1,
// US-ASCII, Latin-1) lead to Windows-1252, as browsers read them: the two agree wherever those
// are printable. GB2312 and EUC-KR read as their Windows supersets (GBK, Windows-949), which
// senders use under those names. Nothing for a label no charset here has.
const Charset* Find(std::u16string_view label);
const Charset* Find(std::string_view label);

// Every charset, for the tests.
std::span<const Charset> All();

}  // namespace Charsets
