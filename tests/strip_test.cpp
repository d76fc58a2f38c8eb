// SPDX-License-Identifier: MIT
// Character stripping.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "ReferenceCodec.h"
#include "TestText.h"
#include "mStripStr.h"

namespace {

using mStripStr::StripLeading;
using mStripStr::StripStr;
using mStripStr::StripTrailing;

// Each case runs twice, once with no yield and once with an empty one, so giving a yield must not
// change the result; text is reset from the case before each call so both calls start from the
// same input.
TEST(StripStr, Table) {
    struct Case {
        std::u16string text, find, replacement, expected;
    } cases[] = {
        {u"a b  c", u" ", u"", u"abc"},
        {u"   ", u" ", u"", u""},
        {u"", u" ", u"", u""},
        {u"abc", u" ", u"", u"abc"},
        {u"a b", u" ", u"-", u"a-b"},
        {u" a b ", u" ", u"<>", u"<>a<>b<>"},
        {u"a b", u"", u"-", u"a b"},               // empty find: unchanged
        {u"x\u00A0y z", u" ", u"", u"x\u00A0yz"},  // only the exact character
    };
    for (Case& k : cases) {
        std::u16string text = k.text;
        EXPECT_EQ(StripStr(text, k.find, k.replacement), k.expected) << U8(k.text);
        text = k.text;
        EXPECT_EQ(StripStr(text, k.find, k.replacement, [] {}), k.expected) << U8(k.text);
    }
}

// The count is never reset, so it carries from the first call to the second: the three spaces in
// "a b c d" make 3, and "abcd" holds no space, so no call is made and the count stays 3.
TEST(StripStr, AYieldGivenIsCalledOncePerReplacement) {
    int calls = 0;
    std::u16string text = u"a b c d";
    EXPECT_EQ(StripStr(text, u" ", u"", [&calls] { ++calls; }), u"abcd");
    EXPECT_EQ(calls, 3);
    text = u"abcd";
    EXPECT_EQ(StripStr(text, u" ", u"-", [&calls] { ++calls; }), u"abcd");
    EXPECT_EQ(calls, 3);
}

// Only the given character, a space, is removed and only at the one end: an all-space text and an
// empty text both end as empty, and CR/LF at the ends stop the stripping, so the last case comes
// back unchanged.
TEST(StripLeadingTrailing, Table) {
    struct Case {
        std::u16string text, leading, trailing;
    } cases[] = {
        {u"  x ", u"x ", u"  x"}, {u" x  ", u"x  ", u" x"},
        {u"    ", u"", u""},      {u"", u"", u""},
        {u"x", u"x", u"x"},       {u"\r\n x \r\n", u"\r\n x \r\n", u"\r\n x \r\n"},
    };
    for (Case& k : cases) {
        std::u16string text = k.text;
        EXPECT_EQ(StripLeading(text, u" "), k.leading) << U8(k.text);
        EXPECT_EQ(text, k.leading) << "the text ends up equal to the result";
        text = k.text;
        EXPECT_EQ(StripTrailing(text, u" "), k.trailing) << U8(k.text);
        EXPECT_EQ(text, k.trailing);
    }
}

// The fixed seed 42 makes the 3000 texts the same on every run, so a failure repeats; each is
// checked against the naive loops of Reference.
TEST(StripStr, RandomTextsAgreeWithNaiveLoops) {
    std::mt19937 random(42);
    const std::u16string pool = u"  ab-\r\n\u00A0";
    const std::u16string replacements[] = {u"", u"-", u"<+>"};
    for (int round = 0; round < 3000; ++round) {
        // The length is 0 to 29, so empty texts are among the cases; the pool mixes spaces with
        // look-alikes such as the no-break space.
        std::u16string text(random() % 30, u' ');
        for (char16_t& c : text) c = pool[random() % pool.size()];
        const std::u16string& replacement = replacements[round % 3];
        std::u16string copy = text;
        // Even rounds pass an empty yield and odd rounds pass none, while round % 3 cycles through
        // the three replacements.
        EXPECT_EQ(StripStr(copy, u" ", replacement,
                           round % 2 == 0 ? std::function<void()>([] {}) : nullptr),
                  Reference::StripStr(text, u' ', replacement));
        copy = text;
        EXPECT_EQ(StripLeading(copy, u"-"), Reference::StripLeading(text, u'-'));
        copy = text;
        EXPECT_EQ(StripTrailing(copy, u"\n"), Reference::StripTrailing(text, u'\n'));
    }
}

}  // namespace
