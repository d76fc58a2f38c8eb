// SPDX-License-Identifier: MIT
// The fast codec against the plain reference, with the vector loops and with the portable ones:
// random texts, and inputs built to hit the edges of the blocks the fast loops work on.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceCodec.h"
#include "TestText.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace {

using mRadix64::DecodeText;
using mRadix64::EncodeText;
using mRadix64::Kernels;

// The first position of a character without a byte, as the reference sees it.
std::optional<std::size_t> FirstWithoutByte(const std::u16string& text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!Reference::ByteOf(text[k])) return k;
    }
    return std::nullopt;
}

// EncodeText agrees with the reference: the same result, or a failure naming the same place.
void ExpectEncodeAgrees(const std::u16string& text) {
    const auto expected = Reference::Encode(text);
    if (expected) {
        EXPECT_EQ(EncodeText(text), *expected) << U8(text);
        return;
    }
    try {
        EncodeText(text);
        ADD_FAILURE() << "no failure for " << U8(text);
    } catch (const mRadix64::EncodeError& e) {
        EXPECT_EQ(e.Position(), FirstWithoutByte(text).value()) << U8(text);
    }
}

void ExpectDecodeAgrees(const std::u16string& text) {
    EXPECT_EQ(DecodeText(text), Reference::Decode(text)) << U8(text);
}

std::u16string RandomText(std::mt19937& random, std::size_t length, const std::u16string& pool) {
    std::u16string text(length, u' ');
    for (char16_t& c : text) c = pool[random() % pool.size()];
    return text;
}

const std::u16string kAlphabet =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters a vector loop could mistake for alphabet characters or for their own bytes: low
// bytes that are letters ("A" in U+0141, U+8041, U+FF41), C1 controls without a byte, the
// code page's 0x80-0x9F row, surrogates, and the edges of the ranges the loops test.
const std::u16string kTricky =
    u"\u0141\u8041\uFF41\u0100\u0130\u002B\u012F\u0080\u0085\u009F\u0081\u008D\u20AC\u0178"
    u"\u00A0\u00FF\u007F\u0040\u005B\u0060\u007B\u002F\u003A\u0030\u0039\uFFFF\u7FFF\u8000" +
    std::u16string{char16_t(0xD800), char16_t(0xDC00), char16_t(0xDBFF), char16_t(0xDFFF)};

// The character of every byte.
std::u16string EveryByte() {
    std::u16string all;
    for (int b = 0; b < 256; ++b) all += Windows1252::ToChar(static_cast<unsigned char>(b));
    return all;
}

class FastCodec : public ::testing::TestWithParam<Kernels> {
  protected:
    void SetUp() override {
        mRadix64::SetKernels(GetParam());
        if (GetParam() == Kernels::Fastest && !mRadix64::VectorKernelsInUse()) {
            GTEST_SKIP() << "this processor has no vector loops (AVX2): the portable run covers it";
        }
    }
    void TearDown() override { mRadix64::SetKernels(Kernels::Fastest); }
};

TEST_P(FastCodec, RandomTextsOfEveryShortLengthAgree) {
    std::mt19937 random(1252);
    struct Pool {
        const char* name;
        std::u16string chars;
    } pools[] = {
        {"alphabet", kAlphabet},
        {"alphabet with noise and padding", kAlphabet + kAlphabet + u"==\r\n \t-." + kTricky},
        {"every byte's character", EveryByte()},
        {"mostly ASCII, now and then no byte", kAlphabet + kAlphabet + kAlphabet + kTricky},
    };
    for (const Pool& pool : pools) {
        SCOPED_TRACE(pool.name);
        for (std::size_t length = 0; length < 200; ++length) {
            for (int round = 0; round < 3; ++round) {
                const std::u16string text = RandomText(random, length, pool.chars);
                ExpectEncodeAgrees(text);
                ExpectDecodeAgrees(text);
            }
        }
    }
}

