// SPDX-License-Identifier: MIT
// tests/data/charsets/readings.tsv: for each charset a short text, its bytes and the text they
// read as, made with Python's codecs (make_readings.py there).
#pragma once

#include <string>
#include <vector>

struct CharsetReadingCase {
    std::string label;    // the charset as mail names it
    std::string bytes;    // the text in that charset
    std::u16string text;  // what the bytes read as
};

// Every case of the file; empty when it cannot be read.
std::vector<CharsetReadingCase> LoadCharsetReadings();

// tests/data/mail/<file>: pasted header lines and the text they show, made with Python's email
// package (make_header_lines.py there).
struct HeaderLinesCase {
    std::u16string pasted;
    std::u16string shown;
};
std::vector<HeaderLinesCase> LoadHeaderLines(const std::string& file);

// Bytes written as hex digits, two a byte.
std::string HexBytes(const std::string& hex);
