// SPDX-License-Identifier: MIT
// The charsets mail declares, by their names and aliases; reading bytes through a converter's
// tables; UTF-16 and UTF-32 read by the program itself. No system converter here: the fake ones
// below say exactly what they read.
#include "Charsets.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "CharsetConverter.h"
#include "TestText.h"
#include "UnicodeForms.h"

namespace {

std::string NameOf(const Charsets::Charset* charset) {
    return charset ? charset->name : "<none>";
}

// The cases expect case, quotes, surrounding spaces and the choice of '-', '_' or no separator not
// to matter. A no-break space, a "//TRANSLIT" suffix, a bare "x-" and a 100-letter label all find
// nothing.
TEST(Charsets, LabelsFindTheirCharset) {
    const struct {
        std::u16string label;
        const char* name;  // nullptr: none
    } cases[] = {
        {u"utf-8", "UTF-8"},
        {u"UTF8", "UTF-8"},
        {u"utf_8", "UTF-8"},
        {u" \"UTF-8\" ", "UTF-8"},
        {u"windows-1252", "windows-1252"},
        {u"x-cp1252", "windows-1252"},
        {u"ISO-8859-1", "windows-1252"},
        {u"iso_8859-1:1987", "windows-1252"},
        {u"ISO8859-1", "windows-1252"},
        {u"latin1", "windows-1252"},
        {u"us-ascii", "windows-1252"},
        {u"ANSI_X3.4-1968", "windows-1252"},
        {u"iso-8859-15", "ISO-8859-15"},
        {u"Latin-9", "ISO-8859-15"},
        {u"ISO-8859-11", "ISO-8859-11"},
        {u"iso-8859-8-i", "ISO-8859-8-I"},
        {u"koi8-r", "KOI8-R"},
        {u"KOI8_U", "KOI8-U"},
        {u"cp1251", "windows-1251"},
        {u"Windows-1258", "windows-1258"},
        {u"cp866", "IBM866"},
        {u"shift_jis", "Shift_JIS"},
        {u"x-sjis", "Shift_JIS"},
        {u"Windows-31J", "Shift_JIS"},
        {u"CP932", "Shift_JIS"},
        {u"euc-jp", "EUC-JP"},
        {u"x-euc-jp", "EUC-JP"},
        {u"iso-2022-jp", "ISO-2022-JP"},
        {u"ks_c_5601-1987", "EUC-KR"},
        {u"euc-kr", "EUC-KR"},
        {u"gb2312", "GB2312"},
        {u"GBK", "GBK"},
        {u"gb18030", "GB18030"},
        {u"big5", "Big5"},
        {u"utf-16", "UTF-16"},
        {u"UTF-16LE", "UTF-16LE"},
        {u"utf-7", "UTF-7"},
        {u"x-mac-cyrillic", "x-mac-cyrillic"},
        {u"x-unknown", nullptr},
        {u"x-", nullptr},
        {u"koi8-z", nullptr},
        {u"", nullptr},
        {u"utf-8\u00A0", nullptr},
        {u"utf-8//TRANSLIT", nullptr},
        {std::u16string(100, u'a'), nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(Charsets::Find(c.label)), c.name ? c.name : "<none>") << U8(c.label);
    }
    // Every charset is found by its own name and by each of its labels (so that no label names
    // two), and its system names are given.
    for (const Charsets::Charset& charset : Charsets::All()) {
        // Compares pointers, so the name must lead to the very entry in All() and not merely to
        // one with an equal name.
        EXPECT_EQ(Charsets::Find(std::string_view(charset.name)), &charset) << charset.name;
        EXPECT_NE(std::string(charset.iconvName), "") << charset.name;
        // keys holds the labels as one space-separated string, read word by word. A label shared
        // by two charsets would find only one of them, and the other would fail here.
        std::istringstream keys(charset.keys);
        std::string key;
        while (keys >> key) EXPECT_EQ(NameOf(Charsets::Find(std::string_view(key))), charset.name);
    }
}

// A made-up double-byte charset, read whole the way a system converter reads one: ASCII as
// itself; 0xA0 to 0xFE a first byte, with a second byte of 0x40 to 0xFE a CJK character;
// 0xFF alone the character U+00FF; anything else a byte it cannot read, after which it goes on
// with the next byte. Counts the calls.
class FakeDoubleByte : public CharsetConverter {
  public:
    // Reads left to right in one pass. For example, A5 41 is one character, 0x4E00 + 5*256 + 0x41
    // = U+5341. A5 alone at the end gives U+FFFD and one bad byte.
    std::optional<CharsetReading> Convert(const Charsets::Charset&,
                                          std::string_view bytes) override {
        // Lets the table test tell whether Read went back to a whole conversion.
        ++calls;
        CharsetReading out;
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            const auto b = static_cast<unsigned char>(bytes[k]);
            // 0xFF is tested first, so it never starts a pair even though it is at least 0xA0;
            // 0x80 to 0x9F fall through to the bad-byte branch.
            if (b < 0x80 || b == 0xFF) {
                out.text += static_cast<char16_t>(b);
            } else if (b >= 0xA0 && k + 1 < bytes.size() &&
                       static_cast<unsigned char>(bytes[k + 1]) >= 0x40 &&
                       static_cast<unsigned char>(bytes[k + 1]) != 0xFF) {
                // ++k takes the second byte. The largest result, 0x4E00 + 0x5E*256 + 0xFE =
                // U+ACFE, still fits in one char16_t.
                out.text += static_cast<char16_t>(0x4E00 + (b - 0xA0) * 256 +
                                                  static_cast<unsigned char>(bytes[++k]));
            } else {
                // A lead byte at the end, or one followed by a byte below 0x40 or 0xFF, costs one
                // U+FFFD and one bad byte; the next byte is then read afresh, so A5 30 gives
                // U+FFFD then '0'.
                out.text += u'\uFFFD';
                ++out.badBytes;
            }
        }
        return out;
    }
    std::size_t calls = 0;
};

