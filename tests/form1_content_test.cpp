// SPDX-License-Identifier: MIT
// Decode on the kinds of text people paste besides Base64 parts, against a fake window and the
// system's charset converter: each charset a part may name, quoted-printable, data: URIs, web
// tokens, unpadded Base64, header lines with encoded words, text that is not Base64, and the UTF-8
// box toggled after a Decode in a charset of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CharsetReadings.h"
#include "Charsets.h"
#include "FormTest.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "Utf16.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace {

const std::string kHeader = "Found MIME header and removed it";
const std::string kTail = "Found MIME tail and removed it";

class Form1ContentTest : public FormTest {
  protected:
    void Decode(const std::u16string& text, bool ticked = false) {
        window.utf8 = ticked;
        FormTest::Decode(text);
    }
    std::string Saved() {
        // Its "Saved to" message is no part of what Decode said.
        const std::vector<ShownMessage> said = window.messages;
        files.files.clear();
        form.Command3_Click();
        window.messages = said;
        return files.files.empty() ? "<nothing saved>" : files.files.begin()->second;
    }
};

std::u16string Part(const std::string& header, const std::u16string& body) {
    return u"--b\r\n" + Windows1252::FromBytes(header) + u"\r\n\r\n" + body + u"\r\n--b--";
}

// Every charset of the readings (made with Python's codecs) in a Base64 part that names it:
// shown as its text with the box clear (ticked for UTF-8), saved as its bytes.
TEST_F(Form1ContentTest, EachCharsetAPartNamesIsShownAsItsText) {
    const std::vector<CharsetReadingCase> cases = LoadCharsetReadings();
    ASSERT_GT(cases.size(), 40u);
    std::vector<std::string> notHere;
    for (const CharsetReadingCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Charsets::Charset* charset = Charsets::Find(c.label);
        ASSERT_NE(charset, nullptr);
        Decode(Part("Content-Type: text/plain; charset=\"" + c.label +
                        "\"\r\nContent-Transfer-Encoding: base64",
                    mRadix64::EncodeBytes(c.bytes)),
               true);
        EXPECT_EQ(Saved(), c.bytes + "\r\n");
        if (const std::string why = WhyNotReadHere(*charset); !why.empty()) {
            // A charset this system cannot convert: said so, after the cuts, and saved exactly.
            notHere.push_back(why);
            const std::vector<std::string> said = Messages();
            ASSERT_EQ(said.size(), 3u);
            EXPECT_NE(said[2].find(c.label), std::string::npos) << said[2];
            continue;
        }
        EXPECT_EQ(U8(window.text), U8(c.text));
        EXPECT_EQ(window.utf8, charset->kind == Charsets::Kind::Utf8);
        EXPECT_EQ(Messages(), (std::vector<std::string>{kHeader, kTail}));
    }
    for (const std::string& why : notHere) std::printf("not read here: %s\n", why.c_str());
}

// Clear means "as the part says": right after a KOI8-R Decode, ticking shows its bytes as UTF-8
// (and says which could not be read), clearing shows the Cyrillic again. Save keeps the bytes.
TEST_F(Form1ContentTest, TogglingAfterAKoi8RDecodeShowsItAsThePartSays) {
    Decode(Part("Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: base64",
                u"8NLJ18XU"));
    const std::u16string privet = u"\u041F\u0440\u0438\u0432\u0435\u0442";
    ASSERT_EQ(window.text, privet);
    ASSERT_FALSE(window.utf8);

    window.messages.clear();
    window.utf8 = true;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, std::u16string(6, u'\uFFFD'));
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "6 bytes of the result could not be read as UTF-8 and show as "
                              "\xEF\xBF\xBD. Save keeps every byte exactly."});
    window.messages.clear();
    window.utf8 = false;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, privet);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(Saved(), "\xF0\xD2\xC9\xD7\xC5\xD4\r\n");

    // Edited, the box is left alone.
    window.text += u"!";
    window.utf8 = true;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, privet + u"!");
}

