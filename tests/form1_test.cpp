// SPDX-License-Identifier: MIT
// The command logic against a fake window.
#include "Form1.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "FakeWindow.h"
#include "MailParts.h"
#include "OstraneFacts.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "Utf16.h"
#include "Windows1252.h"
#include "mCentreForm.h"
#include "mShellExecute.h"

namespace {

const std::u16string kHeaderMessage = u"Found MIME header and removed it";
const std::u16string kTailMessage = u"Found MIME tail and removed it";

class Form1Test : public ::testing::Test {
  protected:
    void SetUp() override {
        form.Form_Load();
        window.textWrites.clear();
    }
    // Types text into the box, as a user would, and presses a button.
    void Type(const std::u16string& text) { window.text = text; }

    FakeWindow window;
    FakeFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    Form1 form{window, files, input, shell, FrontEndConverter()};
};

// ---- Start-up and placement -----------------------------------------------------------------

TEST_F(Form1Test, StartsEmptyWithWrapTickedAndSaveDisabled) {
    EXPECT_EQ(window.saveEnabled, false);
    EXPECT_EQ(window.wrap, 1);
    EXPECT_EQ(window.text, u"");
    EXPECT_EQ(form.LatestResult(), u"");
    EXPECT_FALSE(form.Encoded);
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.caption.rfind(u"Ostrane - v1.01 - ", 0), 0u);
    EXPECT_EQ(window.caption.substr(window.caption.size() - 16), u"15th August 2009");
    // In the folder the file output names (the fake's scratch folder here).
    EXPECT_EQ(form.EncodedFileName, files.folder + u"/encoded-64.fil");
    EXPECT_EQ(form.DecodedFileName, files.folder + u"/decoded-64.fil");
}

TEST(CentreForm, CentresANormalWindowOnly) {
    struct Case {
        WindowState state;
        double screenW, screenH, w, h;
        bool moves;
        double left, top;
    } cases[] = {
        {WindowState::Normal, 19200, 10800, 11085, 5070, true, 4058, 2865},  // 4057.5 -> 4058
        {WindowState::Normal, 19201, 10801, 11086, 5070, true, 4058, 2866},  // 2865.5 -> 2866
        {WindowState::Minimised, 19200, 10800, 11085, 5070, false, 0, 0},
        {WindowState::Maximised, 19200, 10800, 11085, 5070, false, 0, 0},
        {WindowState::Normal, 11085, 10800, 11085, 5070, false, 0, 0},   // left offset 0
        {WindowState::Normal, 9000, 10800, 11085, 5070, false, 0, 0},    // larger than screen
        {WindowState::Normal, 100000, 10800, 11085, 5070, false, 0, 0},  // overflow counts as 0
    };
    for (const Case& k : cases) {
        FakeWindow w;
        w.state = k.state;
        w.screenWidth = k.screenW;
        w.screenHeight = k.screenH;
        w.width = k.w;
        w.height = k.h;
        mCentreForm::CentreForm(w);
        ASSERT_EQ(w.moves.size(), k.moves ? 1u : 0u) << k.screenW;
        if (k.moves) {
            EXPECT_EQ(w.left, k.left);
            EXPECT_EQ(w.top, k.top);
        }
    }
}

