// SPDX-License-Identifier: MIT
// How each text form an X11 clipboard owner offers becomes text, and which bytes are refused
// rather than guessed at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ClipboardFormats.h"
#include "TestText.h"
#include "Utf16.h"
#include "Windows1252.h"

namespace {

using ClipboardFormats::Coding;
using ClipboardFormats::Decode;

std::string Bytes(const char* s, std::size_t n) {
    return std::string(s, n);
}

// Ill-formed UTF-8 shows as the program shows all UTF-8 (one U+FFFD for each maximal subpart, as
// Python's decode("utf-8", "replace") gives it), its bytes counted so that Paste can take a form
// that reads cleanly instead; every other break of a form's rules refuses the form.
TEST(ClipboardFormats, DecodesEachFormAndRefusesWhatBreaksItsRules) {
    const std::optional<std::u16string> refused;
    struct Case {
        const char* what;
        Coding coding;
        std::string bytes;
        std::optional<std::u16string> text;
        std::size_t badBytes = 0;
    } cases[] = {
        {"UTF-8", Coding::Utf8, "a\xC3\xA9\r\n\xF0\x9F\x98\x80", u"a\u00E9\r\n\U0001F600"},
        {"UTF-8 C string", Coding::Utf8, Bytes("ab\0", 3), u"ab"},
        {"UTF-8 NUL inside", Coding::Utf8, Bytes("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"UTF-8 mark", Coding::Utf8, "\xEF\xBB\xBFhi\xEF\xBB\xBF", u"hi\uFEFF"},
        {"overlong", Coding::Utf8, "\xC0\xAF", u"\uFFFD\uFFFD", 2},
        {"surrogate", Coding::Utf8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},
        {"past U+10FFFF", Coding::Utf8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        {"cut off", Coding::Utf8, "ok\xE2\x82", u"ok\uFFFD", 2},
        {"cut off before more", Coding::Utf8, "\xF0\x9F\x98z\xE2\x82\xAC", u"\uFFFDz\u20AC", 3},
        {"stray continuation", Coding::Utf8, "\x80", u"\uFFFD", 1},
        {"UTF-16 no mark", Coding::Utf16, Bytes("h\0i\0\xAC\x20", 6), u"hi\u20AC"},
        {"UTF-16 little-endian mark", Coding::Utf16, Bytes("\xFF\xFEh\0", 4), u"h"},
        {"UTF-16 big-endian mark", Coding::Utf16, Bytes("\xFE\xFF\0h\x20\xAC", 6), u"h\u20AC"},
        {"UTF-16 terminator", Coding::Utf16, Bytes("h\0\0\0", 4), u"h"},
        {"UTF-16 lone surrogate kept", Coding::Utf16, Bytes("\x00\xD8", 2), u"\xD800"},
        {"UTF-16 odd length", Coding::Utf16, Bytes("h\0i", 3), refused},
        {"compound ASCII and Latin-1", Coding::CompoundText, "caf\xE9\n\t!", u"caf\u00E9\n\t!"},
        {"compound designations", Coding::CompoundText, "\x1B-A\xE9\x1B(Bx", u"\u00E9x"},
        {"compound UTF-8", Coding::CompoundText, "a\x1B%G\xC5\x82\x1B%@\xE9", u"a\u0142\u00E9"},
        {"compound direction marks", Coding::CompoundText,
         "\x9B"
         "1]ab\x9B]",
         u"ab"},
        {"compound other set used", Coding::CompoundText, "\x1B$)A\xB0\xA1", refused},
        {"compound other set unused", Coding::CompoundText, "\x1B$(Bx", refused},
        {"compound set back to ASCII", Coding::CompoundText, "\x1B$(B\x1B(Bx", u"x"},
        {"compound C1 control", Coding::CompoundText, "a\x85", refused},
        {"compound cut-off escape", Coding::CompoundText, "a\x1B(", refused},
        {"compound bad UTF-8", Coding::CompoundText, "\x1B%G\xC0\xAF\xE2\x82\x1B%@",
         u"\uFFFD\uFFFD\uFFFD", 4},
        {"Latin-1", Coding::Latin1, "\x80\xA0\xFF", u"\u0080\u00A0\u00FF"},
        {"Windows-1252", Coding::Windows1252, "\x80\x81\x93", u"\u20AC\u0081\u201C"},
        {"no charset, UTF-8", Coding::Utf8OrWindows1252, "\xC3\xA9", u"\u00E9"},
        {"no charset, 8-bit", Coding::Utf8OrWindows1252, "\xE9t\xE9\x80", u"\u00E9t\u00E9\u20AC"},
        {"no charset, 8-bit after a mark", Coding::Utf8OrWindows1252, "\xEF\xBB\xBF\xE9",
         u"\u00E9"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::optional<ClipboardFormats::Text> text = Decode(k.bytes, k.coding);
        ASSERT_EQ(text.has_value(), k.text.has_value());
        if (text) {
            EXPECT_EQ(U8(text->text), U8(*k.text));
            EXPECT_EQ(text->badBytes, k.badBytes);
        }
    }
}

TEST(ClipboardFormats, TheReplyTypeOfTextNamesItsCoding) {
    using ClipboardFormats::CodingOfType;
    EXPECT_EQ(CodingOfType("UTF8_STRING"), Coding::Utf8);
    EXPECT_EQ(CodingOfType("STRING"), Coding::Latin1);
    EXPECT_EQ(CodingOfType("COMPOUND_TEXT"), Coding::CompoundText);
    EXPECT_EQ(CodingOfType("TEXT"), std::nullopt);
    EXPECT_EQ(CodingOfType("image/png"), std::nullopt);
}

// Text whose every character has a Windows-1252 byte comes in one byte a character, with the
// same characters and line breaks as Decode and CR LF give; anything else (a character without a
// byte, UTF-8 that breaks the rules, the forms only Decode reads) stays with Decode.
TEST(ClipboardFormats, NarrowsTextWhoseCharactersAllHaveAByte) {
    const std::optional<std::string> wide;
    struct Case {
        const char* what;
        Coding coding;
        std::string bytes;
        std::optional<std::string> narrow;
    } cases[] = {
        {"empty", Coding::Utf8, "", ""},
        {"ASCII", Coding::Utf8, "plain words, more than eight of them",
         "plain words, more than eight of them"},
        {"LF", Coding::Utf8, "one line\nanother\n", "one line\r\nanother\r\n"},
        {"CR", Coding::Utf8, "a\rb\r", "a\r\nb\r\n"},
        {"CR LF", Coding::Utf8, "a\r\nb", "a\r\nb"},
        {"breaks mixed", Coding::Utf8, "\r\r\n\n\n\r", "\r\n\r\n\r\n\r\n\r\n"},
        {"euro and quotes", Coding::Utf8, "\xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D",
         "\x80 5 \x93q\x94"},
        {"Latin-1 letters", Coding::Utf8, "abcdefg\xC3\xA9hijklmnop\xC3\xBF",
         "abcdefg\xE9hijklmnop\xFF"},
        {"undefined byte's control", Coding::Utf8, "\xC2\x81", "\x81"},
        {"mark dropped", Coding::Utf8, "\xEF\xBB\xBFhi", "hi"},
        {"C string", Coding::Utf8, Bytes("ab\n\0", 4), "ab\r\n"},
        {"NUL inside", Coding::Utf8, Bytes("a\0b", 3), Bytes("a\0b", 3)},
        {"no byte", Coding::Utf8, "ok \xC5\x82", wide},
        {"no byte: C1 control", Coding::Utf8, "\xC2\x80", wide},
        {"no byte: mark inside", Coding::Utf8, "hi\xEF\xBB\xBF", wide},
        {"no byte: past U+FFFF", Coding::Utf8, "\xF0\x9F\x98\x80", wide},
        {"cut off", Coding::Utf8, "ok\xE2\x82", wide},
        {"overlong", Coding::Utf8, "\xC0\xAF", wide},
        {"surrogate", Coding::Utf8, "\xED\xA0\x80", wide},
        {"Latin-1 sent as UTF-8", Coding::Utf8, "caf\xE9", wide},
        {"Latin-1", Coding::Latin1, "caf\xE9\n\xA0\xFF\x81", "caf\xE9\r\n\xA0\xFF\x81"},
        {"Latin-1 control without a byte", Coding::Latin1, "\x80", wide},
        {"Windows-1252", Coding::Windows1252, "\x80\x81\x93\r", "\x80\x81\x93\r\n"},
        {"no charset, UTF-8", Coding::Utf8OrWindows1252, "\xC3\xA9\n", "\xE9\r\n"},
        {"no charset, 8-bit", Coding::Utf8OrWindows1252, "\xE9t\xE9\x80", "\xE9t\xE9\x80"},
        {"no charset, 8-bit after a mark", Coding::Utf8OrWindows1252, "\xEF\xBB\xBF\xE9", "\xE9"},
        {"no charset, UTF-8 without a byte", Coding::Utf8OrWindows1252, "\xC5\x82", wide},
        {"UTF-16", Coding::Utf16, Bytes("h\0i\0", 4), wide},
        {"compound text", Coding::CompoundText, "caf\xE9", wide},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::optional<std::string> narrow = ClipboardFormats::Narrow(k.bytes, k.coding);
        ASSERT_EQ(narrow.has_value(), k.narrow.has_value());
        if (!narrow) continue;
        EXPECT_EQ(*narrow, *k.narrow);
        // The same characters as the text Decode reads, line breaks as Paste hands them over.
        const std::optional<ClipboardFormats::Text> text = Decode(k.bytes, k.coding);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->badBytes, 0u);
        EXPECT_EQ(U8(Windows1252::FromBytes(*narrow)), U8(Utf16::ToCrLf(text->text)));
    }
}

// Texts made of pieces that meet at every offset of the eight-byte runs: plain words, breaks,
// characters with and without a byte, pieces of characters. One byte a character exactly when
// Decode reads the text cleanly and each character has a byte, and then the same characters.
TEST(ClipboardFormats, NarrowAgreesWithDecodeOnMixedTexts) {
    const char* const pieces[] = {"plain",
                                  " ",
                                  "a",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xC5\x82",
                                  "\xE2\x82",
                                  "\x80",
                                  "\xE9",
                                  "\xF0\x9F\x98\x80",
                                  "\xEF\xBB\xBF",
                                  std::string(1, '\0').c_str()};
    std::mt19937 random(31);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 24);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        for (std::size_t n = count(random); n > 0; --n) {
            const std::size_t k = pick(random);
            bytes += k + 1 == std::size(pieces) ? std::string(1, '\0') : std::string(pieces[k]);
        }
        for (const Coding coding :
             {Coding::Utf8, Coding::Latin1, Coding::Windows1252, Coding::Utf8OrWindows1252}) {
            SCOPED_TRACE(testing::PrintToString(bytes) + " as " +
                         std::to_string(static_cast<int>(coding)));
            const std::optional<ClipboardFormats::Text> text = Decode(bytes, coding);
            ASSERT_TRUE(text.has_value());
            std::optional<std::string> expected;
            if (text->badBytes == 0) {
                expected = Windows1252::ToBytes(Utf16::ToCrLf(text->text));
            }
            EXPECT_EQ(ClipboardFormats::Narrow(bytes, coding), expected);
        }
    }
}

TEST(ClipboardFormats, NarrowsDecodedTextWhoseCharactersAllHaveAByte) {
    using ClipboardFormats::Narrow;
    EXPECT_EQ(Narrow(std::u16string_view(u"5 \u20AC\n\u201Cq\u201D\r\r\n")),
              "5 \x80\r\n\x93q\x94\r\n\r\n");
    EXPECT_EQ(Narrow(std::u16string_view(u"")), "");
    EXPECT_EQ(Narrow(std::u16string_view(u"a\u0142")), std::nullopt);
    EXPECT_EQ(Narrow(std::u16string_view(u"a\xD800")), std::nullopt);
}

// A long text's bytes are given back as they are read, never read again once given back, and
// given back only once the text is sure to fit: otherwise Decode still needs them.
TEST(ClipboardFormats, NarrowGivesTheBytesBackOnlyOnceReadAndOnlyWhenItFits) {
    std::string line = "a line of mail \xE2\x82\xAC 10, \xE2\x80\x9Cquoted\xE2\x80\x9D\n";
    std::string bytes;
    while (bytes.size() < (std::size_t{20} << 20)) bytes += line;
    std::string expected;
    for (std::size_t k = 0; k < bytes.size(); k += line.size()) {
        expected += "a line of mail \x80 10, \x93quoted\x94\r\n";
    }
    std::string held = bytes;
    std::vector<std::size_t> released;
    const auto release = [&](std::size_t n) {
        // What is given back is gone: reading it again would read this.
        std::fill(
            held.begin() + static_cast<std::ptrdiff_t>(released.empty() ? 0 : released.back()),
            held.begin() + static_cast<std::ptrdiff_t>(n), '#');
        released.push_back(n);
    };
    const std::optional<std::string> narrow = ClipboardFormats::Narrow(held, Coding::Utf8, release);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_TRUE(*narrow == expected);
    ASSERT_GE(released.size(), 3u) << "given back as it goes, not only at the end";
    EXPECT_TRUE(std::is_sorted(released.begin(), released.end()));
    EXPECT_EQ(released.back(), bytes.size());

    // A character without a byte at the very end: nothing is given back.
    held = bytes + "\xC5\x82";
    released.clear();
    EXPECT_EQ(ClipboardFormats::Narrow(held, Coding::Utf8, release), std::nullopt);
    EXPECT_TRUE(released.empty());
    EXPECT_TRUE(held == bytes + "\xC5\x82");
}

}  // namespace