// Quoted-printable parts (expected bytes from Python's email package, but for trailing white
// space, which RFC 2045 has the decoder drop), then shown in their charset.
TEST_F(Form1ContentTest, QuotedPrintablePartsAreDecodedAsSuch) {
    const struct {
        const char* what;
        std::u16string body;
        std::string bytes;
        std::string note;  // after "The part is in quoted-printable, and was decoded from it."
    } cases[] = {
        {"a soft line break", u"soft=\r\nbreak", "softbreak", ""},
        {"escapes, a line break among them", u"=41=42=0D=0A", "AB\r\n", ""},
        {"a bad escape and a lower-case one", u"=4G and =e9", "=4G and \xE9",
         " 1 \"=\" not followed by two hex digits was kept as written."},
        {"white space at a line's end", u"trailing   \r\nnext", "trailing\r\nnext", ""},
        {"\"=\" at the very end", u"ends with =", "ends with ", ""},
        {"a blank line and a dash line are text", u"a\r\n\r\n-- \r\nb", "a\r\n\r\n--\r\nb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decode(
            Part("Content-Type: text/plain; charset=windows-1252\r\n"
                 "Content-Transfer-Encoding: quoted-printable",
                 c.body));
        EXPECT_EQ(Saved(), c.bytes + "\r\n");
        EXPECT_EQ(window.text, Windows1252::FromBytes(c.bytes));
        EXPECT_EQ(Messages(),
                  (std::vector<std::string>{
                      kHeader, kTail,
                      "The part is in quoted-printable, and was decoded from it." + c.note}));
    }
    // In KOI8-R.
    Decode(
        Part("Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: "
             "quoted-printable",
             u"=F0=D2=C9=D7=C5=D4"));
    EXPECT_EQ(window.text, u"\u041F\u0440\u0438\u0432\u0435\u0442");
}

// A data: URI is decoded from after its comma, Base64 or percent-encoded; its media type names
// the file Save As offers, and its charset is followed.
TEST_F(Form1ContentTest, ADataUriIsDecodedFromAfterItsComma) {
    const struct {
        const char* what;
        std::u16string pasted;
        std::string bytes;
        std::u16string shown;
        std::u16string suggested;
        std::string note;
    } cases[] = {
        {"Base64, a picture", u"data:image/png;base64,iVBORw0KGgo=", "\x89PNG\r\n\x1A\n",
         u"\u2030PNG\r\n\x1A\n", u"decoded.png",
         "The text is a data: URI (image/png): the Base64 after its comma was decoded."},
        {"percent-encoded, no media type", u"data:,Hello%2C%20World", "Hello, World",
         u"Hello, World", u"decoded.txt",
         "The text is a data: URI (text/plain): the percent-encoded text after its comma was "
         "decoded."},
        {"a charset of its own", u"data:text/plain;charset=koi8-r,%F0%D2%C9%D7%C5%D4",
         "\xF0\xD2\xC9\xD7\xC5\xD4", u"\u041F\u0440\u0438\u0432\u0435\u0442", u"decoded.txt",
         "The text is a data: URI (text/plain): the percent-encoded text after its comma was "
         "decoded."},
        {"in a snippet of HTML", u"<img src=\"data:image/gif;base64,R0lGODlh\">", "GIF89a",
         u"GIF89a", u"decoded.gif",
         "The text is a data: URI (image/gif): the Base64 after its comma was decoded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decode(c.pasted);
        EXPECT_EQ(Saved(), c.bytes + "\r\n");
        EXPECT_EQ(U8(window.text), U8(c.shown));
        EXPECT_EQ(Suggested(), c.suggested);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.note});
    }
}

