// SPDX-License-Identifier: MIT
// The Base64 codec and the code page under it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "Radix64Internal.h"
#include "ReferenceCodec.h"
#include "TestText.h"
#include "Windows1252.h"
#include "mRadix64.h"

using mRadix64::DecodeText;
using mRadix64::EncodeText;

namespace {

// ---- Windows-1252 ----------------------------------------------------------------------------

TEST(Windows1252, EveryByteHasACharacterAndComesBack) {
    for (int b = 0; b < 256; ++b) {
        const char16_t c = Windows1252::ToChar(static_cast<unsigned char>(b));
        EXPECT_EQ(c, Reference::CharOf(static_cast<unsigned char>(b))) << "byte " << b;
        ASSERT_TRUE(Windows1252::ToByte(c).has_value()) << "byte " << b;
        EXPECT_EQ(*Windows1252::ToByte(c), b);
    }
}

TEST(Windows1252, KnownCharacters) {
    struct Case {
        char16_t c;
        int byte;  // -1: no byte
    } cases[] = {
        {u'A', 0x41},
        {u'\u00E9', 0xE9},
        {u'\u20AC', 0x80},
        {u'\u2122', 0x99},
        {u'\u0178', 0x9F},
        {u'\u0081', 0x81},
        {u'\u008D', 0x8D},
        {u'\u008F', 0x8F},
        {u'\u0090', 0x90},
        {u'\u009D', 0x9D},
        {u'\u00A0', 0xA0},
        {u'\u00FF', 0xFF},
        // C1 controls the code page replaced by printable characters have no byte.
        {u'\u0080', -1},
        {u'\u0085', -1},
        {u'\u009F', -1},
        {u'\u0142', -1},
        {u'\u2028', -1},
        {u'\uFEFF', -1},
        {char16_t(0xD83D), -1},
        {char16_t(0xDE00), -1},
        {u'\uFFFD', -1},
    };
    for (const Case& k : cases) {
        const auto byte = Windows1252::ToByte(k.c);
        if (k.byte < 0) {
            EXPECT_FALSE(byte.has_value()) << std::hex << int(k.c);
        } else {
            ASSERT_TRUE(byte.has_value()) << std::hex << int(k.c);
            EXPECT_EQ(*byte, k.byte);
        }
    }
}

TEST(Windows1252, OnlyTheTwoHundredFiftySixCharactersHaveBytes) {
    int withByte = 0;
    for (unsigned c = 0; c < 0x10000; ++c) {
        const auto byte = Windows1252::ToByte(static_cast<char16_t>(c));
        if (byte) {
            ++withByte;
            EXPECT_EQ(Windows1252::ToChar(*byte), c);
        }
    }
    EXPECT_EQ(withByte, 256);
}

// ---- Encoder --------------------------------------------------------------------------------

struct EncodeCase {
    std::string input;  // UTF-8
    std::string expected;
    long failsAt;  // index of the code unit EncodeText must name, or -1
};

TEST(EncodeText, Table) {
    const EncodeCase cases[] = {
        {"", "", -1},
        {"A", "QQ==", -1},
        {"AB", "QUI=", -1},
        {"ABC", "QUJD", -1},
        {"abc", "YWJj", -1},
        {"Man", "TWFu", -1},
        {"Hello", "SGVsbG8=", -1},
        {"\xC3\xA9", "6Q==", -1},                  // é, byte 233
        {"\xE2\x82\xAC", "gA==", -1},              // €, byte 0x80
        {"\xC2\xA0", "oA==", -1},                  // no-break space stays 0xA0
        {"line\r\nnext", "bGluZQ0KbmV4dA==", -1},  // the text's own line break is data
        {std::string("\0\0\0", 3), "AAAA", -1},
        {"\xC3\xBF\xC3\xBF\xC3\xBF", "////", -1},  // ÿÿÿ: every bit set
        {"\xC3\xBB\xC3\xAF\xC2\xBE", "++++", -1},  // ûï¾
        {"ab\xC5\x82", "", 2},                     // ł
        {"x\xF0\x9F\x98\x80y", "", 1},             // an emoji: a surrogate pair
        {"abcd\xC2\x80", "", 4},                   // U+0080 has no byte in this code page
    };
    for (const EncodeCase& k : cases) {
        const std::u16string input = U16(k.input);
        if (k.failsAt >= 0) {
            try {
                EncodeText(input);
                ADD_FAILURE() << "no failure for " << k.input;
            } catch (const mRadix64::EncodeError& e) {
                EXPECT_EQ(e.Position(), static_cast<std::size_t>(k.failsAt)) << k.input;
            }
        } else {
            EXPECT_EQ(EncodeText(input), U16(k.expected)) << k.input;
        }
    }
}

TEST(EncodeText, NamesTheWholeCharacterOfASurrogatePairAndLoneSurrogates) {
    try {
        EncodeText(U16("ok \xF0\x9F\x98\x80"));
        FAIL();
    } catch (const mRadix64::EncodeError& e) {
        EXPECT_EQ(e.Position(), 3u);
        EXPECT_EQ(e.Character(), U'\U0001F600');
    }
    for (const std::u16string& lone : {u"ab" + std::u16string(1, char16_t(0xD800)),
                                       u"a" + std::u16string(1, char16_t(0xDC00)) + u"x"}) {
        try {
            EncodeText(lone);
            FAIL();
        } catch (const mRadix64::EncodeError& e) {
            EXPECT_EQ(e.Character(), lone[e.Position()]);
        }
    }
}

TEST(EncodeText, EveryByteInEveryPositionOfAGroupMatchesTheReference) {
    for (int b = 0; b < 256; ++b) {
        const char16_t c = Windows1252::ToChar(static_cast<unsigned char>(b));
        for (const std::u16string& text :
             {std::u16string{c}, std::u16string{c, u'x'}, std::u16string{u'x', c},
              std::u16string{c, u'x', u'y'}, std::u16string{u'x', c, u'y'},
              std::u16string{u'x', u'y', c}}) {
            EXPECT_EQ(EncodeText(text), Reference::Encode(text).value()) << "byte " << b;
        }
    }
}

TEST(EncodeText, LengthIsFourPerThreeRoundedUp) {
    for (std::size_t n : {57u, 60u, 61u, 1000u, 1001u, 1002u}) {
        EXPECT_EQ(EncodeText(std::u16string(n, u'x')).size(), 4 * ((n + 2) / 3)) << n;
    }
}

TEST(EncodeText, TablesAndShifts) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_EQ(std::string(mRadix64::EncodeTable.begin(), mRadix64::EncodeTable.end()), alphabet);
    const std::string urlSafe = alphabet.substr(0, 62) + "-_";
    for (int b = 0; b < 256; ++b) {
        const auto at = alphabet.find(static_cast<char>(b));
        const int expected = b == '=' ? 64 : at == std::string::npos ? -1 : static_cast<int>(at);
        EXPECT_EQ(mRadix64::DecodeTable[static_cast<std::size_t>(b)], expected) << b;
        const auto urlAt = urlSafe.find(static_cast<char>(b));
        const int urlExpected = b == '='                     ? 64
                                : urlAt == std::string::npos ? -1
                                                             : static_cast<int>(urlAt);
        EXPECT_EQ(mRadix64::UrlSafeDecodeTable[static_cast<std::size_t>(b)], urlExpected) << b;
    }
    EXPECT_EQ(mRadix64::ShiftLeft2(0xFF), 0xFC);
    EXPECT_EQ(mRadix64::ShiftLeft4(0xFF), 0xF0);
    EXPECT_EQ(mRadix64::ShiftLeft6(0xFF), 0xC0);
    EXPECT_EQ(mRadix64::ShiftRight2(0xFF), 0x3F);
    EXPECT_EQ(mRadix64::ShiftRight4(0xFF), 0x0F);
    EXPECT_EQ(mRadix64::ShiftRight6(0xFF), 0x03);
    std::array<unsigned char, 4> group{'M', 'a', 'n', 0};
    mRadix64::EncodeGroup(group);
    EXPECT_EQ(std::string(group.begin(), group.end()), "TWFu");
}

