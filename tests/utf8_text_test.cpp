// SPDX-License-Identifier: MIT
// Text as UTF-8 and back: every ill-formed kind of sequence shows as Python's
// bytes.decode("utf-8", "replace") shows it, and nothing else is lost.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "TestText.h"
#include "Utf8Text.h"
#include "Windows1252.h"

namespace {

TEST(Utf8Text, ReadsIllFormedSequencesAsTheirMaximalSubparts) {
    // Expected texts and counts made once with Python 3.11's codec.
    const struct {
        const char* what;
        std::string bytes;
        std::u16string shown;
        std::size_t badBytes;
    } cases[] = {
        {"truncated at the end", "ab\xC3", u"ab\uFFFD", 1},
        {"a truncated three-byte sequence is one replacement", "x\xE2\x82", u"x\uFFFD", 2},
        {"a truncated four-byte sequence before ASCII",
         "\xF0\x9F\x98"
         "A",
         u"\uFFFDA", 3},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", 2},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", 3},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        {"F5 is no lead", "\xF5\x80", u"\uFFFD\uFFFD", 2},
        {"stray continuation bytes",
         "a\x80\xBF"
         "b",
         u"a\uFFFD\uFFFDb", 2},
        {"FF and FE", "\xFF\xFE", u"\uFFFD\uFFFD", 2},
        {"W3C's example",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd", 9},
        {"a byte order mark first is not shown", "\xEF\xBB\xBFhi", u"hi", 0},
        {"one later is", "hi\xEF\xBB\xBF", u"hi\uFEFF", 0},
        {"every script",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xCE\xBA\xE1\xBD\xB9\xCF\x83\xCE\xBC\xCE\xB5 "
         "\xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80",
         u"Gr\u00FC\u00DFe \u03BA\u1F79\u03C3\u03BC\u03B5 \u4E16\u754C \U0001F600", 0},
        {"NUL and line breaks", std::string("\0\r\n", 3), std::u16string(u"\0\r\n", 3), 0},
    };
    for (const auto& c : cases) {
        const Utf8Text::Reading read = Utf8Text::Read(c.bytes);
        EXPECT_EQ(U8(read.text), U8(c.shown)) << c.what;
        EXPECT_EQ(read.badBytes, c.badBytes) << c.what;
        // The codec's form of the same bytes, one Windows-1252 character each, reads the same.
        const Utf8Text::Reading fromChars =
            Utf8Text::ReadWindows1252(Windows1252::FromBytes(c.bytes));
        EXPECT_EQ(fromChars.text, read.text) << c.what;
        EXPECT_EQ(fromChars.badBytes, read.badBytes) << c.what;
        // ASCII is read several bytes at a time: the same sequence at every place in such a
        // step, with ASCII after it. (A mark after ASCII is text, not a signature.)
        if (c.bytes.rfind("\xEF\xBB\xBF", 0) == 0) continue;
        for (std::size_t before = 1; before <= 9; ++before) {
            const std::string ascii(before, 'a');
            const Utf8Text::Reading within = Utf8Text::Read(ascii + c.bytes + ascii);
            const std::u16string around(before, u'a');
            EXPECT_EQ(U8(within.text), U8(around + c.shown + around)) << c.what << before;
            EXPECT_EQ(within.badBytes, c.badBytes) << c.what << before;
        }
    }
}

// In a name every byte is the name's: a byte order mark at the start shows, as it does later.
TEST(Utf8Text, AMarkIsKeptWhereAskedFor) {
    const Utf8Text::Reading read = Utf8Text::Read("\xEF\xBB\xBFhi\xE2\x82", Utf8Text::Mark::Kept);
    EXPECT_EQ(U8(read.text), U8(u"\uFEFFhi\uFFFD"));
    EXPECT_EQ(read.badBytes, 2u);
}

TEST(Utf8Text, WritesEveryCharacterAndStopsOnlyAtAnUnpairedSurrogate) {
    // The first and last code point of each UTF-8 length, round the surrogates, and the last.
    const std::u16string text(
        u"\u0000\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF", 12);
    const auto written = Utf8Text::Write(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(written));
    EXPECT_EQ(std::get<std::string>(written),
              std::string("\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
                          "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                          26));
    const auto read = Utf8Text::Read(std::get<std::string>(written));
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(read.badBytes, 0u);

    const struct {
        std::u16string text;
        std::size_t unpaired;
    } broken[] = {
        {u"ab" + std::u16string(1, char16_t{0xD800}), 2},
        {std::u16string{u'x', char16_t{0xDC00}, char16_t{0xD800}}, 1},
        {u"\U0001F600" + std::u16string{char16_t{0xD83D}, u'!'}, 2},
    };
    for (const auto& b : broken) {
        const auto result = Utf8Text::Write(b.text);
        ASSERT_TRUE(std::holds_alternative<std::size_t>(result));
        EXPECT_EQ(std::get<std::size_t>(result), b.unpaired);
    }
}

TEST(Utf8Text, AsciiRunsOfEveryLengthBesideOtherCharactersWriteExactly) {
    // ASCII is copied and counted several characters at a time (8 and 64): a character of any
    // other kind, or an unpaired surrogate, at every position within such a step.
    for (std::size_t run = 0; run < 70; ++run) {
        const std::u16string ascii(run, u'a');
        const std::u16string text = ascii + u"é" + ascii + u"😀" + ascii + u"€";
        const auto written = Utf8Text::Write(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(written)) << run;
        EXPECT_EQ(std::get<std::string>(written).size(), 3 * run + 2 + 4 + 3) << run;
        EXPECT_EQ(Utf8Text::Read(std::get<std::string>(written)).text, text) << run;

        const std::u16string broken = ascii + std::u16string(1, char16_t{0xDBFF}) + u"abcd";
        const auto stopped = Utf8Text::Write(broken);
        ASSERT_TRUE(std::holds_alternative<std::size_t>(stopped)) << run;
        EXPECT_EQ(std::get<std::size_t>(stopped), run);
        const auto measured = Utf8Text::Measure(broken + u"\U0001F600");
        ASSERT_TRUE(std::holds_alternative<Utf8Text::Unpaired>(measured)) << run;
        EXPECT_EQ(std::get<Utf8Text::Unpaired>(measured).position, run);
    }
}

TEST(Utf8Text, WrittenInPiecesOfAnySizeTheBytesAreTheSame) {
    // Characters of one to four bytes, so that pieces end inside each kind, beside ASCII runs.
    std::u16string text;
    for (int k = 0; k < 40; ++k) text += u"ab\u00e9cdefghij\u20ac\U0001F600klmnopqrstuvw\u0416";
    const std::string whole = std::get<std::string>(Utf8Text::Write(text));
    EXPECT_EQ(std::get<std::size_t>(Utf8Text::Measure(text)), whole.size());
    for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 3072u}) {
        Utf8Text::Writer writer(text);
        std::string pieces;
        std::string buffer(piece, '\0');
        for (std::size_t got; (got = writer.Next(buffer.data(), piece)) > 0;) {
            pieces.append(buffer, 0, got);
        }
        EXPECT_EQ(pieces, whole) << piece;
    }
}

// UTF-8 read straight into one byte a character gives the characters Read shows, whenever all
// of them have a byte; otherwise nothing (Read's UTF-16 is the reading then).
TEST(Utf8Text, ReadToWindows1252IsReadWhereEveryCharacterHasAByte) {
    const std::string cases[] = {
        "",
        "plain ASCII that runs past a word or two\r\n",
        "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94 \xC5\xB8 \xC2\x81 \xC3\xBF",  // all in the page
        "\xEF\xBB\xBF"
        "ABC",               // a byte order mark, not shown
        "AB\xEF\xBB\xBF",    // one past the start: a character with no byte
        "\xC2\x80",          // U+0080: none
        "\xE6\x97\xA5",      // CJK: none
        "\xF0\x9F\x98\x80",  // beyond U+FFFF: none
        "\xC1\x81",          // an overlong "A": ill-formed
        "\xE0\x81\x81",      // another
        "\xC3",              // cut short
        "abcdefgh\xC3\xA9"
        "abcdefgh\xFF",  // a stray byte after a word
        "\xED\xA0\x80",  // an encoded surrogate
    };
    for (const std::string& bytes : cases) {
        const Utf8Text::Reading read = Utf8Text::Read(bytes);
        const std::optional<std::string> narrow = Utf8Text::ReadToWindows1252(bytes);
        const std::optional<std::string> expected =
            read.badBytes == 0 ? Windows1252::ToBytes(read.text) : std::nullopt;
        EXPECT_EQ(narrow, expected) << bytes;
    }
}

// Text in one byte a character written as UTF-8 is the UTF-8 of its characters, in pieces of any
// size (characters cut at a piece's end go on in the next).
TEST(Utf8Text, Windows1252WriterWritesTheUtf8OfTheCharacters) {
    std::string bytes = "ASCII run of some length, then ";
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    bytes += "and ASCII again";
    const std::string expected =
        std::get<std::string>(Utf8Text::Write(Windows1252::FromBytes(bytes)));
    EXPECT_EQ(Utf8Text::MeasureWindows1252(bytes), expected.size());
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 8u, 64u, 4096u}) {
        Utf8Text::Windows1252Writer writer(bytes);
        std::string written;
        char buffer[4096];
        while (const std::size_t n = writer.Next(buffer, piece)) written.append(buffer, n);
        EXPECT_EQ(written, expected) << "pieces of " << piece;
    }
}

