// SPDX-License-Identifier: MIT
// A plain, literal transcription of the codec's rules, one character at a time, kept beside the
// tests to check the real (faster) routines against. Slow on purpose: no tables shared with the
// code under test, no tricks.
#pragma once

#include <optional>
#include <string>

namespace Reference {

// Windows-1252 byte of a character, or nothing.
std::optional<unsigned char> ByteOf(char16_t c);
char16_t CharOf(unsigned char b);

// Nothing when a character has no byte.
std::optional<std::u16string> Encode(const std::u16string& text);
// Characters without a byte are skipped like any other non-alphabet character.
std::u16string Decode(const std::u16string& text);

// StripStr and friends, as naive loops that cut the text after each find.
std::u16string StripStr(std::u16string text, char16_t find, const std::u16string& replacement);
std::u16string StripLeading(std::u16string text, char16_t ch);
std::u16string StripTrailing(std::u16string text, char16_t ch);

}  // namespace Reference
