// SPDX-License-Identifier: MIT
// The Linux program's charset converter, glibc's iconv: every charset of the fixtures, bad
// input, and the tables the program reads single- and double-byte charsets through, against
// iconv reading the same bytes whole.
#include <gtest/gtest.h>

#include <random>

#include "IconvConverter.h"
#include "SystemConverterTests.h"
#include "UnicodeForms.h"

CharsetConverter& SystemConverter() {
    static IconvConverter converter;
    return converter;
}

std::set<std::string> NotConvertedHere() {
    return {"HZ-GB-2312"};  // glibc has no HZ
}

std::string WhyNotOnThisMachine(const Charsets::Charset&) {
    return {};
}

namespace {

std::string RandomBytes(std::mt19937& random, std::size_t n) {
    std::string bytes(n, '\0');
    // Half ASCII, half any byte: runs of both, and first bytes followed by all kinds of second.
    for (char& b : bytes) b = static_cast<char>(random() % 2 ? random() % 0x80 : random() % 256);
    return bytes;
}

// The tables give exactly what iconv gives reading the bytes whole, bad bytes and all. (Not so
// for Windows-1255 and Windows-1258, whose iconv converters hold a letter back to join it with
// the marks that follow: there the table reads each byte as Windows does.)
TEST(IconvConverter, TablesReadAsIconvReadsWhole) {
    IconvConverter converter;
    std::mt19937 random(20866);
    for (const char* label : {"koi8-r", "windows-1251", "iso-8859-7", "windows-1256", "tis-620",
                              "ibm866", "shift_jis", "gbk", "euc-kr", "big5"}) {
        const Charsets::Charset* charset = Charsets::Find(std::string_view(label));
        ASSERT_TRUE(charset) << label;
        for (std::size_t length : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 100u, 1000u, 5000u}) {
            const std::string bytes = RandomBytes(random, length);
            const std::optional<CharsetReading> read = converter.Read(*charset, bytes);
            const std::optional<CharsetReading> whole = converter.Convert(*charset, bytes);
            ASSERT_TRUE(read && whole) << label;
            ASSERT_EQ(read->text, whole->text) << label << " " << length;
            ASSERT_EQ(read->badBytes, whole->badBytes) << label << " " << length;
        }
    }
}

// The program's own reading of UTF-16 and UTF-32, which the Windows program uses, is iconv's.
TEST(IconvConverter, UnicodeFormsReadAsIconvReads) {
    IconvConverter converter;
    std::mt19937 random(1200);
    for (const char* label : {"utf-16", "utf-16le", "utf-16be", "utf-32", "utf-32le", "utf-32be"}) {
        const Charsets::Charset* charset = Charsets::Find(std::string_view(label));
        ASSERT_TRUE(charset) << label;
        for (int round = 0; round < 300; ++round) {
            // Bytes that make surrogates, marks and values past U+10FFFF often.
            std::string bytes(random() % 24, '\0');
            for (char& b : bytes) {
                const char likely[] = {'\0', '\x10', '\x11', 'A', '\xD8', '\xDC', '\xFE', '\xFF'};
                b = random() % 3 ? likely[random() % sizeof likely] : static_cast<char>(random());
            }
            const CharsetReading ours = UnicodeForms::Read(charset->form, bytes);
            const std::optional<CharsetReading> iconv = converter.Convert(*charset, bytes);
            ASSERT_TRUE(iconv);
            ASSERT_EQ(U8(ours.text), U8(iconv->text)) << label << " round " << round;
            ASSERT_EQ(ours.badBytes, iconv->badBytes) << label << " round " << round;
        }
    }
}

// A charset iconv does not know converts nothing; one that gives several characters a byte
// grows the output as iconv asks (E2BIG), and a table cannot hold it.
TEST(IconvConverter, UnknownCharsetsAndOutputLongerThanTheInput) {
    IconvConverter converter;
    const Charsets::Charset unknown{"none", "NO-SUCH-CHARSET", 0, Charsets::Kind::SingleByte};
    EXPECT_FALSE(converter.Convert(unknown, "abc"));
    EXPECT_FALSE(converter.Read(unknown, "abc"));
    // TSCII, a Tamil charset: byte 0x82 is four characters.
    for (const auto kind : {Charsets::Kind::Whole, Charsets::Kind::SingleByte}) {
        const Charsets::Charset tscii{"TSCII", "TSCII", 0, kind};
        const std::optional<CharsetReading> reading =
            converter.Read(tscii, "a" + std::string(1000, '\x82') + "z");
        ASSERT_TRUE(reading);
        ASSERT_EQ(reading->text.size(), 4002u);
        EXPECT_EQ(reading->text.substr(0, 5), u"a\u0BB8\u0BCD\u0BB0\u0BC0");
        EXPECT_EQ(reading->text.back(), u'z');
        EXPECT_EQ(reading->badBytes, 0u);
    }
}

}  // namespace