// Only its DoubleByte kind matters here, since the fake converters ignore the charset they are
// handed.
const Charsets::Charset kFakeDoubleByte{"fake", "FAKE", 0, Charsets::Kind::DoubleByte};

// Draws n bytes from pool with replacement, so the letters listed twice in pool come up more
// often.
std::string RandomBytes(std::mt19937& random, std::size_t n, const std::string& pool) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = pool[random() % pool.size()];
    return bytes;
}

// For every length from 0 to 199, Read through the table must agree with one whole Convert, in
// text and bad-byte count. This includes pairs cut at the end and stray bytes.
TEST(CharsetConverter, ATableReadsAsTheWholeConversionDoesAndIsAskedForOnce) {
    FakeDoubleByte fake;
    // A fixed seed, so a failure repeats with the same bytes.
    std::mt19937 random(932);
    std::string pool;
    for (int b = 0; b < 256; ++b) pool += static_cast<char>(b);
    // Adds weight to ASCII beside the 256 single values, so long plain runs occur between lead
    // bytes.
    pool += "abcdefghABCDEFGH\r\n";  // long ASCII runs too
    for (std::size_t length = 0; length < 200; ++length) {
        const std::string bytes = RandomBytes(random, length, pool);
        const std::optional<CharsetReading> read = fake.Read(kFakeDoubleByte, bytes);
        const std::optional<CharsetReading> whole = fake.Convert(kFakeDoubleByte, bytes);
        ASSERT_TRUE(read && whole);
        EXPECT_EQ(read->text, whole->text) << length;
        EXPECT_EQ(read->badBytes, whole->badBytes) << length;
    }
    // Once built, the table serves every later reading: only the whole conversions above called.
    const std::size_t calls = fake.calls;
    // 1000 bytes of 0xA5 make 500 pairs. An unchanged call count shows this reading came from the
    // table built in the loop, not from a new conversion.
    fake.Read(kFakeDoubleByte, std::string(1000, '\xA5'));
    EXPECT_EQ(fake.calls, calls);
}

// A converter that reads each byte as the given function says, or cannot convert at all.
class FakeByByte : public CharsetConverter {
  public:
    // The function gives each byte's characters, or nullopt to make the whole conversion fail.
    explicit FakeByByte(std::function<std::optional<std::u16string>(unsigned char)> read)
        : read_(std::move(read)) {}
    std::optional<CharsetReading> Convert(const Charsets::Charset&,
                                          std::string_view bytes) override {
        CharsetReading out;
        for (char b : bytes) {
            const std::optional<std::u16string> c = read_(static_cast<unsigned char>(b));
            // One unreadable byte fails the whole Convert, with no partial text.
            if (!c) return std::nullopt;
            out.text += *c;
        }
        return out;
    }

  private:
    std::function<std::optional<std::u16string>(unsigned char)> read_;
};

TEST(CharsetConverter, WhatATableCannotHoldIsReadWholeAndNoConversionIsNone) {
    // The charset is single-byte, so Read would use a byte table. Byte 0x82 reads as two
    // characters, and the expected text shows Read falls back to reading the bytes whole.
    const Charsets::Charset singleByte{"one", "ONE", 0, Charsets::Kind::SingleByte};
    // Byte 0x82 reads as two characters, as a few Indic charsets do.
    FakeByByte several([](unsigned char b) -> std::optional<std::u16string> {
        if (b == 0x82) return u"\u0BB8\u0BCD";
        return std::u16string(1, static_cast<char16_t>(b));
    });
    const std::optional<CharsetReading> reading = several.Read(singleByte, "a\x82z");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, u"a\u0BB8\u0BCDz");
    FakeByByte none([](unsigned char) { return std::optional<std::u16string>(); });
    // Both kinds of charset must pass the converter's failure on as no reading, rather than as
    // replacement characters.
    EXPECT_FALSE(none.Read(singleByte, "abc"));
    EXPECT_FALSE(none.Read(kFakeDoubleByte, "abc"));
}

