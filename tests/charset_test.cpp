// SPDX-License-Identifier: MIT
// The UTF-8 box in the command logic: parts as mail programs write them show their real text,
// the part's header ticks or clears the box, Save keeps the exact bytes, and toggling shows a
// fresh result again.
#include <gtest/gtest.h>

#include "FakeWindow.h"
#include "Form1.h"
#include "MailParts.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "Windows1252.h"

namespace {

// The message Decode shows once it has cut a MIME header from the pasted text; the tail message
// below follows when a closing boundary was found too.
const std::u16string kHeaderMessage = u"Found MIME header and removed it";
const std::u16string kTailMessage = u"Found MIME tail and removed it";

// Each test gets a fresh fixture: fakes for the window, file output, file input and shell, wired
// into one Form1 that every command in the test runs against.
class CharsetTest : public ::testing::Test {
  protected:
    // Form_Load runs before every test, so the box and the form start as the program starts them
    // (TheBoxStartsClear checks the UTF-8 box).
    void SetUp() override { form.Form_Load(); }
    // Clearing earlier messages first leaves in window.messages only what this Decode
    // (Command1_Click) showed.
    void Decode(const std::u16string& text) {
        window.text = text;
        window.messages.clear();
        form.Command1_Click();
    }
    // Runs Save (Command3_Click) on an emptied record of files and returns the first file's bytes;
    // the marker string keeps a failed expectation readable instead of dereferencing an empty map.
    std::string Saved() {
        files.files.clear();
        form.Command3_Click();
        return files.files.empty() ? "<nothing saved>" : files.files.begin()->second;
    }
    // Messages as UTF-8, so that gtest prints a mismatch readably.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : window.messages) texts.push_back(U8(m.text));
        return texts;
    }

    // The fakes are declared before form, so they are constructed before form takes them; moving
    // form above them would hand it objects not yet built.
    FakeWindow window;
    FakeFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    Form1 form{window, files, input, shell, FrontEndConverter()};
};

// A whole message as pasted: CR LF line breaks, each byte one character.
std::u16string PastedMessage(const char* file) {
    // The raw bytes of a sample message from the test data folder.
    std::string bytes = ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/" + std::string(file));
    std::string crlf;
    for (char c : bytes) {
        // Adds CR only before an LF that does not already follow one, so "a\nb\r\n" becomes
        // "a\r\nb\r\n" and existing CR LF breaks stay single.
        if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
        crlf += c;
    }
    // Each byte becomes the one character Windows-1252 gives it, as a paste of the raw bytes
    // would.
    return Windows1252::FromBytes(crlf);
}

