// SPDX-License-Identifier: MIT
// What people paste out of mail besides a Base64 part: quoted-printable bodies, header lines
// with encoded words, data: URIs and URL-safe tokens; and the name a media type gives a result.
#include <gtest/gtest.h>

#include "CharsetReadings.h"
#include "DataUri.h"
#include "HeaderLines.h"
#include "MailParts.h"
#include "MimeFileName.h"
#include "QuotedPrintable.h"
#include "TestText.h"
#include "UrlSafeBase64.h"

namespace {

// ---- Quoted-printable ------------------------------------------------------------------------

// Expected bytes made with Python's email.quoprimime.body_decode(text, eol="\r\n") (less the
// stray CR it leaves where the text has no final line break). Where quopri (binascii.a2b_qp,
// which Message.get_payload(decode=True) uses) reads otherwise, the comment says how.
TEST(QuotedPrintable, DecodesAsMailProgramsDo) {
    const struct {
        std::u16string body;
        std::string bytes;
        // Cases that give two fields expect no bad escape. An "=" counts as bad when two hex
        // digits, spaces or tabs and a line break, or the end of the body do not follow it, and it
        // is then copied as written. In "==41" the first "=" is bad and kept, while the "=41"
        // after it still decodes, giving "=A" with one bad escape.
        std::size_t badEscapes = 0;
    } cases[] = {
        {u"abc", "abc"},
        {u"caf=C3=A9", "caf\xC3\xA9"},
        {u"caf=c3=a9", "caf\xC3\xA9"},  // lower-case hex digits
        {u"soft=\r\nbreak", "softbreak"},
        {u"soft=\nbreak", "softbreak"},
        {u"soft= \t\r\nbreak", "softbreak"},  // quopri: "= \t" and the break kept as written
        {u"trailing   \r\nspace\t\r\n", "trailing\r\nspace\r\n"},  // quopri keeps the spaces
        {u"bad=4G", "bad=4G", 1},
        {u"a=2", "a=2", 1},
        {u"= 41", "= 41", 1},
        {u"==41", "=A", 1},  // quopri: "=41"
        {u"end=", "end"},    // a soft break at the very end of the body
        {u"=", ""},
        {u"=\r\n", ""},
        {u"a=\r\n=\r\nb", "ab"},
        {u"x=20\r\n", "x \r\n"},
        {u"=3D=3d", "=="},
        {u"line1\r\n\r\nline3\r\n", "line1\r\n\r\nline3\r\n"},
        {u"lone\rcr", "lone\r\ncr"},  // quopri keeps a lone CR or LF as it is
        {u"lone\nlf", "lone\r\nlf"},
        {u"=F0=9F=98=80!", "\xF0\x9F\x98\x80!"},
        {u"A=0D=0AB", "A\r\nB"},
        {u"", ""},
    };
    // Each case also checks that nothing is counted as not ASCII, which holds because every body
    // above is ASCII. The expected bytes show line breaks coming out as CR LF, a lone CR or LF
    // included, with spaces and tabs before a break dropped.
    for (const auto& c : cases) {
        const QuotedPrintable::Decoded decoded = QuotedPrintable::Decode(c.body);
        EXPECT_EQ(decoded.bytes, c.bytes) << U8(c.body);
        EXPECT_EQ(decoded.badEscapes, c.badEscapes) << U8(c.body);
        EXPECT_EQ(decoded.notAscii, 0u) << U8(c.body);
    }
    // Characters quoted-printable never holds are kept, as their UTF-8, and counted.
    const QuotedPrintable::Decoded pasted =
        QuotedPrintable::Decode(u"caf\u00E9 \U0001F600" + std::u16string(1, char16_t(0xD800)));
    // The é becomes C3 A9 and the surrogate pair of U+1F600 becomes its four UTF-8 bytes. The lone
    // high surrogate 0xD800 becomes EF BF BD, the UTF-8 of U+FFFD.
    EXPECT_EQ(pasted.bytes, "caf\xC3\xA9 \xF0\x9F\x98\x80\xEF\xBF\xBD");
    // Three are counted for four non-ASCII code units, so the count is per character, with the
    // pair counting once.
    EXPECT_EQ(pasted.notAscii, 3u);
}

// The quoted-printable part of a real message, pasted as the box holds it (CR LF), gives the
// bytes Python's email package gives (get_payload(decode=True)), with its line break as pasted.
TEST(QuotedPrintable, ARealPart) {
    const std::string message = ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/cpython_msg_10.txt");
    // An empty read stops the test here, before the searches below run on nothing.
    ASSERT_FALSE(message.empty());
    const std::size_t header = message.find("Content-Transfer-Encoding: Quoted-Printable");
    ASSERT_NE(header, std::string::npos);
    // The body starts after the first blank line that follows the header. It ends before the line
    // break that opens the boundary line, so that break is not part of the pasted text.
    const std::size_t body = message.find("\n\n", header) + 2;
    const std::size_t end = message.find("\n--BOUNDARY", body);
    std::u16string pasted;
    // A CR goes before each LF, as the box holds line breaks. Each byte is widened through
    // unsigned char, so bytes from 0x80 up become U+0080 to U+00FF rather than sign-extended
    // values.
    for (char c : message.substr(body, end - body)) {
        if (c == '\n') pasted += u'\r';
        pasted += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    // Bytes are compared, not text. The final CR LF is the pasted line break, kept by the decoder.
    EXPECT_EQ(QuotedPrintable::Decode(pasted).bytes,
              "\xA1This is a Quoted Printable encoded message!\r\n");
}

// A body of a hundred megabytes whose last character is a lone "=": one pass, every byte kept.
TEST(QuotedPrintable, AHugeBodyEndingInEquals) {
    std::u16string body;
    // Each 57-unit line decodes to 48 bytes: "=C3=A9" gives two bytes, the soft break after "lait"
    // vanishes, "=3D" gives "=", and the final CR LF stays.
    const std::u16string line = u"caf=C3=A9 au lait=\r\n and a line that goes on and on =3D\r\n";
    while (body.size() < 100'000'000) body += line;
    body += u"=";
    const QuotedPrintable::Decoded decoded = QuotedPrintable::Decode(body);
    // The loop stops at the first size reaching 100,000,000, after 1,754,386 lines of 57 units.
    // Less the final "=", the size divides exactly, and that "=" is a soft break at the end that
    // adds no byte and no bad escape, so 84,210,528 bytes are expected.
    const std::size_t lines = (body.size() - 1) / line.size();
    EXPECT_EQ(decoded.bytes.size(), lines * 48);
    EXPECT_EQ(decoded.bytes.substr(0, 48),
              "caf\xC3\xA9 au lait and a line that goes on and on =\r\n");
    EXPECT_EQ(decoded.badEscapes, 0u);
}

// ---- Header lines with encoded words ---------------------------------------------------------

TEST(HeaderLines, DecodeAsPythonsEmailShowsThem) {
    const std::vector<HeaderLinesCase> cases = LoadHeaderLines("header_lines.tsv");
    // More than ten cases guards against a fixture that failed to load or was cut short.
    ASSERT_GT(cases.size(), 10u);
    for (const HeaderLinesCase& c : cases) {
        // Any pasted line holding "=?" must be recognised as header lines, so recognition is
        // checked on the same fixture that decoding is.
        EXPECT_TRUE(HeaderLines::HoldsEncodedWords(c.pasted) ||
                    c.pasted.find(u"=?") == std::u16string::npos)
            << U8(c.pasted);
        const HeaderLines::Decoded decoded = HeaderLines::Decode(c.pasted, nullptr);
        EXPECT_EQ(U8(decoded.text), U8(c.shown)) << U8(c.pasted);
        EXPECT_EQ(decoded.badBytes, 0u) << U8(c.pasted);
        // Every charset in the fixture is one that Decode reads with nullptr passed, so none may
        // be reported unread.
        EXPECT_TRUE(decoded.unreadCharsets.empty()) << U8(c.pasted);
    }
}

// Where the program keeps what Python's email would change: a word in a charset not read here
// stays as written (Python reads its bytes as ASCII), quotes stay, a broken word stays.
TEST(HeaderLines, WhatCannotBeReadStaysAsWritten) {
    const struct {
        const char* what;
        std::u16string pasted, shown;
        // words counts only the encoded words that were decoded. Words left as written, for a
        // charset not read or a malformed form, are not counted.
        std::size_t words, badBytes;
        // unread lists each charset once, so KOI8-R written in two spellings below appears a
        // single time.
        std::vector<std::u16string> unread;
    } cases[] = {
        {"an unknown charset",
         u"Subject: =?x-martian?q?abc?= and =?utf-8?q?x?=",
         u"Subject: =?x-martian?q?abc?= and x",
         1,
         0,
         {u"x-martian"}},
        {"a charset no converter reads, twice",
         u"Subject: =?koi8-r?q?a?= =?KOI8-R?q?b?= =?utf-8?q?c?=",
         u"Subject: =?koi8-r?q?a?= =?KOI8-R?q?b?= c",
         1,
         0,
         {u"koi8-r"}},
        {"a word in quotes",
         u"From: \"=?utf-8?q?J=C3=BCrgen?=\" <j@example.com>",
         u"From: \"J\u00FCrgen\" <j@example.com>",
         1,
         0,
         {}},
        {"broken UTF-8 shows as U+FFFD",
         u"Subject: =?utf-8?q?a=FFb?=",
         u"Subject: a\uFFFDb",
         1,
         1,
         {}},
        {"a malformed word",
         u"Subject: =?utf-8?x?abc?= =?utf-8?q?a=4?=",
         u"Subject: =?utf-8?x?abc?= =?utf-8?q?a=4?=",
         0,
         0,
         {}},
        {"folded lines without words", u"To: a,\r\n\tb\r\nCc: c", u"To: a,\tb\r\nCc: c", 0, 0, {}},
    };
    for (const auto& c : cases) {
        const HeaderLines::Decoded decoded = HeaderLines::Decode(c.pasted, nullptr);
        // In the broken case, =FF is one bad byte shown as U+FFFD. In the folded case, the break
        // before a tab-led continuation goes and the tab stays, while the break before "Cc:" is
        // kept.
        EXPECT_EQ(U8(decoded.text), U8(c.shown)) << c.what;
        EXPECT_EQ(decoded.words, c.words) << c.what;
        EXPECT_EQ(decoded.badBytes, c.badBytes) << c.what;
        EXPECT_EQ(decoded.unreadCharsets, c.unread) << c.what;
    }
}

TEST(HeaderLines, RecognisesHeaderLinesNotBodies) {
    const struct {
        const char* what;
        std::u16string text;
        // headerLines is true only for header lines holding a well-formed encoded word, even in a
        // charset not read. Blank lines after them, with nothing but white space, keep it true; a
        // body or MIME part after a blank line makes it false.
        bool headerLines;
    } cases[] = {
        {"a subject", u"Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=", true},
        {"a bare word", u"=?iso-8859-1?Q?J=FCrgen?=", true},
        {"a header block and blank lines after it",
         u"From: =?utf-8?q?a?= <a@b>\r\nSubject: x\r\n\r\n  \r\n", true},
        {"a word in an unknown charset", u"Subject: =?x-martian?q?abc?=", true},
        {"a message with a body", u"Subject: =?utf-8?q?a?=\r\n\r\nSGVsbG8=", false},
        {"a part with a named attachment",
         u"--b\r\nContent-Type: image/png; name=\"=?UTF-8?B?4oKs?=\"\r\n\r\niVBORw0KGgo=\r\n--b--",
         false},
        {"no encoded word", u"Subject: Hello", false},
        {"a malformed word", u"Subject: =?utf-8?x?abc?=", false},
        {"Base64", u"SGVsbG8sIHdvcmxkIQ==", false},
        {"nothing", u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderLines::HoldsEncodedWords(c.text), c.headerLines) << c.what;
    }
}

// ---- data: URIs ------------------------------------------------------------------------------

TEST(DataUri, FoundWhereTheTextStartsOrInASnippet) {
    const struct {
        const char* what;
        std::u16string text;
        std::optional<std::u16string> payload;  // nothing: no data: URI
        std::u16string mediaType = u"", charset = u"";
        // When the header names no media type, the defaults text/plain and US-ASCII appear. A
        // media type without a charset leaves charset empty. The media type comes back lower-cased
        // ("Image/PNG" gives "image/png"), while the charset keeps its case and loses its quotes.
        bool base64 = false;
    } cases[] = {
        {"alone", u"data:image/png;base64,iVBORw0KGgo=", u"iVBORw0KGgo=", u"image/png", u"", true},
        {"any case, white space around", u"  \r\nDATA:Image/PNG;BASE64,iVBO\r\nRw==\r\n",
         u"iVBO\r\nRw==", u"image/png", u"", true},
        {"no media type", u"data:,Hello%2C%20World", u"Hello%2C%20World", u"text/plain",
         u"US-ASCII", false},
        {"only base64", u"data:;base64,SGk=", u"SGk=", u"text/plain", u"US-ASCII", true},
        {"a charset", u"data:text/plain;charset=UTF-8;base64,w6k=", u"w6k=", u"text/plain",
         u"UTF-8", true},
        {"a quoted charset", u"data:text/html;charset=\"utf-8\",<b>", u"<b>", u"text/html",
         u"utf-8", false},
        {"a bare word stylesheets write", u"data:image/svg+xml;utf8,%3Csvg%3E", u"%3Csvg%3E",
         u"image/svg+xml", u"", false},
        {"in an img tag", u"<img alt=\"dot\" src=\"data:image/gif;base64,R0lGOD==\" />",
         u"R0lGOD==", u"image/gif", u"", true},
        {"in single quotes", u"<img src='data:image/png;base64,AAAA'>", u"AAAA", u"image/png", u"",
         true},
        {"in CSS", u"background: url(data:image/png;base64,QUJD) no-repeat;", u"QUJD", u"image/png",
         u"", true},
        {"in JSON", u"{\"icon\": \"data:image/webp;base64,UklG\"}", u"UklG", u"image/webp", u"",
         true},
        {"an unquoted attribute", u"<img src=data:image/png;base64,QUJD width=1>", u"QUJD",
         u"image/png", u"", true},
        {"in prose", u"Here is the data: SGVsbG8=", std::nullopt},
        {"no comma", u"data:image/png;base64", std::nullopt},
        {"not a media type", u"data:image;base64,QUJD", std::nullopt},
        {"a space in the header", u"data:image/png; base64,QUJD", std::nullopt},
        {"a quote in a quoted header", u"\"data:text/plain;charset=\"x\",abc\"", std::nullopt},
        {"Base64", u"ZGF0YTppbWFnZS9wbmc=", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<DataUri::Found> found = DataUri::Find(c.text);
        // A URI counts only with a media type holding "/" or none, no space in its header, and a
        // comma. "data:" in prose is not one.
        ASSERT_EQ(found.has_value(), c.payload.has_value()) << c.what;
        if (!found) continue;
        // The payload is checked as positions into the pasted text. It may hold line breaks
        // ("iVBO\r\nRw==") and ends before the quote, parenthesis or space that closes it in
        // markup, CSS or JSON, with white space after it left out.
        EXPECT_EQ(U8(c.text.substr(found->payloadStart, found->payloadEnd - found->payloadStart)),
                  U8(*c.payload))
            << c.what;
        EXPECT_EQ(U8(found->mediaType), U8(c.mediaType)) << c.what;
        EXPECT_EQ(U8(found->charset), U8(c.charset)) << c.what;
        EXPECT_EQ(found->base64, c.base64) << c.what;
    }
    // PercentDecoded gives bytes. Escapes with two hex digits decode in either case, "%2%" and
    // "%zz" stay as written, and the é, outside ASCII, comes out as C3 A9.
    EXPECT_EQ(DataUri::PercentDecoded(u"Hello%2C%20World%e2%82%ac%2%zz \u00E9"),
              "Hello, World\xE2\x82\xAC%2%zz \xC3\xA9");
}

// A data: URI of five hundred megabytes: found by looking at its start and scanning for its
// end once, nothing copied.
TEST(DataUri, AHugeUriIsFoundInOnePass) {
    std::u16string text = u"<img src=\"data:image/png;base64,";
    const std::size_t start = text.size();
    // Reserving room for the two closing characters up front keeps the later append from
    // reallocating a buffer of about a gigabyte.
    text.reserve(start + 500'000'002);
    text.resize(start + 500'000'000, u'A');
    text += u"\">";
    const std::optional<DataUri::Found> found = DataUri::Find(text);
    ASSERT_TRUE(found);
    // payloadStart is the end of the prefix, and payloadEnd stops before the closing quote and
    // bracket, two units from the end.
    EXPECT_EQ(found->payloadStart, start);
    EXPECT_EQ(found->payloadEnd, text.size() - 2);
    // The same without its start: no data: URI, and no search through the rest.
    EXPECT_FALSE(DataUri::Find(std::u16string_view(text).substr(start)));
}

TEST(MimeFileName, ANameForAMediaType) {
    const struct {
        std::u16string mediaType;
        std::u16string name;
    } cases[] = {
        {u"image/png", u"decoded.png"},
        {u"IMAGE/JPEG", u"decoded.jpg"},
        {u"image/svg+xml", u"decoded.svg"},
        {u"application/pdf", u"decoded.pdf"},
        {u"text/plain", u"decoded.txt"},
        {u"text/html; charset=utf-8", u"decoded.html"},
        {u"application/x-unknown", u"decoded.bin"},
        {u"", u"decoded.bin"},
    };
    // The media type is matched in any case, and anything from ";" on is ignored. An empty or
    // unknown type gives "decoded.bin".
    for (const auto& c : cases) {
        EXPECT_EQ(U8(MimeFileName::ForMediaType(c.mediaType)), U8(c.name)) << U8(c.mediaType);
    }
}

// ---- URL-safe Base64 -------------------------------------------------------------------------

TEST(UrlSafeBase64, RecognisesTokensOfOneLine) {
    using Segments = std::vector<std::u16string>;
    const struct {
        const char* what;
        std::u16string text;
        // segments is nullopt where the text is not a token. A token is one line, trimmed of white
        // space around it, with "-" or "_" somewhere, no "+" or "/", and "=" only at its end. Dots
        // split it, and an empty last segment is kept.
        std::optional<Segments> segments;
    } cases[] = {
        {"a JSON Web Token",
         u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0."
         u"dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U",
         Segments{u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9", u"eyJzdWIiOiIxMjM0NTY3ODkwIn0",
                  u"dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U"}},
        {"no signature", u"eyJhbGciOiJub25lIn0.eyJhIjoxfQ-.",
         Segments{u"eyJhbGciOiJub25lIn0", u"eyJhIjoxfQ-", u""}},
        {"one segment, padded, white space around", u"  _-8=\r\n", Segments{u"_-8="}},
        {"standard Base64", u"SGVsbG8+Pz8/", std::nullopt},
        {"neither dash nor underscore", u"eyJhbGciOiJub25lIn0.eyJhIjoxfQ", std::nullopt},
        {"both alphabets", u"ab-c+d", std::nullopt},
        {"two lines", u"ab-c\r\nde_f", std::nullopt},
        {"padding inside", u"ab=c-d", std::nullopt},
        {"a header", u"Content-Type: text/plain", std::nullopt},
        {"a sentence", u"well-known words", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto segments = UrlSafeBase64::Recognise(c.text);
        ASSERT_EQ(segments.has_value(), c.segments.has_value()) << c.what;
        if (!segments) continue;
        Segments texts;
        // Segments are a start and a length within the pasted text, so trimmed white space shifts
        // the offsets rather than being removed from the text.
        for (const auto& s : *segments) texts.push_back(c.text.substr(s.start, s.length));
        EXPECT_EQ(texts, *c.segments) << c.what;
    }
}

TEST(UrlSafeBase64, EachSegmentDecodesOnItsOwn) {
    const std::u16string token =
        u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.-_8";
    const auto segments = UrlSafeBase64::Recognise(token);
    ASSERT_TRUE(segments);
    // Each segment is decoded on its own, without padding. "-_8" is 18 bits, 111110 111111 111100,
    // giving the bytes FB FF with four leftover bits dropped.
    const std::vector<std::u16string> decoded = UrlSafeBase64::DecodeSegments(token, *segments);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(U8(decoded[0]), "{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
    EXPECT_EQ(U8(decoded[1]), "{\"sub\":\"1234567890\"}");
    // The first two segments are JSON in UTF-8 and compare as text. The bytes FB FF are compared
    // through Latin1 of them.
    EXPECT_EQ(decoded[2], Latin1("\xFB\xFF"));
}

}  // namespace
