// SPDX-License-Identifier: MIT
#include "BenchData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <variant>

#include "Utf8Text.h"
#include "Windows1252.h"

namespace BenchData {
namespace {

// The 64 Base64 letters in order, indexed by a 6-bit value; every index below is masked with 63,
// so the terminating null is never read.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A fixed generator: every program sees the same text for the same size.
std::mt19937_64 Generator() {
    return std::mt19937_64(20090815);
}

}  // namespace

namespace {

// Words in lines of up to 72 characters, each ending in CR LF, cut to exactly n characters.
template <std::size_t N>
std::u16string Prose(std::size_t n, const char16_t* const (&words)[N]) {
    std::mt19937_64 random = Generator();
    std::uniform_int_distribution<std::size_t> pick(0, N - 1);
    std::u16string text;
    // The loop can pass n by at most a separator and one word before the final cut, which this
    // margin covers.
    text.reserve(n + 80);
    std::size_t column = 0;
    while (text.size() < n) {
        const std::u16string_view word = words[pick(random)];
        // A word starts a new line when the space and the word would pass column 72. For example,
        // at column 68, "message" gives 68 + 1 + 7 = 76, so CR LF comes first. The first word of a
        // line is never moved.
        if (column > 0 && column + 1 + word.size() > 72) {
            text += u"\r\n";
            column = 0;
        } else if (column > 0) {
            text += u' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    // The cut can fall inside a word or between CR and LF; the result is always exactly n
    // characters.
    text.resize(n);
    return text;
}

}  // namespace

std::u16string MailText(std::size_t n) {
    static const char16_t* const kWords[] = {
        u"the",         u"attachment", u"message", u"sent",      u"with",
        u"regards",     u"and",        u"for",     u"caf\u00E9", u"na\u00EFve",
        u"price",       u"\u20AC20",   u"of",      u"to",        u"\u201Cquoted\u201D",
        u"Stra\u00DFe", u"is",         u"\u2013",  u"reply",     u"a",
        u"Base64",      u"line",       u"please",  u"find",      u"enclosed",
        u"M\u00FCller", u"in",
    };
    // Prose takes N from the array's size, so the picker covers every word.
    return Prose(n, kWords);
}

std::u16string Latin1Text(std::size_t n) {
    static const char16_t* const kWords[] = {
        u"the",         u"attachment", u"message", u"sent",      u"with",
        u"regards",     u"and",        u"for",     u"caf\u00E9", u"na\u00EFve",
        u"price",       u"\u00A320",   u"of",      u"to",        u"\u00ABquoted\u00BB",
        u"Stra\u00DFe", u"is",         u"-",       u"reply",     u"a",
        u"Base64",      u"line",       u"please",  u"find",      u"enclosed",
        u"M\u00FCller", u"in",
    };
    return Prose(n, kWords);
}

std::u16string CjkText(std::size_t n) {
    static const char16_t* const kWords[] = {
        u"\u9644\u4EF6",
        u"\u90AE\u4EF6",
        u"\u53D1\u9001",
        u"\u8C22\u8C22",
        u"\u4EF7\u683C",
        u"\u8BF7\u67E5",
        u"\u6536",
        u"\u7684",
        u"\u6DFB\u4ED8\u30D5\u30A1\u30A4\u30EB",
        u"\u3088\u308D\u3057\u304F",
        u"\u3067\u3059",
        u"Base64",
        u"\u3002",
        u"\u3001",
    };
    return Prose(n, kWords);
}

std::u16string Paste76(std::size_t n) {
    std::mt19937_64 random = Generator();
    // Each line is 76 characters plus CR LF, 78 in all. The count rounds down, so n below 78 gives
    // an empty text, and 1 MB (1048576) gives 13443 lines.
    const std::size_t lines = n / 78;
    std::u16string text;
    text.reserve(lines * 78);
    for (std::size_t line = 0; line < lines; ++line) {
        // 57 random bytes give 76 characters.
        for (int group = 0; group < 19; ++group) {
            // Each draw supplies 24 bits for one group of four characters, taken from high to low;
            // 19 groups make 76 characters.
            const auto bits = static_cast<unsigned>(random() & 0xFFFFFF);
            for (int shift = 18; shift >= 0; shift -= 6)
                text += static_cast<char16_t>(kAlphabet[(bits >> shift) & 63]);
        }
        text += u"\r\n";
    }
    return text;
}

std::u16string Utf8Paste76(std::size_t n) {
    // 57 bytes make a line of 76 characters and its CR LF; mail text is a little over one byte
    // a character in UTF-8.
    const std::string bytes = Utf8Bytes(MailText(n / 78 * 57 * 50 / 51));
    std::u16string text;
    text.reserve((bytes.size() / 57 + 1) * 78);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Packs up to three bytes high byte first, with zeros past the end of the data.
            bits = bits << 8 |
                   (at + k < bytes.size() ? static_cast<unsigned char>(bytes[at + k]) : 0u);
        }
        // Counts the real characters in the last group: one byte left gives 2, two give 3, three
        // or more give 4. The rest of the four become '='.
        const std::size_t chars = std::min<std::size_t>(4, (bytes.size() - at) * 4 / 3 + 1);
        for (std::size_t k = 0; k < 4; ++k) {
            text +=
                k < chars ? static_cast<char16_t>(kAlphabet[(bits >> (18 - 6 * k)) & 63]) : u'=';
        }
        // Ends a line after every 19th group (57 bytes) and after the final group.
        if ((at + 3) % 57 == 0 || at + 3 >= bytes.size()) text += u"\r\n";
    }
    return text;
}

std::string Utf8Bytes(const std::u16string& text) {
    auto bytes = Utf8Text::Write(text);
    // Any result that is not the string alternative is turned into an exception.
    if (!std::holds_alternative<std::string>(bytes)) throw std::runtime_error("no UTF-8 form");
    return std::get<std::string>(std::move(bytes));
}

std::u16string Spaced(std::size_t n) {
    std::mt19937_64 random = Generator();
    std::u16string text(n, u' ');
    for (std::size_t k = 0; k < n; ++k) {
        // Positions 3, 7, 11 and so on keep their space; the others take a letter from the draw's
        // low 6 bits.
        if (k % 4 != 3) text[k] = static_cast<char16_t>(kAlphabet[random() & 63]);
    }
    return text;
}

std::string Bytes(const std::u16string& text) {
    auto bytes = Windows1252::ToBytes(text);
    // An empty optional means some character has no Windows-1252 byte.
    if (!bytes) throw std::invalid_argument("bench text holds a character without a byte");
    return *bytes;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write; true needs both the full write and a successful
    // close.
    return std::fclose(file) == 0 && written;
}

}  // namespace BenchData
