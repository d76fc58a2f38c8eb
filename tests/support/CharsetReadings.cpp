// SPDX-License-Identifier: MIT
#include "CharsetReadings.h"

#include <sstream>

#include "MailParts.h"
#include "TestText.h"

namespace {

// \r, \n, \t and \\ as the characters they stand for.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // A backslash as the last character is kept as is; any other escaped character stands for
        // itself, so "\\\\" gives one backslash, and "a\\tb" gives a, tab, b.
        if (text[k] != '\\' || k + 1 == text.size()) {
            out += text[k];
            continue;
        }
        const char c = text[++k];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

}  // namespace

// Blank lines and lines starting with '#' are skipped. When a line has no tab, find gives npos and
// npos + 1 wraps to 0, so both fields become the whole line.
std::vector<HeaderLinesCase> LoadHeaderLines(const std::string& file) {
    std::vector<HeaderLinesCase> cases;
    std::istringstream lines(ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/" + file));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        cases.push_back(
            {U16(Unescaped(line.substr(0, tab))), U16(Unescaped(line.substr(tab + 1)))});
    }
    return cases;
}

// Digits are read in pairs and an odd last digit is dropped: "41F" gives the single byte 0x41.
std::string HexBytes(const std::string& hex) {
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    return bytes;
}

std::vector<CharsetReadingCase> LoadCharsetReadings() {
    std::vector<CharsetReadingCase> cases;
    std::istringstream file(ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/charsets/readings.tsv"));
    std::string line;
    // Each line holds the label, a tab, the bytes as hex, a tab, then the UTF-16 code units as hex
    // separated by spaces, such as "00e9 20ac" for two units.
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        CharsetReadingCase c;
        std::string hex, units;
        std::getline(fields, c.label, '\t');
        std::getline(fields, hex, '\t');
        std::getline(fields, units);
        c.bytes = HexBytes(hex);
        std::istringstream unitList(units);
        std::string unit;
        while (unitList >> unit) c.text += static_cast<char16_t>(std::stoi(unit, nullptr, 16));
        cases.push_back(std::move(c));
    }
    return cases;
}
