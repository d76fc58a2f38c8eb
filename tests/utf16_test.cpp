// SPDX-License-Identifier: MIT
// The UTF-16 helpers that read whole texts fast: finding line breaks, and the digest that tells
// whether the box still holds a text, whatever kind of line breaks it reads back.
#include "Utf16.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "TestText.h"
#include "Windows1252.h"

namespace {

TEST(Utf16, FindLineBreakFindsTheFirstCrOrLfWhereverItIs) {
    // Every position either side of the blocks the vector loop reads.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 33u, 70u}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (char16_t c : {u'\r', u'\n'}) {
                std::u16string text(length, u'x');
                text[at] = c;
                if (at + 3 < length) text[at + 3] = u'\n';  // a later one is not the first
                EXPECT_EQ(Utf16::FindLineBreak(text.data(), 0, length), at) << length;
                EXPECT_EQ(Utf16::FindLineBreak(text.data(), at + 1, length),
                          at + 3 < length ? at + 3 : length);
            }
        }
        // Characters whose low byte is CR or LF are no line breaks.
        const std::u16string lookalikes(length, u'\u0D0A');
        EXPECT_EQ(Utf16::FindLineBreak(lookalikes.data(), 0, length), length);
    }
}

TEST(Utf16, DigestReadsEveryLineBreakAsCrLf) {
    const struct {
        std::u16string a, b;
        bool same;
    } cases[] = {
        {u"a\r\nb", u"a\nb", true},
        {u"a\r\nb", u"a\rb", true},
        {u"\n\r", u"\r\n\r\n", true},  // a lone LF, then a lone CR
        {u"\r\n", u"\r\n\r\n", false},
        {u"", u"\r\n", false},
        {u"ab", std::u16string(u"ab\0", 3), false},  // no padding mistaken for text
        {u"abcdefgh", u"abcdefhg", false},
        {u"abcdefghi", u"abcdefgh\r\ni", false},
        {u"0123456\r\n789", u"0123456\n789", true},  // the break across the digest's words
    };
    for (const auto& c : cases) {
        const Utf16::CrLfDigest a = Utf16::DigestAsCrLf(c.a), b = Utf16::DigestAsCrLf(c.b);
        EXPECT_EQ(a.hash == b.hash && a.length == b.length, c.same) << U8(c.a) << " | " << U8(c.b);
    }
    EXPECT_EQ(Utf16::DigestAsCrLf(u"a\nb\rc").length, 7u);
}

// Any single change of a longer text, at any position, changes its digest; a change of line
// break kind anywhere does not.
TEST(Utf16, DigestChangesWithEveryEditOfALongText) {
    std::mt19937 random(64);
    std::u16string text(100, u'x');
    for (char16_t& c : text) c = static_cast<char16_t>(u'a' + random() % 26);
    for (std::size_t at : {5u, 16u, 40u, 41u, 77u}) text[at] = u'\n';
    const Utf16::CrLfDigest original = Utf16::DigestAsCrLf(text);
    std::u16string crlf;
    for (char16_t c : text) crlf += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    EXPECT_EQ(Utf16::DigestAsCrLf(crlf).hash, original.hash);
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::u16string changed = text;
        changed[at] = changed[at] == u'y' ? u'z' : u'y';
        EXPECT_NE(Utf16::DigestAsCrLf(changed).hash, original.hash) << at;
        std::u16string inserted = text;
        inserted.insert(at, 1, u'q');
        EXPECT_NE(Utf16::DigestAsCrLf(inserted).hash, original.hash) << at;
    }
}

// A text held in one byte a character has the digest of the same text in UTF-16: line breaks of
// every kind, at the edges of the vector blocks and of the pieces it is widened in (2048), and
// the code page's 0x80-0x9F row.
TEST(Utf16, DigestOfWindows1252BytesIsThatOfTheirText) {
    std::mt19937 random(1252);
    const std::string pool = std::string("ab\r\n\r\n\x80\x9F\xFF z") + '\0';
    std::vector<std::size_t> lengths{0, 1, 2, 15, 16, 17, 31, 33};
    for (std::size_t edge : {2047u, 2048u, 2049u, 4097u}) lengths.push_back(edge);
    for (const std::size_t length : lengths) {
        for (int round = 0; round < 8; ++round) {
            std::string bytes(length, 'a');
            for (char& b : bytes) b = pool[random() % pool.size()];
            if (round == 0 && length > 1) bytes[length - 1] = '\r';
            if (round == 1 && length > 2) bytes.replace(length - 2, 2, "\r\n");
            const Utf16::CrLfDigest narrow = Utf16::DigestWindows1252AsCrLf(bytes);
            const Utf16::CrLfDigest wide = Utf16::DigestAsCrLf(Windows1252::FromBytes(bytes));
            EXPECT_EQ(narrow.hash, wide.hash) << length << " round " << round;
            EXPECT_EQ(narrow.length, wide.length) << length << " round " << round;
        }
    }
    // And it still tells texts apart.
    EXPECT_NE(Utf16::DigestWindows1252AsCrLf("ab\x80").hash,
              Utf16::DigestWindows1252AsCrLf("ab\x81").hash);
}

}  // namespace