// A web token: each segment decoded on its own, one to a line; Save writes them so (CR LF
// between them). Unpadded Base64 gives the bytes its last group carries.
TEST_F(Form1ContentTest, WebTokensAndUnpaddedBase64GiveAllTheirBytes) {
    Decode(u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2ln-_8");
    EXPECT_EQ(Saved(), "{\"alg\":\"HS256\"}\r\n{\"sub\":\"1234\"}\r\nsig\xFB\xFF\r\n");
    EXPECT_EQ(window.text, u"{\"alg\":\"HS256\"}\r\n{\"sub\":\"1234\"}\r\nsig\u00FB\u00FF");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The text is URL-safe Base64, as web tokens (JSON Web Tokens) are "
                              "written, with \"-\" and \"_\" for \"+\" and \"/\": its 3 segments "
                              "between dots were decoded each on its own, one to a line."});

    const struct {
        std::u16string pasted;
        std::string bytes;
    } unpadded[] = {{u"SGVsbG8", "Hello"}, {u"QUJDRA", "ABCD"}, {u"QQ", "A"}, {u"QUJDR", "ABC"}};
    for (const auto& c : unpadded) {
        SCOPED_TRACE(U8(c.pasted));
        Decode(c.pasted);
        EXPECT_EQ(Saved(), c.bytes + "\r\n");
        EXPECT_TRUE(window.messages.empty());
    }
    // In a part, the chooser's size counts the bytes the last group carries.
    Decode(
        u"--b\r\nContent-Type: a/b; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        u"SGVsbG8\r\n--b\r\nContent-Type: c/d; name=\"c.bin\"\r\nContent-Transfer-Encoding: "
        u"base64\r\n\r\nQUJD\r\n--b--");
    ASSERT_EQ(window.choosers.size(), 1u);
    EXPECT_EQ(window.choosers[0].parts[0].size, u"5 bytes");
    EXPECT_EQ(Saved(), "Hello\r\n");
}

// Header lines with encoded words (as Python's email package reads them) are shown decoded, the
// box ticked; Save writes the text as UTF-8.
TEST_F(Form1ContentTest, HeaderLinesAreShownWithTheirWordsDecoded) {
    const std::vector<HeaderLinesCase> cases = LoadHeaderLines("header_lines.tsv");
    ASSERT_GT(cases.size(), 5u);
    for (const HeaderLinesCase& c : cases) {
        // Lines with no encoded word are no header lines to Decode: Base64, as they always were.
        if (c.pasted.find(u"=?") == std::u16string::npos) continue;
        SCOPED_TRACE(U8(c.pasted));
        Decode(c.pasted);
        EXPECT_EQ(U8(window.text), U8(c.shown));
        EXPECT_TRUE(window.utf8);
        EXPECT_EQ(Saved(), U8(c.shown) + "\r\n");
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(
            window.messages[0].text.rfind(u"The text is header lines with encoded words: ", 0), 0u)
            << U8(window.messages[0].text);
    }
}

// When more than a tenth of a text's characters are no Base64, a note says how many and where
// the first was; a little punctuation in Base64 says nothing.
TEST_F(Form1ContentTest, TextThatIsNotBase64IsSaidToBeSo) {
    Decode(u"Dear Bob,\r\nhow are you? Fine!");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The text is not all Base64: 3 of its 23 characters (white space "
                              "aside) were skipped as outside the Base64 alphabet, the first at "
                              "line 1, column 9. What was decoded may make no sense."});
    EXPECT_FALSE(form.LatestResult().empty());

    Decode(u"SGVsbG8gd29ybGQgYW5kIG1vcmUh!");
    EXPECT_TRUE(window.messages.empty());
}

// An indented part's charset is followed; Open Mail goes through the same steps.
TEST_F(Form1ContentTest, IndentedPartsAndOpenMailFollowTheCharset) {
    Decode(
        u"  --b\r\n  Content-Type: text/plain; charset=koi8-r\r\n  Content-Transfer-Encoding: "
        u"base64\r\n\r\n  8NLJ18XU\r\n  --b--");
    EXPECT_EQ(window.text, u"\u041F\u0440\u0438\u0432\u0435\u0442");

    input.files[u"/mail/koi8.eml"] =
        "From: a@b\nContent-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: "
        "quoted-printable\n\n=F0=D2=C9=D7=C5=D4\n";
    form.OpenMail(u"/mail/koi8.eml");
    EXPECT_EQ(window.text, u"\u041F\u0440\u0438\u0432\u0435\u0442\r\n");
    EXPECT_FALSE(window.utf8);
    EXPECT_EQ(Saved(), "\xF0\xD2\xC9\xD7\xC5\xD4\r\n\r\n");
}

}  // namespace