// ---- Decoder --------------------------------------------------------------------------------

struct DecodeCase {
    std::u16string input;
    std::u16string expected;
};

TEST(DecodeText, Table) {
    const DecodeCase cases[] = {
        {u"", u""},
        {u"abc", Latin1("i\xB7")},  // under four characters: a last group of three
        {u"QQ==", u"A"},
        {u"QUI=", u"AB"},
        {u"QUJD", u"ABC"},
        {u"SGVsbG8=", u"Hello"},
        {u"SGVs\r\nbG8=", u"Hello"},
        {u"Q Q = =", u"A"},
        {u"QUJDQQ", u"ABCA"},  // a last group of two gives its byte
        {u"QQ==QUJD", u"AABC"},
        {u"====", std::u16string(1, u'\0')},
        {u"Q===", u"@"},
        {u"=QQ=", u"\x01\x04"},
        {u"QU=D", u"A@"},  // "=" third: shortens the group even with a value after it
        {u"Q=JD", Latin1("\x40\x02\x43")},  // "=" second: taken as 64 under the masks
        {u"!!!!#$%&", u""},
        {u"6Q==", u"\u00E9"},
        {u"gIGNj5CdnyA=", u"\u20AC\u0081\u008D\u008F\u0090\u009D\u0178 "},
        {u"S\u0142GVsbG\U0001F6008=", u"Hello"},  // characters without a byte are skipped
        {u"SGVs\uFF42G8=", u"Hel\x1B"},  // a full-width letter is not the letter: "G8=" is left
        {u"SG\u00A0Vs", u"Hel"},
        {u"SGVs" + std::u16string(1, char16_t(0xD800)) + u"bG8=", u"Hello"},
    };
    for (const DecodeCase& k : cases) {
        EXPECT_EQ(DecodeText(k.input), k.expected) << U8(k.input);
        EXPECT_EQ(DecodeText(k.input), Reference::Decode(k.input)) << U8(k.input);
    }
}