// The UTF-8 of a character below U+10000, one at a time: what the writers must agree with.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Windows1252Utf8(const std::string& bytes) {
    std::string out;
    for (const char b : bytes)
        out += Utf8Of(Windows1252::kByteToChar[static_cast<unsigned char>(b)]);
    return out;
}

std::string WrittenInPieces(const std::string& bytes, std::size_t piece) {
    Utf8Text::Windows1252Writer writer(bytes);
    std::string written;
    std::string buffer(piece, '\0');
    while (const std::size_t n = writer.Next(buffer.data(), piece)) written.append(buffer, 0, n);
    return written;
}

// ASCII is counted and copied many bytes at a time, the rest byte by byte: a byte of each kind
// (two bytes, three from the 0x80-0x9F range, two from it, one with no character of its own) at
// every offset of those steps, and pieces ending on each side of where the writer stops taking
// whole blocks.
TEST(Utf8Text, Windows1252NonAsciiAtEveryOffsetWritesExactly) {
    const char kinds[] = {'\xE9', '\x80', '\x83', '\x81', '\xFF', '\x9F'};
    for (const char kind : kinds) {
        for (std::size_t at = 0; at < 140; ++at) {
            std::string bytes(200, 'a');
            bytes[at] = kind;
            bytes[at + 40] = kind;  // a second one in the same or the next block
            const std::string expected = Windows1252Utf8(bytes);
            ASSERT_EQ(Utf8Text::MeasureWindows1252(bytes), expected.size()) << at;
            ASSERT_EQ(Utf8Text::MeasureWindows1252(bytes.substr(0, at + 1)),
                      Windows1252Utf8(bytes.substr(0, at + 1)).size())
                << at;
            for (const std::size_t piece : {1u, 31u, 127u, 128u, 129u, 130u, 3072u}) {
                ASSERT_EQ(WrittenInPieces(bytes, piece), expected) << at << " " << piece;
            }
        }
    }
}