TEST(CentreForm, RoundsHalvesToEvenIntoSixteenBits) {
    EXPECT_EQ(mCentreForm::ToInt16(2.5), 2);
    EXPECT_EQ(mCentreForm::ToInt16(3.5), 4);
    EXPECT_EQ(mCentreForm::ToInt16(-2.5), -2);
    EXPECT_EQ(mCentreForm::ToInt16(32767.4), 32767);
    EXPECT_EQ(mCentreForm::ToInt16(32767.5), std::nullopt);
    EXPECT_EQ(mCentreForm::ToInt16(-32768.5), -32768);
    EXPECT_EQ(mCentreForm::ToInt16(-32769), std::nullopt);
    EXPECT_EQ(mCentreForm::ToInt16(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

// ---- Encode ---------------------------------------------------------------------------------

TEST_F(Form1Test, EncodeWithEmptyBoxDoesNothing) {
    form.Command4_Click();
    EXPECT_EQ(window.saveEnabled, false);
    EXPECT_FALSE(form.Encoded);
    EXPECT_TRUE(window.textWrites.empty());
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(Form1Test, EncodeWrapsAtEightyColumns) {
    struct Case {
        std::size_t inputLength;
        std::vector<std::size_t> lineLengths;
    } cases[] = {
        {1, {4}}, {57, {76}}, {60, {80}}, {61, {80, 4}}, {120, {80, 80}}, {121, {80, 80, 4}},
    };
    for (const Case& k : cases) {
        Type(std::u16string(k.inputLength, u'x'));
        window.textWrites.clear();
        form.Command4_Click();
        ASSERT_EQ(window.textWrites.size(), 2u);
        EXPECT_EQ(window.textWrites[0], u"Working ...");
        std::u16string expected;
        std::size_t at = 0;
        for (std::size_t n : k.lineLengths) {
            expected += form.LatestResult().substr(at, n) + u"\r\n";
            at += n;
        }
        EXPECT_EQ(at, form.LatestResult().size());
        EXPECT_EQ(window.text, expected) << k.inputLength;
        EXPECT_EQ(form.LatestResult().find(u'\r'), std::u16string::npos);
        EXPECT_TRUE(form.Encoded);
        EXPECT_EQ(window.saveEnabled, true);
    }
}

TEST_F(Form1Test, EncodeOfAShowsPaddedGroupAndLineBreak) {
    Type(u"A");
    form.Command4_Click();
    EXPECT_EQ(window.text, u"QQ==\r\n");
    EXPECT_EQ(form.LatestResult(), u"QQ==");
}

TEST_F(Form1Test, EncodeWithWrapClearOrGreyedShowsOneLine) {
    for (int wrap : {0, 2}) {
        window.wrap = wrap;
        Type(std::u16string(300, u'y') + u"\r\n" + std::u16string(300, u'z'));
        form.Command4_Click();
        EXPECT_EQ(window.text, form.LatestResult());
        EXPECT_EQ(window.text.size(), 4u * 201);
        EXPECT_EQ(window.text.find(u'\n'), std::u16string::npos);
    }
}

TEST_F(Form1Test, EncodeErrorNamesTheCharacterAndChangesNothing) {
    Type(u"Hello");
    form.Command4_Click();
    window.saveEnabled = false;  // as after a later Paste that left Save off
    form.Encoded = false;

    const std::u16string bad = U16("first\r\nsecond\r\nthird \xF0\x9F\x98\x80 \xC5\x82");
    Type(bad);
    form.Command4_Click();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].title, u"Encode error");
    EXPECT_EQ(U8(window.messages[0].text),
              "Cannot encode \"\xF0\x9F\x98\x80\" (U+1F600) at line 3, column 7: it has no "
              "Windows-1252 code. Tick UTF-8 to encode it.");
    EXPECT_EQ(window.text, bad);
    EXPECT_EQ(form.LatestResult(), u"SGVsbG8=");
    EXPECT_FALSE(form.Encoded);
    EXPECT_EQ(window.saveEnabled, false);
}

TEST(UnencodableMessage, CountsLinesAndColumnsAsTheUserSeesThem) {
    struct Case {
        std::u16string text;
        std::size_t position;
        std::string expected;
    } cases[] = {
        {u"\u0142", 0,
         "Cannot encode \"\xC5\x82\" (U+0142) at line 1, column 1: it has no Windows-1252 code. "
         "Tick UTF-8 to encode it."},
        {u"a\r\nb\nc\rd\u0142", 8,
         "Cannot encode \"\xC5\x82\" (U+0142) at line 4, column 2: it has no Windows-1252 code. "
         "Tick UTF-8 to encode it."},
        {u"\U0001F600\u0142", 2,
         "Cannot encode \"\xC5\x82\" (U+0142) at line 1, column 2: it has no Windows-1252 code. "
         "Tick UTF-8 to encode it."},
        {u"ab" + std::u16string(1, char16_t(0xDC00)), 2,
         "Cannot encode an unpaired surrogate (U+DC00) at line 1, column 3: it has no Windows-1252 "
         "code."},  // UTF-8 has no form for it either
    };
    for (const Case& k : cases) {
        char32_t c = k.text[k.position];
        EXPECT_EQ(U8(UnencodableMessage(k.text, k.position, c)), k.expected);
    }
    // Written as UTF-8, only an unpaired surrogate stops Encode, and the message says why.
    EXPECT_EQ(U8(UnencodableMessage(u"a\r\n\xDC00", 3, 0xDC00, TextCharset::Utf8)),
              "Cannot encode an unpaired surrogate (U+DC00) at line 2, column 1: it has no UTF-8 "
              "form.");
}

// A character is quoted only when it shows as itself; one that draws nothing or acts on the text
// around it (turning the message around, breaking its line, joining the quote mark) is named by
// its code alone.
TEST(UnencodableMessage, QuotesOnlyWhatIsVisibleOnItsOwn) {
    struct Case {
        std::u16string text;
        std::size_t position;
        std::string shown;  // what stands between "Cannot encode " and " at line"
    } cases[] = {
        {u"ab\u202Ecd", 2, "U+202E"},             // right-to-left override (format)
        {u"a\u2028b", 1, "U+2028"},               // line separator
        {u"a\u2029b", 1, "U+2029"},               // paragraph separator
        {u"a\u3000b", 1, "U+3000"},               // ideographic space
        {u"e\u0301", 1, "U+0301"},                // combining acute accent
        {u"\u200B", 0, "U+200B"},                 // zero width space (format)
        {u"\uE000", 0, "U+E000"},                 // private use
        {u"\u0378", 0, "U+0378"},                 // unassigned
        {u"\u3164", 0, "U+3164"},                 // Hangul filler: a letter that draws nothing
        {u"x\U000E0041", 1, "U+E0041"},           // tag letter, a pair of code units
        {u"\u0142", 0, "\"\xC5\x82\" (U+0142)"},  // letters, symbols and punctuation are quoted
        {u"\u20AD", 0, "\"\xE2\x82\xAD\" (U+20AD)"},
        {u"\u2E3A", 0, "\"\xE2\xB8\xBA\" (U+2E3A)"},
        {u"\U0001D400", 0, "\"\xF0\x9D\x90\x80\" (U+1D400)"},
    };
    for (const Case& k : cases) {
        const char32_t c = Utf16::CodePointAt(k.text, k.position);
        std::string column = std::to_string(k.position + 1);
        EXPECT_EQ(U8(UnencodableMessage(k.text, k.position, c)),
                  "Cannot encode " + k.shown + " at line 1, column " + column +
                      ": it has no Windows-1252 code. Tick UTF-8 to encode it.");
    }
}

// ---- Decode ---------------------------------------------------------------------------------

TEST_F(Form1Test, DecodeCases) {
    struct Case {
        std::u16string pasted;
        std::u16string result;
        std::vector<std::u16string> messages;
        std::vector<std::u16string> boxWhileOpen;
        std::optional<std::u16string> box =
            std::nullopt;  // what the box shows after; unset: the result
    } cases[] = {
        {u"SGVsbG8=", u"Hello", {}, {}},
        {u"S G V s b G 8 =", u"Hello", {}, {}},
        {u"", u"", {}, {}},
        {u"SGV", u"He", {}, {}},  // a last group without padding gives its bytes
        // A header and a trailer, each behind a blank line.
        {u"-head: x\r\n\r\nSGVsbG8=\r\n\r\ntrailer",
         u"Hello",
         {kHeaderMessage, kTailMessage},
         {u"SGVsbG8=\r\n\r\ntrailer", u"SGVsbG8=\r\n\r\ntrailer"}},
        // Spaces are gone before the header is looked for.
        {u"-head: x y\r\n\r\nSGVs bG8=\r\n\r\ntrailer",
         u"Hello",
         {kHeaderMessage, kTailMessage},
         {u"SGVsbG8=\r\n\r\ntrailer", u"SGVsbG8=\r\n\r\ntrailer"}},
        // No "-" first: the header's letters are decoded too (and the trailer's last three).
        {u"head\r\n\r\nSGVsbG8=\r\n\r\ntrailer",
         u"\u2026\u00E6\u009DHello\u00B6\u00B6\u00A2\u2022\u00EA",
         {},
         {}},
        // No blank line at all: everything is decoded. The dash is more than a tenth of what
        // is not white space, so a note says where it was skipped.
        {u"-QUJD\r\nQUJD",
         u"ABCABC",
         {u"The text is not all Base64: 1 of its 9 characters (white space aside) was skipped as "
          u"outside the Base64 alphabet, the first at line 1, column 1. What was decoded may make "
          u"no sense."},
         {u"ABCABC"}},
        // A header, no trailer: everything after it is decoded.
        {u"-h\r\n\r\nSGVs\r\nbG8=", u"Hello", {kHeaderMessage}, {u"SGVs\r\nbG8="}},
        // A closing boundary straight after the data.
        {u"--b\r\nContent-Type: a/b\r\n\r\nSGVs\r\nbG8=\r\n--b--",
         u"Hello",
         {kHeaderMessage, kTailMessage},
         {u"SGVs\r\nbG8=\r\n--b--", u"SGVs\r\nbG8=\r\n--b--"}},
        // An empty attachment: the boundary follows the header at once. Nothing to decode.
        {u"--b\r\nContent-Type: a/b\r\n\r\n--b--\r\n",
         u"",
         {u"Nothing could be decoded: the body of the part is empty. The text box is unchanged."},
         {u"--b\r\nContent-Type: a/b\r\n\r\n--b--\r\n"},
         u"--b\r\nContent-Type: a/b\r\n\r\n--b--\r\n"},
        // The earlier of blank line and boundary ends the data.
        {u"--b\r\nX: y\r\n\r\nSGVsbG8=\r\n\r\n--b--",
         u"Hello",
         {kHeaderMessage, kTailMessage},
         {u"SGVsbG8=\r\n\r\n--b--", u"SGVsbG8=\r\n\r\n--b--"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(U8(k.pasted));
        window.messages.clear();
        Type(k.pasted);
        form.Command1_Click();
        EXPECT_EQ(window.text, k.box.value_or(k.result));
        EXPECT_EQ(form.LatestResult(), k.result);
        EXPECT_FALSE(form.Encoded);
        EXPECT_EQ(window.saveEnabled, true);
        ASSERT_EQ(window.messages.size(), k.messages.size())
            << (window.messages.empty() ? "" : U8(window.messages.back().text));
        for (std::size_t m = 0; m < k.messages.size(); ++m) {
            EXPECT_EQ(U8(window.messages[m].text), U8(k.messages[m]));
            EXPECT_EQ(window.messages[m].title, u"Project1");
            EXPECT_EQ(window.messages[m].boxText, k.boxWhileOpen[m]);
        }
    }
}

TEST_F(Form1Test, DecodeSetsEncodedFalseAfterAnEncoding) {
    Type(u"abc");
    form.Command4_Click();
    ASSERT_TRUE(form.Encoded);
    form.Command5_Click();  // Clear keeps Encoded
    EXPECT_TRUE(form.Encoded);
    Type(u"YWJj");
    form.Command1_Click();
    EXPECT_FALSE(form.Encoded);
    EXPECT_EQ(form.LatestResult(), u"abc");
}

TEST_F(Form1Test, DecodesRealMailPartsToTheirAttachments) {
    for (const MailSample& s : kMailSamples) {
        const std::string expected = ExpectedMailPartBytes(s);
        ASSERT_FALSE(expected.empty());
        window.messages.clear();
        Type(PastedMailPart(ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/" + std::string(s.message)),
                            s.part));
        form.Command1_Click();
        EXPECT_EQ(window.text, Windows1252::FromBytes(expected)) << s.message << " " << s.part;
        ASSERT_EQ(window.messages.size(), 2u) << s.message;
        EXPECT_EQ(window.messages[0].text, kHeaderMessage);
        EXPECT_EQ(window.messages[1].text, kTailMessage);

        // Saved, it is the attachment's bytes and a CR LF.
        form.Command3_Click();
        EXPECT_EQ(files.files[form.DecodedFileName], expected + "\r\n");
    }
}

// ---- Save -----------------------------------------------------------------------------------

TEST_F(Form1Test, SaveWritesTheResultAndCrLfToTheFileOfItsKind) {
    Type(u"A");
    form.Command4_Click();
    form.Command3_Click();
    EXPECT_EQ(files.files.at(form.EncodedFileName), "QQ==\r\n");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, u"Saved to " + form.EncodedFileName);
    EXPECT_EQ(window.messages[0].title, u"Save file");

    Type(u"SGVsbG8=");
    form.Command1_Click();
    form.Command3_Click();
    EXPECT_EQ(files.files.at(form.DecodedFileName), "Hello\r\n");
    EXPECT_EQ(window.messages.back().text, u"Saved to " + form.DecodedFileName);
    EXPECT_EQ(files.files.at(form.EncodedFileName), "QQ==\r\n");
}

TEST_F(Form1Test, SaveWritesEveryByteOfADecodedResult) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    Type(Windows1252::FromBytes(bytes));
    window.wrap = 1;
    form.Command4_Click();
    Type(window.text);  // the wrapped encoding, as shown
    form.Command1_Click();
    form.Command3_Click();
    EXPECT_EQ(files.files.at(form.DecodedFileName), bytes + "\r\n");
}

TEST_F(Form1Test, SaveWritesTheResultNotTheEditedBox) {
    Type(u"A");
    form.Command4_Click();
    Type(u"edited by hand");
    form.Command3_Click();
    EXPECT_EQ(files.files.at(form.EncodedFileName), "QQ==\r\n");
}

TEST_F(Form1Test, SaveWithNoResultSaysSoAndWritesNothing) {
    form.Command3_Click();
    Type(u"SGVsbG8=");
    form.Command1_Click();
    form.Command5_Click();
    form.Command3_Click();
    ASSERT_EQ(window.messages.size(), 2u);
    for (const ShownMessage& m : window.messages) {
        EXPECT_EQ(m.text, u"Nothing decoded yet!");
        EXPECT_EQ(m.title, u"Save error");
    }
    EXPECT_TRUE(files.files.empty());
}

TEST_F(Form1Test, SaveFailureIsReportedAndChangesNothing) {
    Type(u"A");
    form.Command4_Click();
    files.failures[form.EncodedFileName] = u"Permission denied";
    form.Command3_Click();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text,
              u"Could not save to " + form.EncodedFileName + u": Permission denied");
    EXPECT_EQ(window.messages[0].title, u"Save error");
    EXPECT_EQ(form.LatestResult(), u"QQ==");
    EXPECT_TRUE(form.Encoded);
    EXPECT_EQ(window.saveEnabled, true);
}

// ---- Paste, Copy, Clear, Website, Exit ------------------------------------------------------

TEST_F(Form1Test, PasteTakesTheClipboardAndForgetsTheResult) {
    Type(u"A");
    form.Command4_Click();
    window.clipboard = u"pasted\r\ntext";
    form.Command7_Click();
    EXPECT_EQ(window.text, u"pasted\r\ntext");
    EXPECT_EQ(form.LatestResult(), u"");
    EXPECT_EQ(window.saveEnabled, false);
    EXPECT_TRUE(form.Encoded);  // left as it was

    window.clipboard.reset();
    form.Command7_Click();
    EXPECT_EQ(window.text, u"");
}

// A clipboard that holds text but cannot hand it over is not an empty one: the box, the result
// and Save stay as they were, and the user is told why, unless it was the user who ended it.
TEST_F(Form1Test, PasteThatCannotHaveTheClipboardsTextChangesNothing) {
    const struct {
        const char* what;
        ClipboardFailure failure;
        std::size_t limit;
        const char16_t* message;  // nullptr: none
    } cases[] = {
        {"unreadable", ClipboardFailure::kUnreadable, 0,
         u"Could not read the clipboard. The text box is unchanged."},
        {"too slow", ClipboardFailure::kTooSlow, 0,
         u"Could not read the clipboard: the program that holds it sent its text too slowly, and "
         u"the paste was given up after 30 seconds. The text box is unchanged."},
        {"too large", ClipboardFailure::kTooLarge, std::size_t{512} << 20,
         u"The clipboard's text is too large to paste: this program takes at most 512 MB of it "
         u"just now. The text box is unchanged."},
        {"too large for little memory", ClipboardFailure::kTooLarge, 300 << 10,
         u"The clipboard's text is too large to paste: this program takes at most 300 KB of it "
         u"just now. The text box is unchanged."},
        {"too large for the memory at hand", ClipboardFailure::kTooLarge, 0,
         u"The clipboard's text is too large to paste with the memory at hand. The text box is "
         u"unchanged."},
        {"cancelled with Escape", ClipboardFailure::kCancelled, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Type(u"A");
        form.Command4_Click();
        window.clipboard = u"unreachable";
        window.clipboardFailure = c.failure;
        window.clipboardLimit = c.limit;
        window.messages.clear();
        form.Command7_Click();
        EXPECT_EQ(window.text, u"QQ==\r\n");
        EXPECT_EQ(form.LatestResult(), u"QQ==");
        EXPECT_EQ(window.saveEnabled, true);
        if (!c.message) {
            EXPECT_TRUE(window.messages.empty());
            continue;
        }
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].title, u"Paste error");
        EXPECT_EQ(U8(window.messages[0].text), U8(c.message));
    }
}