// Each case sets the box, decodes, then checks the tick after, the text shown, the messages and
// the saved bytes.
TEST_F(CharsetTest, EachPartShowsItsTextAsItsHeaderSaysAndSavesItsBytes) {
    const std::string header = U8(kHeaderMessage), tail = U8(kTailMessage);
    const struct {
        const char* what;
        bool ticked;  // the box before Decode
        std::u16string pasted;
        bool tickedAfter;
        std::u16string shown;
        std::string saved;  // Save: the bytes and CR LF
        std::vector<std::string> messages;
    } cases[] = {
        {"a UTF-8 text part (Thunderbird)",
         false,
         u"--------------A1B2\r\nContent-Type: text/plain; charset=UTF-8; format=flowed\r\n"
         u"Content-Transfer-Encoding: base64\r\n\r\nR3LDvMOfZSBhdXMgS8O2bG4NCg==\r\n"
         u"--------------A1B2--",
         true,
         u"Gr\u00FC\u00DFe aus K\u00F6ln\r\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln\r\n\r\n",
         {header, tail}},
        {"a UTF-8 HTML part (Gmail), quoted charset",
         false,
         u"--000000000000abc\r\nContent-Type: text/html; charset=\"UTF-8\"\r\n"
         u"Content-Transfer-Encoding: base64\r\n\r\n"
         u"PGRpdiBkaXI9Imx0ciI+zprOsc67zrfOvM6tz4HOsSDkuJbnlYwg8J+YgDwvZGl2Pg0K\r\n\r\n"
         u"--000000000000abc--",
         true,
         u"<div dir=\"ltr\">\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u4E16\u754C "
         u"\U0001F600</div>\r\n",
         "<div dir=\"ltr\">\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
         "\xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80</div>\r\n\r\n",
         {header, tail}},
        {"a Windows-1252 part (Outlook) clears a ticked box",
         true,
         u"------=_NextPart_000_0001\r\nContent-Type: text/plain;\r\n\tcharset=\"windows-1252\"\r\n"
         u"Content-Transfer-Encoding: "
         u"base64\r\n\r\nY2Fm6SCANQ==\r\n\r\n------=_NextPart_000_0001--",
         false,
         u"caf\u00E9 \u20AC5",
         "caf\xE9 \x80"
         "5\r\n",
         {header, tail}},
        {"an ISO-8859-1 part (cpython msg_10)",
         true,
         PastedMailPart(ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/cpython_msg_10.txt"), 1),
         false,
         u"This is a Base64 encoded message.",
         "This is a Base64 encoded message.\r\n",
         {header, tail}},
        {"US-ASCII",
         true,
         u"--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nb2s=",
         false,
         u"ok",
         "ok\r\n",
         {header}},
        {"a KOI8-R part clears a ticked box and shows its text",
         true,
         u"--b\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n8NLJ18XU\r\n--b--",
         false,
         u"\u041F\u0440\u0438\u0432\u0435\u0442",
         "\xF0\xD2\xC9\xD7\xC5\xD4\r\n",
         {header, tail}},
        {"a charset it cannot show leaves the box, and says so",
         true,
         u"--b\r\nContent-Type: text/plain; charset=x-no-such-set\r\n\r\n8NLJ18XU\r\n--b--",
         true,
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xF0\xD2\xC9\xD7\xC5\xD4\r\n",
         {header, tail,
          "The part is in the character set \"x-no-such-set\", which this program cannot show: "
          "it is shown as UTF-8. Save keeps the exact bytes.\r\n\r\n6 bytes of the result could "
          "not be read as UTF-8 and show as \xEF\xBF\xBD. Save keeps every byte exactly."}},
        {"the same with the box clear",
         false,
         u"--b\r\nContent-Type: text/plain; charset=x-no-such-set\r\n\r\n8NLJ18XU\r\n--b--",
         false,
         u"\u00F0\u00D2\u00C9\u00D7\u00C5\u00D4",
         "\xF0\xD2\xC9\xD7\xC5\xD4\r\n",
         {header, tail,
          "The part is in the character set \"x-no-such-set\", which this program cannot show: "
          "it is shown as Windows-1252. Save keeps the exact bytes."}},
        {"an attachment names no charset: the box stays",
         true,
         u"--b\r\nContent-Type: application/octet-stream\r\n\r\nb2sg/8MgZW5k",
         true,
         u"ok \uFFFD\uFFFD end",
         "ok \xFF\xC3 end\r\n",
         {header,
          "2 bytes of the result could not be read as UTF-8 and show as \xEF\xBF\xBD. Save keeps "
          "every byte exactly."}},
        {"a whole UTF-8 message, box ticked (Thunderbird sample01)",
         true,
         PastedMessage("thunderbird_sample01.eml"),
         true,
         u"\u0386\u03BB\u03C6\u03B1\n",
         ExpectedMailPartBytes({"thunderbird_sample01.eml", 1, ""}) + "\r\n",
         {header}},
        {"a whole KOI8-R message, box ticked (Thunderbird sample04)",
         true,
         PastedMessage("thunderbird_sample04.eml"),
         false,
         u"\u0412\u043E\u043F\u0440\u043E\u0441\n",
         ExpectedMailPartBytes({"thunderbird_sample04.eml", 1, ""}) + "\r\n",
         {header}},
    };
    // All cases share one form; the box is set, messages cleared by Decode and files cleared by
    // Saved, so each case starts from its own settings.
    for (const auto& c : cases) {
        window.utf8 = c.ticked;
        Decode(c.pasted);
        // Labelling with c.what names the failing case.
        EXPECT_EQ(window.utf8, c.tickedAfter) << c.what;
        EXPECT_EQ(U8(window.text), U8(c.shown)) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        // Save runs last, as it is one more command on the decoded result.
        EXPECT_EQ(Saved(), c.saved) << c.what;
    }
}

// A whole message is read as one whatever the box says: with the box clear its header is cut
// too, its letters are not decoded, and its charset ticks the box.
TEST_F(CharsetTest, AWholeMessageIsReadWhateverTheBoxSays) {
    // Box clear: the whole message's charset must still tick it.
    window.utf8 = false;
    Decode(PastedMessage("thunderbird_sample01.eml"));
    EXPECT_EQ(Messages(), std::vector<std::string>{U8(kHeaderMessage)});
    EXPECT_TRUE(window.utf8);
    EXPECT_EQ(U8(window.text), U8(u"\u0386\u03BB\u03C6\u03B1\n"));
    EXPECT_EQ(Saved(), ExpectedMailPartBytes({"thunderbird_sample01.eml", 1, ""}) + "\r\n");
}

// While a decoded result is unedited, toggling the box shows the same bytes again in the other
// charset.
TEST_F(CharsetTest, TogglingShowsAnUneditedDecodeAgain) {
    // Unix line breaks in the bytes: the box reads them back as CR LF, and the result still
    // counts as unedited.
    const std::u16string part =
        u"--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nR3LDvMOfZQpLw7ZsbgpieWU=";
    Decode(part);
    ASSERT_TRUE(window.utf8);
    EXPECT_EQ(window.text, u"Gr\u00FC\u00DFe\nK\u00F6ln\nbye");
    // The fake keeps the LF it was given; the real box shows CR LF, and the test sets that so it
    // still counts as unedited.
    window.text = u"Gr\u00FC\u00DFe\r\nK\u00F6ln\r\nbye";  // as the box holds it

    // The flag is set before chkUtf8_Click, as a click ticks the box before its handler runs.
    window.utf8 = false;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, u"Gr\u00C3\u00BC\u00C3\u0178e\nK\u00C3\u00B6ln\nbye");
    window.utf8 = true;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, u"Gr\u00FC\u00DFe\nK\u00F6ln\nbye");

    // Edited: the box now only says how the next command works.
    window.text += u"!";
    window.utf8 = false;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, u"Gr\u00FC\u00DFe\nK\u00F6ln\nbye!");
    window.utf8 = true;
    // Removing the "!" would not make the text count as unedited again.
    form.chkUtf8_Click();  // and an edit undone by hand does not bring it back either
    EXPECT_EQ(window.text, u"Gr\u00FC\u00DFe\nK\u00F6ln\nbye!");

    // After an Encode the box shows an encoding, which toggling leaves alone.
    Decode(part);
    form.Command4_Click();
    const std::u16string encoded = window.text;
    window.messages.clear();
    // Flipping whichever way the box stands covers both directions with one check.
    window.utf8 = !window.utf8;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, encoded);
    EXPECT_TRUE(window.messages.empty());
}