// A last group without its padding gives the bytes it carries, as if padded; one character left
// over carries no whole byte.
TEST(DecodeText, UnpaddedLastGroups) {
    const DecodeCase cases[] = {
        {u"SGVsbG8", u"Hello"},
        {u"SGVsbA", u"Hell"},
        {u"SGVsbG8\r\n", u"Hello"},
        {u"QQ", u"A"},
        {u"QUI", u"AB"},
        {u"Q", u""},
        {u"QUJDQ", u"ABC"},
        {u"QQ=", u"A"},       // padding cut short: as "QQ=="
        {u"QUJD==", u"ABC"},  // padding too long: "==" alone carries nothing
        {u"SGVsbG8==", u"Hello"},
        {u"Q=", u""},
        {u"=Q", u""},
        {u"=QQ", u"\x01\x04"},  // as "=QQ=", the value 64 under the masks
        {u"Q Q", u"A"},
        {u"QUJD QQ==QU", u"ABCAA"},  // after a padded group too
        // A part whose padding was left off: its last two characters give one byte more.
        {u"UnhGeA", u"RxFx"},
    };
    for (const DecodeCase& k : cases) {
        EXPECT_EQ(DecodeText(k.input), k.expected) << U8(k.input);
        EXPECT_EQ(DecodeText(k.input), Reference::Decode(k.input)) << U8(k.input);
    }
}

