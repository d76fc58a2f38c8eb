// SPDX-License-Identifier: MIT
// The text forms an X11 clipboard owner may offer, and how each one's bytes become text.
// Standard C++ only, so that every form's decoding is tested without a display.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ClipboardFormats {

enum class Coding {
    Utf8,
    Utf16,         // byte order from a byte order mark, little-endian without one
    CompoundText,  // ASCII, Latin-1 and UTF-8 segments
    Latin1,
    Windows1252,
    Utf8OrWindows1252,  // a form that states no character set
    ByType,             // the owner's choice, told by the type of the reply (TEXT)
};

struct Form {
    const char* target;
    Coding coding;
};

// The forms Paste asks for, best first: those that hold any character before the 8-bit ones.
inline constexpr Form kForms[] = {
    {"UTF8_STRING", Coding::Utf8},
    {"text/plain;charset=utf-8", Coding::Utf8},
    {"text/plain;charset=UTF-8", Coding::Utf8},
    {"text/plain;charset=utf-16", Coding::Utf16},
    {"COMPOUND_TEXT", Coding::CompoundText},
    {"STRING", Coding::Latin1},
    {"text/plain;charset=iso-8859-1", Coding::Latin1},
    {"text/plain;charset=ISO-8859-1", Coding::Latin1},
    {"text/plain;charset=windows-1252", Coding::Windows1252},
    {"TEXT", Coding::ByType},
    {"text/plain", Coding::Utf8OrWindows1252},
};

// The coding a reply's type names (for TEXT), or nothing for a type that is not text.
std::optional<Coding> CodingOfType(std::string_view type);

// The text the bytes stand for, line breaks as sent. UTF-8 (alone or within compound text) is
// read as the program reads all UTF-8 (Utf8Text::Read): each ill-formed sequence shows as one
// U+FFFD, and badBytes counts the bytes in them, so that Paste can prefer a form that reads
// cleanly. Nothing when the bytes break the coding's rules in any other way (such a form is not
// guessed at). A byte order mark at the start of UTF-8 or UTF-16 is a signature, not text: it is
// dropped. Paste reads the bytes of every form here.
struct Text {
    std::u16string text;
    std::size_t badBytes = 0;
};
std::optional<Text> Decode(std::string_view bytes, Coding coding);

// The same text in one byte a character, as the box holds most text: each character's
// Windows-1252 byte, and every line break (CR LF, a lone CR, a lone LF) as CR LF, as Paste hands
// text over. Nothing when a character has no such byte (U+FFFD included, so UTF-8 that breaks the
// rules stays with Decode), and for UTF-16 and compound text, which only Decode reads (the text
// overload takes what Decode gives).
//
// The bytes are read twice, first to learn that the text fits and how long it is, so that the
// result is set aside once and never grows. Only then, as the result is written, release(n) is
// told from time to time that the first n bytes will not be read again: a caller holding a long
// text can give their memory back while the result takes its place.
std::optional<std::string> Narrow(std::string_view bytes, Coding coding,
                                  const std::function<void(std::size_t)>& release = {});
std::optional<std::string> Narrow(std::u16string_view text);

}  // namespace ClipboardFormats
