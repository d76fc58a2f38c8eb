// SPDX-License-Identifier: MIT
// Helpers for writing and printing UTF-16 text in tests.
#pragma once

#include <ostream>
#include <string>

// UTF-8 literal to UTF-16 (test data is written in UTF-8 for readability).
std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& utf16);

// Byte string 0..255 as one character per byte, Latin-1 style, for building inputs.
std::u16string Latin1(const std::string& bytes);
