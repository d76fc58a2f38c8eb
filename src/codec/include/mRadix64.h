// SPDX-License-Identifier: MIT
// Base64 (standard alphabet, "=" padding) over text whose characters are Windows-1252 bytes.
//
// The encoder is strict: every character must have a byte. The decoder is lenient, for text
// pasted out of mail: it skips whatever is not in the alphabet and never fails.
//
// The codec keeps no state of its own: its tables are constants, so conversions may run on
// several threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mRadix64 {

// Which inner loops EncodeText and DecodeText use: by default the fastest the processor has
// (vector loops where it supports them, looked up once), or the portable ones only. Results are
// the same either way; tests and benchmarks set this to compare the two. A conversion keeps the
// loops it started with.
enum class Kernels { Fastest, Portable };
void SetKernels(Kernels kernels);
// Whether the vector loops run now (Fastest chosen and the processor has them).
bool VectorKernelsInUse();

// Thrown by EncodeText for a character that has no Windows-1252 byte.
class EncodeError : public std::runtime_error {
  public:
    EncodeError(std::size_t position, char32_t character);
    // 0-based index of the offending code unit in the text (the first of a surrogate pair).
    std::size_t Position() const { return position_; }
    // The character: a whole code point for a surrogate pair, else the code unit itself
    // (an unpaired surrogate reports its own value).
    char32_t Character() const { return character_; }

  private:
    std::size_t position_;
    char32_t character_;
};

// An encoding as ASCII bytes, in the two forms the program keeps and shows, made in one pass
// over the input.
struct Encoding {
    // 4 * ceil(n / 3) characters, no line breaks: what Save writes.
    std::string plain;
    // The same again in lines of the length asked for, each followed by LF (the last line, of 1
    // to that many characters, too): the form a text box holds; for a length of 0, on one line
    // with no break. Empty unless asked for.
    std::string lines;
};

// The encoding of a text's Windows-1252 bytes, and, when withLines is set, the same in lines of
// lineLength characters. lineLength is a multiple of 4 (else std::invalid_argument), so that no
// group is cut; an empty input has no lines at all. Throws EncodeError, naming the first
// character without a byte; the text is unchanged.
Encoding EncodeTextToAscii(const std::u16string& text, std::size_t lineLength, bool withLines);
// The same for bytes as they are (text in one byte a character, a file, UTF-8 made some other
// way). Never fails.
Encoding EncodeBytesToAscii(std::string_view bytes, std::size_t lineLength, bool withLines);

// The same for bytes made as they are encoded (a text's UTF-8, say), so that they are never held
// whole: next(out, count) writes the next count bytes, in order, length in all.
using ByteSource = std::function<void(unsigned char* out, std::size_t count)>;
Encoding EncodeByteStream(std::size_t length, const ByteSource& next, std::size_t lineLength,
                          bool withLines);

// The plain encodings as UTF-16 text, for callers that hold text so: the characters of
// EncodeTextToAscii and EncodeBytesToAscii.
std::u16string EncodeText(const std::u16string& text);
std::u16string EncodeBytes(std::string_view bytes);

// The two alphabets of RFC 4648: the standard one ("+" and "/" for values 62 and 63) and the
// URL-safe one of its section 5 ("-" and "_"), which web tokens use, mostly without padding.
enum class Alphabet { Standard, UrlSafe };

// The bytes of a lenient Base64 text, from UTF-16 text or text in one byte a character (where
// only ASCII bytes can be alphabet characters). Never fails:
// - characters outside the alphabet (or without a byte at all) are skipped;
// - "=" counts as the value 64 wherever it stands; a group ending in "=" gives two bytes, one
//   ending in "==" gives one, and the next group follows with no hole;
// - a last group of two or three characters gives the one or two bytes it carries, as if it
//   were padded (when at least two of them are alphabet characters, not "="); a single
//   character left over carries no whole byte and gives nothing.
std::string DecodeToBytes(std::u16string_view text);
std::string DecodeToBytes(std::string_view text);
// The same as Windows-1252 characters, one a byte.
std::u16string DecodeText(const std::u16string& text);
// DecodeText in the URL-safe alphabet ("+" and "/" are skipped there like any other character).
std::u16string DecodeUrlSafe(const std::u16string& text);

// What a decoding skips of a text: the characters outside the alphabet other than white space
// (space, tab, line breaks, form feed, vertical tab), "=" counting as inside. One pass, in
// vector code where the processor has it: it is meant to run beside every decoding.
struct Skipped {
    std::size_t count = 0;     // characters skipped that are not white space
    std::size_t nonSpace = 0;  // characters that are not white space
    // The first of them: its index, and its line and column counted from 1 as a message shows
    // them (Utf16::LineAndColumn); npos and 0, 0 when none was skipped.
    std::size_t first = std::u16string::npos;
    std::size_t line = 0, column = 0;
    // More than a tenth of the text (white space aside) is not Base64.
    bool MostlyNotBase64() const { return count * 10 > nonSpace; }
};
Skipped CountSkipped(std::u16string_view text, Alphabet alphabet = Alphabet::Standard);

}  // namespace mRadix64