// With a null converter, UTF-8 and windows-1252 labels, iso-8859-1 among them, are still read,
// while koi8-r and unknown labels give no reading.
TEST(Charsets, UtfEightAndWindows1252AreReadWithoutAConverter) {
    const struct {
        std::u16string label;
        std::string bytes;
        std::optional<std::u16string> text;
        // Defaults to zero, so clean cases can leave it out.
        std::size_t badBytes = 0;
    } cases[] = {
        {u"utf-8",
         "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
         "e",
         u"Gr\u00FC\u00DFe"},
        {u"UTF8", "a\xC3z\xF0\x9F", u"a\uFFFDz\uFFFD", 3},
        {u"windows-1252", "\x80\x81\xFF", u"\u20AC\u0081\u00FF"},
        {u"iso-8859-1", "\x93q\x94", u"\u201Cq\u201D"},
        {u"koi8-r", "\xF0", std::nullopt},
        {u"no-such", "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<CharsetReading> reading = Charsets::Read(c.label, c.bytes, nullptr);
        ASSERT_EQ(reading.has_value(), c.text.has_value()) << U8(c.label);
        if (!reading) continue;
        // Reached only when both sides have a value, as the ASSERT above requires.
        EXPECT_EQ(reading->text, *c.text) << U8(c.label);
        EXPECT_EQ(reading->badBytes, c.badBytes) << U8(c.label);
    }
}

// Without a mark, Utf16 and Utf32 read little-endian. A leading mark sets the order and is
// dropped, but a form whose order is stated keeps it as U+FEFF. A lone surrogate costs 2 bad
// bytes; UTF-32 past U+10FFFF or a surrogate costs 4; a cut-off tail costs its length, so 3D D8 00
// gives one U+FFFD for 3 bytes.
TEST(UnicodeForms, ReadsUtf16AndUtf32AsGlibcDoes) {
    using Charsets::Form;
    const struct {
        const char* what;
        Form form;
        std::string bytes;
        std::u16string text;
        std::size_t badBytes;
    } cases[] = {
        {"no byte order mark: little-endian", Form::Utf16, std::string("A\0B\0", 4), u"AB", 0},
        {"a little-endian mark", Form::Utf16,
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         u"A", 0},
        {"a big-endian mark", Form::Utf16, std::string("\xFE\xFF\0A", 4), u"A", 0},
        {"a mark kept where the order is stated", Form::Utf16LE,
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         u"\uFEFFA", 0},
        {"big-endian", Form::Utf16BE, std::string("\0A\xD8\x3D\xDE\x00", 6), u"A\U0001F600", 0},
        {"an odd byte at the end", Form::Utf16LE, std::string("A\0B", 3), u"A\uFFFD", 1},
        {"a high surrogate alone", Form::Utf16LE,
         std::string("\0\xD8"
                     "A\0",
                     4),
         u"\uFFFDA", 2},
        {"a low surrogate alone", Form::Utf16LE,
         std::string("\0\xDC"
                     "A\0",
                     4),
         u"\uFFFDA", 2},
        {"a pair cut off", Form::Utf16LE, std::string("A\0\x3D\xD8\x00", 5), u"A\uFFFD", 3},
        {"UTF-32, no mark", Form::Utf32, std::string("A\0\0\0\0\xF6\x01\0", 8), u"A\U0001F600", 0},
        {"UTF-32, big-endian mark", Form::Utf32, std::string("\0\0\xFE\xFF\0\0\0A", 8), u"A", 0},
        {"UTF-32 past U+10FFFF", Form::Utf32BE, std::string("\0\x11\0\0\0\0\0A", 8), u"\uFFFDA", 4},
        {"UTF-32 surrogate", Form::Utf32LE, std::string("\0\xD8\0\0", 4), u"\uFFFD", 4},
        {"UTF-32 cut off", Form::Utf32LE, std::string("A\0\0\0B\0", 6), u"A\uFFFD", 2},
        {"nothing", Form::Utf16, "", u"", 0},
    };
    for (const auto& c : cases) {
        // Returns a reading, not an optional: these forms never fail as a whole, only byte by
        // byte.
        const CharsetReading reading = UnicodeForms::Read(c.form, c.bytes);
        EXPECT_EQ(reading.text, c.text) << c.what;
        EXPECT_EQ(reading.badBytes, c.badBytes) << c.what;
    }
}

}  // namespace
