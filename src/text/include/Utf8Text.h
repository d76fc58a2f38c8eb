// SPDX-License-Identifier: MIT
// Text as UTF-8 bytes and back: every character written, every byte read. The UTF-8 box, the
// clipboard and file names all go through here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Utf8Text {

// The second byte a lead byte allows (the others are always 0x80 to 0xBF), and how many bytes
// its sequence has; 0 for a byte that starts none. Encoded surrogates, overlong forms and code
// points past U+10FFFF are ruled out by these ranges: every reader of UTF-8 in the program goes
// by them, so that what is well-formed to one is well-formed to all.
struct Lead {
    unsigned char length, low, high;
};
constexpr Lead LeadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Where a text has a surrogate with no partner, so no UTF-8 form.
struct Unpaired {
    std::size_t position;
};

// What bytes read as UTF-8 show: each ill-formed sequence as one U+FFFD, cut as Unicode's
// "maximal subpart" practice cuts it (so a truncated character is one U+FFFD, a stray byte one
// each). The program's one reading of UTF-8: decoded results, the clipboard's text and file
// names all show the same bytes the same way; well-formed bytes are those with no badBytes.
struct Reading {
    std::u16string text;
    std::size_t badBytes = 0;  // bytes inside the ill-formed sequences
};
// A byte order mark at the start of a text is a signature, not text: it is not shown. In a name
// (a file's), every byte is the name's.
enum class Mark { Dropped, Kept };
Reading Read(std::string_view bytes, Mark mark = Mark::Dropped);
// The same for bytes held as Windows-1252 characters, one per byte, as the codec gives them.
Reading ReadWindows1252(std::u16string_view characters);

// The UTF-8 of a text, or the position of its first unpaired surrogate, which has none.
std::variant<std::string, std::size_t> Write(std::u16string_view text);

// The length of a text's UTF-8, or the position of its first unpaired surrogate, as Write
// gives it, without writing it.
std::variant<std::size_t, Unpaired> Measure(std::u16string_view text);

// A text's UTF-8 a piece at a time, for encoding a large text without holding its UTF-8 whole.
// The text must outlive the writer and have no unpaired surrogate (Measure tells).
class Writer {
  public:
    explicit Writer(std::u16string_view text) : text_(text) {}
    // Writes the next n bytes to out (fewer once the text is over); returns how many. A
    // character cut at the end of a piece goes on at the start of the next.
    std::size_t Next(char* out, std::size_t n);

  private:
    std::u16string_view text_;
    std::size_t at_ = 0;
    char cut_[4] = {};  // what is left of a character cut at a piece's end
    unsigned cutAt_ = 0, cutEnd_ = 0;
};

// The same for a text held in one byte a character, each its Windows-1252 byte (which every
// character has in UTF-8): the length of its UTF-8, and its UTF-8 a piece at a time.
std::size_t MeasureWindows1252(std::string_view bytes);
class Windows1252Writer {
  public:
    explicit Windows1252Writer(std::string_view bytes) : bytes_(bytes) {}
    // As Writer::Next.
    std::size_t Next(char* out, std::size_t n);

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    char cut_[3] = {};
    unsigned cutAt_ = 0, cutEnd_ = 0;
};

// What Read shows of UTF-8 bytes, in one byte a character (each character's Windows-1252 byte),
// when every character it shows has such a byte: well-formed UTF-8 whose characters are all in
// the code page (mostly ASCII text). Nothing otherwise, Read having the reading then.
std::optional<std::string> ReadToWindows1252(std::string_view utf8);

}  // namespace Utf8Text