// Putting the text there replaces the clipboard's content: it is never cleared first, so that
// a Copy that runs out of memory leaves what it held.
TEST_F(Form1Test, CopyReplacesTheClipboardWithTheBox) {
    window.clipboard = u"old";
    Type(u"one\r\ntwo");
    form.Command6_Click();
    EXPECT_EQ(window.clipboardClears, 0);
    EXPECT_EQ(window.clipboard, u"one\r\ntwo");

    Type(u"");
    form.Command6_Click();
    EXPECT_EQ(window.clipboard, u"");

    window.clipboard = u"old";
    window.clipboardNoMemory = true;
    Type(u"new");
    form.Command6_Click();
    EXPECT_EQ(window.clipboard, u"old");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].title, u"Copy error");
    EXPECT_EQ(window.messages[0].text,
              u"Not enough memory for copying this text. The clipboard is unchanged.");
}

TEST_F(Form1Test, ClearEmptiesBoxAndResultButKeepsEncodedAndWrap) {
    window.wrap = 0;
    Type(u"A");
    form.Command4_Click();
    form.Command5_Click();
    EXPECT_EQ(window.text, u"");
    EXPECT_EQ(form.LatestResult(), u"");
    EXPECT_EQ(window.saveEnabled, false);
    EXPECT_TRUE(form.Encoded);
    EXPECT_EQ(window.wrap, 0);
}