TEST_P(FastCodec, LongRandomTextsAgree) {
    std::mt19937 random(8151);
    const std::u16string everyByte = EveryByte();
    for (std::size_t length : {4096u, 65537u, 100002u}) {
        const std::u16string text = RandomText(random, length, everyByte);
        ExpectEncodeAgrees(text);
        // Its encoding in lines of 76 with CR LF, the shape of a pasted attachment.
        const std::u16string encoding = EncodeText(text);
        std::u16string pasted;
        for (std::size_t p = 0; p < encoding.size(); p += 76) {
            pasted += encoding.substr(p, 76) + u"\r\n";
        }
        EXPECT_EQ(DecodeText(pasted), text);
        ExpectDecodeAgrees(pasted);
        ExpectDecodeAgrees(RandomText(random, length, kAlphabet + u"\r\n=" + kTricky));
    }
}

// Every character of the code page, and a tricky one, in every position of the first blocks.
TEST_P(FastCodec, EveryCharacterInEveryPositionOfABlock) {
    std::mt19937 random(7);
    const std::u16string base = RandomText(random, 100, kAlphabet);
    const std::u16string candidates = kTricky + u"=\r\n " + EveryByte();
    for (char16_t c : candidates) {
        for (std::size_t at = 0; at < 70; ++at) {
            std::u16string text = base;
            text[at] = c;
            ExpectEncodeAgrees(text);
            ExpectDecodeAgrees(text);
        }
    }
}

// "=" anywhere: in every position, alone and in pairs, inside runs long enough for the vector
// loops, so that the group it shortens is followed by more.
TEST_P(FastCodec, PaddingAnywhere) {
    std::mt19937 random(9);
    const std::u16string base = RandomText(random, 96, kAlphabet);
    for (std::size_t at = 0; at < base.size(); ++at) {
        for (const std::u16string pad : {u"=", u"==", u"===", u"=\r\n="}) {
            std::u16string text = base;
            text.replace(at, pad.size(), pad);
            ExpectDecodeAgrees(text);
            ExpectDecodeAgrees(base.substr(0, at) + pad + base.substr(at));
        }
    }
}

// The first character without a byte is the one named, wherever it is and whatever follows.
TEST_P(FastCodec, EncodeNamesTheFirstCharacterWithoutAByte) {
    const std::u16string base(100, u'x');
    for (std::size_t at = 0; at < base.size(); ++at) {
        for (char16_t bad : {char16_t(0x0141), char16_t(0x0080), char16_t(0xD800)}) {
            std::u16string text = base;
            text[at] = bad;
            if (at + 5 < text.size()) text[at + 5] = u'\u0142';  // a later one is not named
            try {
                EncodeText(text);
                ADD_FAILURE() << "no failure at " << at;
            } catch (const mRadix64::EncodeError& e) {
                EXPECT_EQ(e.Position(), at);
                EXPECT_EQ(e.Character(), static_cast<char32_t>(bad));
            }
        }
    }
}

// Every byte value in every output position of a decoded block comes back as its character,
// the 0x80-0x9F row included.
TEST_P(FastCodec, EveryByteDecodesToItsCharacterInEveryPosition) {
    for (std::size_t shift = 0; shift < 30; ++shift) {
        std::string bytes(shift, 'a');
        for (int round = 0; round < 2; ++round) {
            for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
        }
        const std::u16string text = Windows1252::FromBytes(bytes);
        const std::u16string encoding = EncodeText(text);
        EXPECT_EQ(encoding, Reference::Encode(text).value());
        EXPECT_EQ(DecodeText(encoding), text) << "shift " << shift;
    }
}

// The URL-safe alphabet through the same loops: any text decodes as its standard twin ("-" and
// "_" for "+" and "/", which the URL-safe alphabet skips), in blocks long enough for the vector
// loops.
TEST_P(FastCodec, UrlSafeDecodingAgreesWithItsStandardTwin) {
    std::mt19937 random(4648);
    const std::u16string pool = kAlphabet + u"-_-_-_==\r\n" + kTricky;
    for (std::size_t length : {0u, 31u, 32u, 33u, 100u, 200u, 4097u, 10000u}) {
        for (int round = 0; round < 5; ++round) {
            const std::u16string text = RandomText(random, length, pool);
            std::u16string twin = text;
            for (char16_t& c : twin) {
                c = c == u'-' ? u'+' : c == u'_' ? u'/' : c == u'+' || c == u'/' ? u'.' : c;
            }
            ASSERT_EQ(mRadix64::DecodeUrlSafe(text), DecodeText(twin)) << U8(text);
        }
    }
}