// Text with no long ASCII runs (every kind of byte, at random) in pieces of many sizes.
TEST(Utf8Text, Windows1252DenseTextInPiecesWritesExactly) {
    std::mt19937 random(1252);
    std::string bytes;
    for (int k = 0; k < 5000; ++k) {
        const unsigned r = random() % 4;
        bytes += static_cast<char>(r == 0   ? random() % 256
                                   : r == 1 ? 0x80 + random() % 32
                                            : 0x20 + random() % 0x60);
    }
    const std::string expected = Windows1252Utf8(bytes);
    EXPECT_EQ(Utf8Text::MeasureWindows1252(bytes), expected.size());
    for (std::size_t piece = 1; piece < 400; piece += 7) {
        EXPECT_EQ(WrittenInPieces(bytes, piece), expected) << piece;
    }
    EXPECT_EQ(WrittenInPieces(bytes, 3072), expected);
}

// UTF-16 text is taken in short blocks: a character of each length (a pair cut by the block's
// end included) at every offset of a block, beside CJK runs, in pieces that end in every byte of
// a character and where the writer stops taking whole blocks.
TEST(Utf8Text, EveryKindOfCharacterAtEveryOffsetWritesExactlyInPieces) {
    const std::u16string kinds[] = {u"\u00E9", u"\u4E2D", u"\U0001F600", u"\uFFFF"};
    const std::string kindsUtf8[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                     "\xEF\xBF\xBF"};
    for (std::size_t kind = 0; kind < 4; ++kind) {
        for (std::size_t at = 0; at < 24; ++at) {
            // ASCII before, then CJK text (three bytes each) round the character.
            std::u16string text = std::u16string(at, u'a') + kinds[kind];
            std::string expected = std::string(at, 'a') + kindsUtf8[kind];
            for (int k = 0; k < 20; ++k) {
                text += u"\u6587\u5B57 ";
                expected += "\xE6\x96\x87\xE5\xAD\x97 ";
            }
            text += kinds[kind];
            expected += kindsUtf8[kind];
            ASSERT_EQ(std::get<std::size_t>(Utf8Text::Measure(text)), expected.size()) << at;
            for (const std::size_t piece : {1u, 2u, 3u, 4u, 31u, 32u, 33u, 34u, 35u, 3072u}) {
                Utf8Text::Writer writer(text);
                std::string written;
                std::string buffer(piece, '\0');
                while (const std::size_t n = writer.Next(buffer.data(), piece)) {
                    written.append(buffer, 0, n);
                }
                ASSERT_EQ(written, expected) << kind << " " << at << " " << piece;
            }
        }
    }
}

}  // namespace