// "b2sg/8MgZW5k" decodes to "ok \xFF\xC3 end": two bytes that are no valid UTF-8, so showing it as
// UTF-8 reports 2 unreadable bytes.
TEST_F(CharsetTest, TogglingToUtf8SaysWhatCouldNotBeRead) {
    window.utf8 = false;
    Decode(u"b2sg/8MgZW5k");
    EXPECT_EQ(window.text, u"ok \u00FF\u00C3 end");
    window.utf8 = true;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, u"ok \uFFFD\uFFFD end");
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "2 bytes of the result could not be read as UTF-8 and show as "
                              "\xEF\xBF\xBD. Save keeps every byte exactly."}));
    // Save still writes the bytes decoded, not the replacement characters shown.
    EXPECT_EQ(Saved(), "ok \xFF\xC3 end\r\n");
}

// With no memory left for showing the result anew, the text, the tick and the saved bytes all stay
// as the Windows-1252 Decode left them.
TEST_F(CharsetTest, TogglingWithoutMemoryToShowTheResultChangesNothing) {
    window.utf8 = false;
    Decode(u"b2sg/8MgZW5k");
    // From here the fake box fails its next write as if memory ran out.
    window.writesUntilNoMemory = 0;
    window.utf8 = true;
    form.chkUtf8_Click();
    EXPECT_EQ(window.text, u"ok \u00FF\u00C3 end");
    EXPECT_FALSE(window.utf8);  // the tick goes back: the box still shows Windows-1252
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Not enough memory for showing the result as "
                                                    "UTF-8. Nothing has changed."}));
    EXPECT_EQ(Saved(), "ok \xFF\xC3 end\r\n");
}

// Wrap clear gives one line with no breaks; with the box ticked the text, emoji included, is
// written as UTF-8 before Base64.
TEST_F(CharsetTest, EncodeWritesTheTextAsUtf8WhileTheBoxIsTicked) {
    window.utf8 = true;
    window.wrap = 0;
    window.text = u"Gr\u00FC\u00DFe \U0001F600 \u03BA\u03CC\u03C3\u03BC\u03B5 \u4E16\u754C\r\nok";
    form.Command4_Click();
    EXPECT_EQ(form.LatestResult(), u"R3LDvMOfZSDwn5iAIM66z4zPg868zrUg5LiW55WMDQpvaw==");
    EXPECT_TRUE(form.Encoded);
    // Only an unpaired surrogate stops it, and changes nothing.
    window.text = u"ok\r\n\xD83D!";
    form.Command4_Click();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(U8(window.messages[0].text),
              "Cannot encode an unpaired surrogate (U+D83D) at line 2, column 1: it has no UTF-8 "
              "form.");
    // The failed Encode leaves the previous result in place.
    EXPECT_EQ(form.LatestResult(), u"R3LDvMOfZSDwn5iAIM66z4zPg868zrUg5LiW55WMDQpvaw==");
}

// A hostile header's charset is never repeated where it could hide or turn the message around.
TEST_F(CharsetTest, AStrangeCharsetNameIsNotRepeated) {
    const std::string plain =
        "The part is in a character set, which this program cannot show: it is shown as UTF-8. "
        "Save keeps the exact bytes.";
    const struct {
        const char* what;
        std::u16string charset;
    } cases[] = {
        {"huge", std::u16string(5000, u'x')},
        {"controls", u"\"x\x01\x07y\""},
        {"a direction override", u"\"abc\u202Edef\""},
    };
    for (const auto& c : cases) {
        window.utf8 = true;
        // Each case puts the name into a part header; "b2s=" decodes to "ok", so only the message
        // about the charset can differ.
        Decode(u"--b\r\nContent-Type: text/plain; charset=" + c.charset + u"\r\n\r\nb2s=");
        EXPECT_EQ(Messages(), (std::vector<std::string>{U8(kHeaderMessage), plain})) << c.what;
        EXPECT_EQ(window.text, u"ok") << c.what;
    }
}

// After Form_Load the UTF-8 box is clear.
TEST_F(CharsetTest, TheBoxStartsClear) {
    EXPECT_FALSE(window.utf8);
}

}  // namespace