// What a decoding skips, counted one character at a time by the rules.
void ExpectSkippedAgrees(const std::u16string& text) {
    const std::u16string alphabet = kAlphabet + u"=";
    const std::u16string spaces = u" \t\r\n\v\f";
    std::size_t count = 0, nonSpace = 0, first = std::u16string::npos;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (spaces.find(text[k]) != std::u16string::npos) continue;
        ++nonSpace;
        if (alphabet.find(text[k]) != std::u16string::npos) continue;
        if (count++ == 0) first = k;
    }
    const mRadix64::Skipped skipped = mRadix64::CountSkipped(text);
    EXPECT_EQ(skipped.count, count) << U8(text);
    EXPECT_EQ(skipped.nonSpace, nonSpace) << U8(text);
    EXPECT_EQ(skipped.first, first) << U8(text);
}

TEST_P(FastCodec, CountSkippedAgreesWithACountByHand) {
    std::mt19937 random(10);
    const std::u16string pool = kAlphabet + kAlphabet + u"==\r\n \t\v\f\b-._" + kTricky;
    for (std::size_t length = 0; length < 300; ++length) {
        ExpectSkippedAgrees(RandomText(random, length, pool));
    }
    // One character outside the alphabet in every position of the first blocks.
    const std::u16string base = RandomText(random, 100, kAlphabet);
    for (char16_t c : kTricky + u"\x08-_.") {
        for (std::size_t at = 0; at < 70; ++at) {
            std::u16string text = base;
            text[at] = c;
            ExpectSkippedAgrees(text);
        }
    }
}

// The plain encoding cut into lines of lineLength characters, each followed by LF; for 0, as it
// is.
std::string WrapByHand(const std::string& plain, std::size_t lineLength) {
    if (lineLength == 0) return plain;
    std::string wrapped;
    for (std::size_t p = 0; p < plain.size(); p += lineLength) {
        wrapped += plain.substr(p, lineLength) + "\n";
    }
    return wrapped;
}

std::string Narrow(const std::u16string& ascii) {
    return std::string(ascii.begin(), ascii.end());
}

// The lines the encoders write while encoding are the plain encoding wrapped afterwards: at
// lengths either side of whole lines (60 input characters make 80), of the loops' chunks (3072
// characters) and of a chunk ending exactly at a line's end (15360), for text, for bytes and for
// bytes handed over while they are encoded, with
// the code page's 0x80-0x9F row in most vector blocks and in none.
TEST_P(FastCodec, LinesWrittenWhileEncodingAreThePlainEncodingWrapped) {
    std::mt19937 random(80);
    std::vector<std::size_t> lengths{0, 1, 2, 3};
    for (std::size_t edge : {60u, 120u, 180u, 600u, 3072u, 3120u, 6144u, 15360u}) {
        for (std::size_t k = edge - 4; k <= edge + 4; ++k) lengths.push_back(k);
    }
    const std::u16string mostlyAscii = kAlphabet + u" \r\n" + kAlphabet + u"\u20AC\u00E9";
    for (std::size_t lineLength : {80u, 76u, 4u, 0u}) {
        for (std::size_t length : lengths) {
            for (const std::u16string& pool : {EveryByte(), mostlyAscii}) {
                const std::u16string text = RandomText(random, length, pool);
                const mRadix64::Encoding encoding =
                    mRadix64::EncodeTextToAscii(text, lineLength, true);
                ASSERT_EQ(encoding.plain, Narrow(Reference::Encode(text).value())) << length;
                ASSERT_EQ(encoding.lines, WrapByHand(encoding.plain, lineLength))
                    << length << " in lines of " << lineLength;
                const std::string bytes = Windows1252::ToBytes(text).value();
                const mRadix64::Encoding ofBytes =
                    mRadix64::EncodeBytesToAscii(bytes, lineLength, true);
                ASSERT_EQ(ofBytes.plain, encoding.plain) << length;
                ASSERT_EQ(ofBytes.lines, encoding.lines) << length << " in lines of " << lineLength;
                // Without lines: the plain encoding alone.
                const mRadix64::Encoding plainOnly =
                    mRadix64::EncodeBytesToAscii(bytes, lineLength, false);
                ASSERT_EQ(plainOnly.plain, encoding.plain) << length;
                ASSERT_TRUE(plainOnly.lines.empty()) << length;
                // The same bytes handed over as they are encoded, a few at a time.
                std::size_t given = 0;
                const auto next = [&](unsigned char* out, std::size_t count) {
                    ASSERT_LE(given + count, bytes.size());
                    std::memcpy(out, bytes.data() + given, count);
                    given += count;
                };
                const mRadix64::Encoding streamed =
                    mRadix64::EncodeByteStream(bytes.size(), next, lineLength, true);
                EXPECT_EQ(given, bytes.size()) << length;
                ASSERT_EQ(streamed.plain, encoding.plain) << length;
                ASSERT_EQ(streamed.lines, encoding.lines)
                    << length << " in lines of " << lineLength;
            }
        }
    }
    // A line that would cut a group in two is refused.
    EXPECT_THROW(mRadix64::EncodeTextToAscii(u"abc", 78, true), std::invalid_argument);
}