// The URL-safe alphabet is the standard one with "-" and "_" for "+" and "/".
TEST(DecodeUrlSafe, TakesDashAndUnderscoreAndNoPadding) {
    const DecodeCase cases[] = {
        {u"-_-_", Latin1("\xFB\xFF\xBF")},
        {u"_-8", Latin1("\xFF\xEF")},
        {u"+/-_", Latin1("\xFB")},  // "+" and "/" are not in it: skipped
        {u"eyJhbGciOiJIUzI1NiJ9", u"{\"alg\":\"HS256\"}"},
        {u"SGk", u"Hi"},
        {u"SGk=", u"Hi"},
    };
    for (const DecodeCase& k : cases) {
        EXPECT_EQ(mRadix64::DecodeUrlSafe(k.input), k.expected) << U8(k.input);
    }
    // Any text decodes as its standard twin would.
    std::mt19937 random(4648);
    const std::u16string pool = u"ABCXYZabcxyz0189-_+/= \r\n.";
    for (int round = 0; round < 500; ++round) {
        std::u16string text(random() % 30, u' ');
        for (char16_t& c : text) c = pool[random() % pool.size()];
        std::u16string twin = text;
        for (char16_t& c : twin) {
            c = c == u'-' ? u'+' : c == u'_' ? u'/' : c == u'+' || c == u'/' ? u'.' : c;
        }
        EXPECT_EQ(mRadix64::DecodeUrlSafe(text), DecodeText(twin)) << U8(text);
    }
}

TEST(CountSkipped, CountsWhatIsNotBase64AndSaysWhereTheFirstIs) {
    const struct {
        std::u16string text;
        std::size_t count, nonSpace, line, column;
        mRadix64::Alphabet alphabet = mRadix64::Alphabet::Standard;
    } cases[] = {
        {u"", 0, 0, 0, 0},
        {u"SGVs bG8=\r\n\tQQ==\f\v", 0, 12, 0, 0},
        {u"QUJD\r\nQU-D", 1, 8, 2, 3},
        {u"ab\rc!\nd\r\n!", 2, 6, 2, 2},  // a lone CR and a lone LF end lines too
        {u"\U0001F600x\u00E9", 3, 4, 1, 1},
        {u"xy\U0001F600\u00E9", 3, 5, 1, 3},
        {u"Hello, world.", 2, 12, 1, 6},
        {u"eyJh.bGci-_", 1, 11, 1, 5, mRadix64::Alphabet::UrlSafe},
        {u"ab+/", 2, 4, 1, 3, mRadix64::Alphabet::UrlSafe},
    };
    for (const auto& c : cases) {
        const mRadix64::Skipped skipped = mRadix64::CountSkipped(c.text, c.alphabet);
        EXPECT_EQ(skipped.count, c.count) << U8(c.text);
        EXPECT_EQ(skipped.nonSpace, c.nonSpace) << U8(c.text);
        EXPECT_EQ(skipped.line, c.line) << U8(c.text);
        EXPECT_EQ(skipped.column, c.column) << U8(c.text);
        EXPECT_EQ(skipped.first == std::u16string::npos, c.count == 0) << U8(c.text);
    }
    // A tenth is not more than a tenth.
    EXPECT_FALSE(mRadix64::CountSkipped(u"QUJDQUJDQ!").MostlyNotBase64());
    EXPECT_TRUE(mRadix64::CountSkipped(u"QUJDQUJD!!").MostlyNotBase64());
    EXPECT_TRUE(mRadix64::CountSkipped(u"Dear John, thank you.").MostlyNotBase64());
}

TEST(DecodeText, PaddingInEveryPositionMatchesTheReference) {
    const std::u16string symbols = u"A/Q=";
    for (char16_t a : symbols)
        for (char16_t b : symbols)
            for (char16_t c : symbols)
                for (char16_t d : symbols) {
                    const std::u16string quad{a, b, c, d};
                    const std::u16string twice = quad + u"QUJD" + quad;
                    EXPECT_EQ(DecodeText(quad), Reference::Decode(quad)) << U8(quad);
                    EXPECT_EQ(DecodeText(twice), Reference::Decode(twice)) << U8(twice);
                }
}

