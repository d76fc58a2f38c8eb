// SPDX-License-Identifier: MIT
// The tests every system's charset converter passes, included by the test of each: it defines
// SystemConverter() and says which charsets of the fixtures its system has no conversion for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "CharsetConverter.h"
#include "CharsetReadings.h"
#include "Charsets.h"
#include "HeaderLines.h"
#include "MimeFileName.h"
#include "TestText.h"

CharsetConverter& SystemConverter();
// Charsets (by their label in the fixtures) the system does not convert.
std::set<std::string> NotConvertedHere();
// Why this machine cannot convert a charset its system converts elsewhere (a code page Wine
// lacks); empty when it can.
std::string WhyNotOnThisMachine(const Charsets::Charset& charset);

namespace system_converter_tests {

inline std::optional<CharsetReading> ReadAs(const std::string& label, const std::string& bytes) {
    const Charsets::Charset* charset = Charsets::Find(std::string_view(label));
    if (!charset) {
        ADD_FAILURE() << "no charset " << label;
        return std::nullopt;
    }
    return SystemConverter().Read(*charset, bytes);
}

class EveryCharset : public ::testing::TestWithParam<CharsetReadingCase> {};

// Every fixture reads as its text, with nothing left unread; read whole by the system too.
TEST_P(EveryCharset, ReadsItsText) {
    const CharsetReadingCase& c = GetParam();
    const Charsets::Charset* charset = Charsets::Find(std::string_view(c.label));
    ASSERT_TRUE(charset) << c.label;
    const std::optional<CharsetReading> reading = SystemConverter().Read(*charset, c.bytes);
    if (NotConvertedHere().count(c.label)) {
        EXPECT_FALSE(reading) << c.label << " is said not to convert here";
        return;
    }
    const std::string whyNot = WhyNotOnThisMachine(*charset);
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    ASSERT_TRUE(reading) << c.label;
    EXPECT_EQ(U8(reading->text), U8(c.text));
    EXPECT_EQ(reading->badBytes, 0u);
    const std::optional<CharsetReading> whole = SystemConverter().Convert(*charset, c.bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(U8(whole->text), U8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryCharset, ::testing::ValuesIn(LoadCharsetReadings()),
                         [](const ::testing::TestParamInfo<CharsetReadingCase>& info) {
                             std::string name = info.param.label;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Bad input of every kind: the rest of the text as it is, what cannot be read as U+FFFD and
// counted, never a crash.
TEST(SystemConverter, BadBytesShowAsReplacementsAndTheRestAsItIs) {
    const struct {
        const char* what;
        std::string label;
        std::string bytes;
        std::u16string text;
        std::size_t badBytes;
    } cases[] = {
        {"UTF-16 without a byte order mark", "utf-16", std::string("H\0i\0", 4), u"Hi", 0},
        {"UTF-16 with an odd byte", "utf-16le", std::string("H\0i\0!", 5), u"Hi\uFFFD", 1},
        {"UTF-16 with a lone surrogate", "utf-16le", std::string("H\0\0\xD8i\0", 6), u"H\uFFFDi",
         2},
        {"UTF-7 as written", "utf-7", "Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!", 0},
        {"Shift_JIS, a first byte with no second", "shift_jis", "A\x81", u"A\uFFFD", 1},
        {"Shift_JIS, a pair that is none", "shift_jis",
         "A\x81\x20"
         "B",
         u"A\uFFFD B", 1},
        {"EUC-KR, a byte that is no character", "euc-kr",
         "\xB0\xA1\xFF"
         "a",
         u"\uAC00\uFFFDa", 1},
        {"KOI8-R reads every byte", "koi8-r", "\xC1\xC2\xD7\xFF", u"\u0430\u0431\u0432\u042A", 0},
    };
    for (const auto& c : cases) {
        const std::optional<CharsetReading> reading = ReadAs(c.label, c.bytes);
        ASSERT_TRUE(reading) << c.what;
        EXPECT_EQ(U8(reading->text), U8(c.text)) << c.what;
        EXPECT_EQ(reading->badBytes, c.badBytes) << c.what;
    }
}

// A stateful charset cut in the middle of a character or an escape sequence: what came before
// shows, the cut-off bytes as U+FFFD, counted.
TEST(SystemConverter, AStatefulCharsetCutMidSequence) {
    const std::string whyNot =
        WhyNotOnThisMachine(*Charsets::Find(std::string_view("iso-2022-jp")));
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    // "日本" in ISO-2022-JP: ESC $ B, two bytes each, ESC ( B.
    const std::string whole = "A\x1B$BF|K\\\x1B(B";
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        const std::optional<CharsetReading> reading = ReadAs("iso-2022-jp", whole.substr(0, cut));
        ASSERT_TRUE(reading) << cut;
        EXPECT_EQ(reading->text.substr(0, 1), u"A") << cut;
        const bool midCharacter = cut == 2 || cut == 3 || cut == 5 || cut == 7 || cut >= 9;
        if (midCharacter) {
            EXPECT_GT(reading->badBytes, 0u) << cut;
            EXPECT_EQ(reading->text.back(), u'\uFFFD') << cut;
        }
        EXPECT_EQ(reading->text.find(u'\u65E5') != std::u16string::npos, cut >= 6) << cut;
    }
}

// UTF-7, whose Base64 runs are a state of their own, cut anywhere: what came before shows.
TEST(SystemConverter, UtfSevenCutAnywhere) {
    const std::string whole = "A+ZeVnLIqe-B";  // "A日本語B"
    for (std::size_t cut = 1; cut <= whole.size(); ++cut) {
        const std::optional<CharsetReading> reading = ReadAs("utf-7", whole.substr(0, cut));
        ASSERT_TRUE(reading) << cut;
        EXPECT_EQ(reading->text.substr(0, 1), u"A") << cut;
    }
    EXPECT_EQ(U8(ReadAs("utf-7", whole)->text), "A\u65E5\u672C\u8A9EB");
}

class HeaderLinesInEveryCharset : public ::testing::TestWithParam<HeaderLinesCase> {};

// Header lines whose words are in charsets the system reads, as Python's email shows them.
TEST_P(HeaderLinesInEveryCharset, ShowAsPythonsEmailShowsThem) {
    const HeaderLinesCase& c = GetParam();
    const std::size_t open = c.pasted.find(u"=?") + 2;
    const Charsets::Charset* charset =
        Charsets::Find(c.pasted.substr(open, c.pasted.find(u'?', open) - open));
    ASSERT_TRUE(charset) << U8(c.pasted);
    const std::string whyNot = WhyNotOnThisMachine(*charset);
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    EXPECT_TRUE(HeaderLines::HoldsEncodedWords(c.pasted));
    const HeaderLines::Decoded decoded = HeaderLines::Decode(c.pasted, &SystemConverter());
    EXPECT_EQ(U8(decoded.text), U8(c.shown));
    EXPECT_EQ(decoded.badBytes, 0u);
    EXPECT_TRUE(decoded.unreadCharsets.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeaderLinesInEveryCharset,
                         ::testing::ValuesIn(LoadHeaderLines("header_lines_charsets.tsv")),
                         [](const ::testing::TestParamInfo<HeaderLinesCase>& info) {
                             // The word's charset, and the case's place among those of one charset.
                             const std::u16string& pasted = info.param.pasted;
                             const std::size_t open = pasted.find(u"=?") + 2;
                             std::string name =
                                 U8(pasted.substr(open, pasted.find(u'?', open) - open));
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name + "_" + std::to_string(info.index);
                         });

// The file name of a part in a charset only the system reads, in both forms mail programs write.
TEST(SystemConverter, FileNamesInOtherCharsets) {
    const struct {
        std::u16string header;
        std::string name;
    } cases[] = {
        {u"Content-Disposition: attachment; filename*=koi8-r''%F0%D2%C9%D7%C5%D4.txt",
         "\u041F\u0440\u0438\u0432\u0435\u0442.txt"},
        {u"Content-Type: text/plain; name=\"=?shift_jis?B?k/qWe4zqLnR4dA==?=\"",
         "\u65E5\u672C\u8A9E.txt"},
        {u"Content-Disposition: attachment; filename*=windows-1251''%CF.txt; filename=\"p.txt\"",
         "\u041F.txt"},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> name =
            MimeFileName::FromHeader(c.header, &SystemConverter());
        EXPECT_EQ(name ? U8(*name) : "<none>", c.name) << U8(c.header);
        // Without the converter, only what the program reads itself.
        EXPECT_NE(MimeFileName::FromHeader(c.header), name) << U8(c.header);
    }
}

}  // namespace system_converter_tests