// The entry points that write bytes agree with their UTF-16 twins and with the reference: the
// encoding of a text and of its bytes, a failure at the same character, and the bytes decoded
// from UTF-16 text and from the same text in one byte a character, across the vector blocks'
// edges and with the characters a vector loop could mistake.
TEST_P(FastCodec, ByteEntryPointsAgreeWithTheirUtf16Twins) {
    std::mt19937 random(1252);
    const std::u16string base64Ish = kAlphabet + u"=\r\n \u20AC\u00FF\u0080";
    for (std::size_t length : {0u, 1u, 3u, 23u, 24u, 25u, 31u, 32u, 33u, 95u, 96u, 97u, 5000u}) {
        for (const std::u16string& pool : {EveryByte(), kTricky, base64Ish}) {
            const std::u16string text = RandomText(random, length, pool);
            const std::optional<std::u16string> expected = Reference::Encode(text);
            if (expected) {
                EXPECT_EQ(mRadix64::EncodeTextToAscii(text, 0, false).plain, Narrow(*expected));
                EXPECT_EQ(mRadix64::EncodeText(text), *expected);
                const std::string bytes = Windows1252::ToBytes(text).value();
                EXPECT_EQ(mRadix64::EncodeBytesToAscii(bytes, 0, false).plain, Narrow(*expected));
                EXPECT_EQ(mRadix64::EncodeBytes(bytes), *expected);
                // The same text in one byte a character decodes to the same bytes.
                EXPECT_EQ(mRadix64::DecodeToBytes(std::string_view(bytes)),
                          Windows1252::ToBytes(Reference::Decode(text)).value())
                    << U8(text);
            } else {
                std::optional<std::size_t> ascii, wide;
                try {
                    mRadix64::EncodeTextToAscii(text, 80, true);
                } catch (const mRadix64::EncodeError& e) {
                    ascii = e.Position();
                }
                try {
                    mRadix64::EncodeText(text);
                } catch (const mRadix64::EncodeError& e) {
                    wide = e.Position();
                }
                EXPECT_EQ(ascii, FirstWithoutByte(text)) << U8(text);
                EXPECT_EQ(wide, FirstWithoutByte(text)) << U8(text);
            }
            const std::u16string decoded = Reference::Decode(text);
            EXPECT_EQ(mRadix64::DecodeToBytes(std::u16string_view(text)),
                      Windows1252::ToBytes(decoded).value())
                << U8(text);
            EXPECT_EQ(DecodeText(text), decoded) << U8(text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastCodec, ::testing::Values(Kernels::Fastest, Kernels::Portable),
                         [](const auto& info) {
                             return info.param == Kernels::Fastest ? "Vector" : "Portable";
                         });

}  // namespace