TEST(Codec, AllByteValuesRoundTrip) {
    std::string bytes;
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    for (std::size_t cut = 0; cut < 3; ++cut) {
        const std::u16string text = Windows1252::FromBytes(bytes.substr(cut));
        EXPECT_EQ(DecodeText(EncodeText(text)), text) << "cut " << cut;
    }
}

// Bytes as they are (UTF-8, for one) encode as the same bytes held as Windows-1252 characters.
TEST(EncodeBytes, AgreesWithTheTextEncoderAtEveryLength) {
    std::mt19937 random(4455);
    std::string bytes;
    for (std::size_t length = 0; length < 3 * 1024 + 8; ++length) {
        const std::u16string expected = EncodeText(Windows1252::FromBytes(bytes));
        ASSERT_EQ(mRadix64::EncodeBytes(bytes), expected) << length;
        bytes.push_back(static_cast<char>(random() % 256));
    }
    EXPECT_EQ(mRadix64::EncodeBytes("\xE2\x82\xAC"), u"4oKs");
}

TEST(Codec, RandomTextsAgreeWithTheReference) {
    std::mt19937 random(20091508);
    // Mostly alphabet, with noise, padding, line breaks and characters without a byte.
    const std::u16string pool =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/==== \r\n-.\u00E9\u20AC"
        u"\u0142\U0001F600\u0081" +
        std::u16string(1, char16_t(0xDC00));
    for (int round = 0; round < 2000; ++round) {
        std::u16string text(random() % 40, u' ');
        for (char16_t& c : text) c = pool[random() % pool.size()];
        EXPECT_EQ(DecodeText(text), Reference::Decode(text)) << U8(text);
        const auto expected = Reference::Encode(text);
        if (expected) {
            EXPECT_EQ(EncodeText(text), *expected) << U8(text);
        } else {
            EXPECT_THROW(EncodeText(text), mRadix64::EncodeError) << U8(text);
        }
    }
}

// The codec keeps no state between calls: conversions on two threads at once, in the two
// alphabets, each give what they give alone, while the loops are switched between the vector and
// the portable ones meanwhile (a conversion keeps the loops it started with).
TEST(Codec, ConversionsOnTwoThreadsAtOnceGiveWhatTheyGiveAlone) {
    std::mt19937 random(2);
    const std::u16string pool = u"ABCXYZabcxyz0189+/-_= \r\n.\u00E9";
    std::vector<std::u16string> texts(64);
    for (std::u16string& text : texts) {
        text.resize(40 + random() % 120);
        for (char16_t& c : text) c = pool[random() % pool.size()];
    }
    struct Results {
        std::u16string standard, urlSafe, encoded;
        std::size_t skipped;
    };
    const auto convert = [](const std::u16string& text) {
        const std::u16string bytes = mRadix64::DecodeText(text);
        return Results{bytes, mRadix64::DecodeUrlSafe(text), mRadix64::EncodeText(bytes),
                       mRadix64::CountSkipped(text, mRadix64::Alphabet::UrlSafe).count};
    };
    std::vector<Results> alone;
    for (const std::u16string& text : texts) alone.push_back(convert(text));

    std::atomic<int> wrong{0};
    const auto run = [&](std::size_t start) {
        for (int round = 0; round < 400; ++round) {
            for (std::size_t k = start; k < texts.size(); k += 2) {
                const Results r = convert(texts[k]);
                wrong += r.standard != alone[k].standard || r.urlSafe != alone[k].urlSafe ||
                         r.encoded != alone[k].encoded || r.skipped != alone[k].skipped;
            }
        }
    };
    std::thread first(run, 0), second(run, 1);
    for (int k = 0; k < 200; ++k) {
        mRadix64::SetKernels(k % 2 ? mRadix64::Kernels::Portable : mRadix64::Kernels::Fastest);
        std::this_thread::yield();
    }
    first.join();
    second.join();
    mRadix64::SetKernels(mRadix64::Kernels::Fastest);
    EXPECT_EQ(wrong, 0) << "conversions that gave another result than alone";
}

}  // namespace