// The home page opens with no word; when no browser could be started, a message says so rather
// than leave the user waiting. An address with no Windows-1252 form never reaches the shell.
TEST_F(Form1Test, WebsiteOpensTheHomePageOrSaysItCouldNot) {
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts);
        shell.calls.clear();
        shell.starts = starts;
        window.messages.clear();
        form.cmdWebsite_Click();
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].owner, window.handle);
        EXPECT_EQ(U8(shell.calls[0].operation), "open");
        EXPECT_EQ(U8(shell.calls[0].file), OstraneFacts::kHomePage);
        EXPECT_NE(U8(shell.calls[0].file).find("/verdaline/"), std::string::npos);
        if (starts) {
            EXPECT_TRUE(window.messages.empty());
            continue;
        }
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].title, u"Website error");
        EXPECT_EQ(U8(window.messages[0].text), std::string("Could not open ") +
                                                   OstraneFacts::kHomePage +
                                                   ": no web browser could be started.");
    }
    shell.calls.clear();
    shell.starts = true;
    EXPECT_FALSE(mShellExecute::ShellOpen(shell, 0, u"open", u"https://example.org/\u0100"));
    EXPECT_TRUE(mShellExecute::ShellOpen(shell, 0, u"open", u"https://example.org/\u00e9"));
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].file, u"https://example.org/\u00e9");
}

TEST_F(Form1Test, ExitClosesTheWindow) {
    form.Command2_Click();
    EXPECT_TRUE(window.closed);
}

}  // namespace
