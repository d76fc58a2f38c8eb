// SPDX-License-Identifier: MIT
// Deterministic inputs shared by the benchmarks, so that every program (and GNU base64) works on
// the same characters and bytes.
#pragma once

#include <cstddef>
#include <string>

namespace BenchData {

inline constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Mail-like prose of exactly n characters: words in lines of up to 72 characters ending in
// CR LF, mostly ASCII with an accented letter or a typographic sign (all in Windows-1252) now
// and then.
std::u16string MailText(std::size_t n);

// The same without the typographic signs: every character is its own Windows-1252 byte
// (ASCII and Latin-1 letters only).
std::u16string Latin1Text(std::size_t n);

// The same prose in Chinese and Japanese words: nearly every character three bytes in UTF-8,
// none in Windows-1252.
std::u16string CjkText(std::size_t n);

// A pasted Base64 attachment of about n characters (whole lines only): random bytes encoded
// in lines of 76 characters, each ending in CR LF.
std::u16string Paste76(std::size_t n);

// A pasted Base64 attachment of about n characters in the same lines: the UTF-8 bytes of mail
// text (MailText), so that it reads as UTF-8 throughout.
std::u16string Utf8Paste76(std::size_t n);

// The UTF-8 bytes of a text without unpaired surrogates.
std::string Utf8Bytes(const std::u16string& text);

// n characters of Base64 letters with a space every fourth character.
std::u16string Spaced(std::size_t n);

// The Windows-1252 bytes of a text every character of which has one.
std::string Bytes(const std::u16string& text);

// Writes bytes to path; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace BenchData
