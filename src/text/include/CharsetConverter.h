// SPDX-License-Identifier: MIT
// Bytes in a declared charset read as text. The core reads UTF-8 and Windows-1252 itself; for
// every other charset the front end supplies the system's converter (glibc's iconv on Linux,
// the code pages of Windows), behind this interface.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Charsets.h"

// The text bytes stand for, and how many of them could not be read: each stretch the converter
// could not read shows as U+FFFD.
struct CharsetReading {
    std::u16string text;
    std::size_t badBytes = 0;
};

class CharsetConverter {
  public:
    CharsetConverter();
    virtual ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // What a front end supplies: the system's reading of the bytes, whole, in a charset of the
    // table, with what it cannot read as U+FFFD, counted; nothing when the system has no
    // conversion for the charset at all. A converter keeps no state from one call to the next
    // (a stateful charset starts afresh).
    virtual std::optional<CharsetReading> Convert(const Charsets::Charset& charset,
                                                  std::string_view bytes) = 0;

    // The reading the program shows: UTF-8 and Windows-1252 read here; single- and double-byte
    // charsets through tables of the system's readings of each byte and each pair, asked for
    // once and kept (the system's own loop is several times slower on megabytes, and a table
    // reads a charset without state exactly as it does); the others by Convert. Nothing when
    // the system cannot convert the charset. Linear in the bytes.
    std::optional<CharsetReading> Read(const Charsets::Charset& charset, std::string_view bytes);

  private:
    struct Table;
    const Table* TableFor(const Charsets::Charset& charset);
    std::vector<std::unique_ptr<Table>> tables_;
};

namespace Charsets {

// The bytes read in the charset a label names: UTF-8 and Windows-1252 always, the others
// through the converter when there is one. Nothing for an unknown label or a charset that
// cannot be read here.
std::optional<CharsetReading> Read(std::u16string_view label, std::string_view bytes,
                                   CharsetConverter* converter);
// The same for a charset of the table.
std::optional<CharsetReading> Read(const Charset& charset, std::string_view bytes,
                                   CharsetConverter* converter);

}  // namespace Charsets
