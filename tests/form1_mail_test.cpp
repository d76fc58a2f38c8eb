// SPDX-License-Identifier: MIT
// Decode on mail as people paste it, against a fake window: whole messages and their parts, the
// part chooser, one message for the program's notes, a Decode with nothing to decode, Open Mail,
// and what Save says when there is nothing to save.
#include <gtest/gtest.h>

#include "FormTest.h"
#include "MailParts.h"
#include "PasteLimit.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "Windows1252.h"

namespace {

const std::u16string kHeaderMessage = u"Found MIME header and removed it";
const std::u16string kTailMessage = u"Found MIME tail and removed it";

std::string Structure(const std::string& name) {
    return ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/structure/" + name);
}

std::string ExpectedBytes(const std::string& fixture, std::size_t part) {
    // The "bytes" line of part `part` in a fixture's .expected file.
    const std::string text = Structure(fixture + ".expected");
    const std::size_t at = text.find("part " + std::to_string(part) + "\n");
    const std::size_t bytes = text.find("bytes ", at);
    const std::string hex = text.substr(bytes + 6, text.find('\n', bytes) - bytes - 6);
    std::string out;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    return out;
}

class Form1MailTest : public FormTest {
  protected:
    std::string Result() const { return *Windows1252::ToBytes(form.LatestResult()); }
    // A file the user picked or dropped holds bytes, and the form opens or encodes it.
    void OpenMailFile(const std::u16string& path, const std::string& bytes) {
        input.files[path] = bytes;
        form.OpenMail(path);
    }
    void EncodeFileOf(const std::u16string& path, const std::string& bytes) {
        input.files[path] = bytes;
        form.EncodeFile(path);
    }
};

// A whole message with a text and two attachments: the chooser lists all three, the first
// attachment chosen at first; Enter decodes it, Down and Enter the next, Escape nothing.
TEST_F(Form1MailTest, AWholeMultipartMessageAsksWhichPart) {
    const std::u16string message = PastedWholeMessage(Structure("multipart.eml"));
    Decode(message);
    ASSERT_EQ(window.choosers.size(), 1u);
    const FakeWindow::Chooser& chooser = window.choosers[0];
    ASSERT_EQ(chooser.parts.size(), 3u);  // the 7bit text part is shown as it is
    EXPECT_EQ(chooser.parts[0].name, u"(text)");
    EXPECT_EQ(chooser.parts[0].type, u"text/plain");
    EXPECT_EQ(chooser.parts[0].size, u"35 bytes");
    EXPECT_EQ(chooser.parts[1].name, u"report.pdf");
    EXPECT_EQ(chooser.parts[1].type, u"application/pdf");
    EXPECT_EQ(chooser.parts[1].size, u"773 bytes");
    EXPECT_EQ(chooser.parts[2].name, u"(no name)");
    EXPECT_EQ(chooser.parts[2].type, u"image/png");
    EXPECT_EQ(chooser.parts[2].size, u"308 bytes");
    EXPECT_EQ(chooser.selected, 1u);
    EXPECT_EQ(Result(), ExpectedBytes("multipart", 2));
    EXPECT_EQ(window.text, Windows1252::FromBytes(ExpectedBytes("multipart", 2)));
    EXPECT_EQ(Messages(), (std::vector<std::string>{U8(kHeaderMessage), U8(kTailMessage)}));
    // While the header message is open the box shows the part's data and what follows it up
    // to the next part.
    EXPECT_EQ(window.messages[0].boxText.substr(window.messages[0].boxText.size() - 29),
              u"\r\n------=_Part_17_1234.5678\r\n");
    EXPECT_EQ(Suggested(), u"report.pdf");

    window.chooserPick = 2;  // Down, Enter
    Decode(message);
    EXPECT_EQ(Result(), ExpectedBytes("multipart", 3));
    EXPECT_EQ(Suggested(), u"decoded.bin");

    // The text part, shown as it is.
    window.chooserPick = 0;
    Decode(message);
    EXPECT_EQ(Result(), ExpectedBytes("multipart", 1));
    EXPECT_EQ(window.text, u"Here is the report, and the logo.\r\n");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{U8(kHeaderMessage), U8(kTailMessage),
                                        "The part is not encoded (its header says 7bit): its "
                                        "text is shown as it is."}));
    window.chooserPick = 2;
    Decode(message);

    window.chooserPick.reset();
    window.chooserEscape = true;
    Decode(message);
    EXPECT_EQ(window.choosers.size(), 5u);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(window.textWrites.empty());
    EXPECT_EQ(window.text, message);
    EXPECT_EQ(Result(), ExpectedBytes("multipart", 3));  // the last result stays
}

TEST_F(Form1MailTest, TheFirstAttachmentIsChosenFirstElseTheFirstPart) {
    Decode(PastedWholeMessage(Structure("nested.eml")));
    ASSERT_EQ(window.choosers.size(), 1u);
    std::vector<std::u16string> names;
    for (const MailPartEntry& p : window.choosers[0].parts) names.push_back(p.name);
    // The quoted-printable, HTML and unencoded text parts are listed too.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"(text)", u"(text)", u"(text)", u"beach.jpg",
                                                  u"data.bin"}));
    EXPECT_EQ(window.choosers[0].parts[0].size, u"16 bytes");
    EXPECT_EQ(window.choosers[0].parts[2].size, u"13 bytes");
    EXPECT_EQ(window.choosers[0].selected, 3u);
    EXPECT_EQ(Result(), ExpectedBytes("nested", 4));

    window.choosers.clear();
    Decode(PastedWholeMessage(ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/cpython_msg_10.txt")));
    ASSERT_EQ(window.choosers.size(), 1u);
    EXPECT_EQ(window.choosers[0].parts.size(), 5u);
    EXPECT_EQ(window.choosers[0].selected, 0u);                // no attachment: the first part
    EXPECT_EQ(window.choosers[0].parts[1].size, u"46 bytes");  // quoted-printable, decoded
    EXPECT_EQ(window.choosers[0].parts[3].size, u"34 bytes");
}

// Everything but the header and tail messages is said once, after them.
TEST_F(Form1MailTest, TheProgramsNotesComeInOneMessage) {
    const struct {
        const char* what;
        std::u16string pasted;
        std::vector<std::string> messages;
    } cases[] = {
        {"the only part that could be decoded of two",
         u"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Transfer-Encoding: "
         u"x-uuencode\r\n\r\nbegin 644 a\r\n--b\r\nContent-Type: application/octet-stream; "
         u"name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n--b--\r\n",
         {U8(kHeaderMessage), U8(kTailMessage),
          "Decoded \"a.bin\" (application/octet-stream): of the 2 parts, it is the only one that "
          "could be decoded."}},
        {"two transfer encodings, the second part taken",
         PastedWholeMessage(Structure("two_encodings.eml")),
         {U8(kHeaderMessage), U8(kTailMessage),
          "The part's header names two transfer encodings; it was read in the first, "
          "quoted-printable.\r\n\r\nThe part is in quoted-printable, and was decoded from it."}},
        {"a message that never closes, its last part taken",
         PastedWholeMessage(Structure("unclosed.eml")),
         {U8(kHeaderMessage),
          "The message ends before the part's closing boundary line: it may have been cut "
          "short."}},
        {"an unknown charset",
         u"Content-Type: text/plain; charset=x-no-such-set\r\nContent-Transfer-Encoding: "
         u"base64\r\n\r\n8NLJ18XU\r\n",
         {U8(kHeaderMessage),
          "The part is in the character set \"x-no-such-set\", which this program cannot show: "
          "it is shown as Windows-1252. Save keeps the exact bytes."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.chooserPick = 1;  // the second part, where there is a choice
        Decode(c.pasted);
        EXPECT_EQ(Messages(), c.messages);
        for (const ShownMessage& m : window.messages) EXPECT_EQ(m.title, u"Project1");
    }
}

// A Decode that leaves nothing to decode keeps the box's text as it was and says why, once; the
// result is empty, and Save says so as before.
TEST_F(Form1MailTest, NothingToDecodeKeepsTheBoxAndSaysWhy) {
    const struct {
        const char* what;
        std::u16string pasted;
        std::string why;
    } cases[] = {
        {"a body of blank lines only",
         u"--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n\r\n"
         u"  \r\n\r\n--b--\r\n",
         "the body of the part is empty"},
        {"a text with no Base64 in it", u"!!! ??? ...", "the text holds no Base64"},
        {"a uuencoded part",
         u"--b\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\nbegin 644 a\r\n--b--",
         "the part is in an encoding of its own, which this program does not decode"},
        {"a quoted-printable body of a soft line break only",
         u"--b\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=\r\n--b--",
         "the body of the part holds nothing once read as quoted-printable"},
        {"a body with too little Base64", u"--b\r\n\r\nQ\r\n--b--",
         "the body of the part holds only 1 Base64 character, too few to make a byte"},
        {"a body whose second character is padding", u"--b\r\n\r\nQ=\r\n--b--",
         "the body of the part holds only 2 Base64 characters, too few to make a byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.text = u"QUJD";
        form.Command1_Click();  // a result to forget
        Decode(c.pasted);
        EXPECT_TRUE(window.textWrites.empty());
        EXPECT_EQ(window.text, c.pasted);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Nothing could be decoded: " + c.why +
                                                       ". The text box is unchanged."});
        EXPECT_EQ(form.LatestResult(), u"");
        EXPECT_EQ(window.saveEnabled, true);
        window.messages.clear();
        form.Command3_Click();
        EXPECT_EQ(Messages(), std::vector<std::string>{"Nothing decoded yet!"});
    }
}

// A part that is not in Base64 is read as its header says, or as text when it names no
// encoding, and the notes say how it was read; the box shows its text.
TEST_F(Form1MailTest, APartNotInBase64IsReadAsItsHeaderSays) {
    const struct {
        const char* what;
        std::u16string pasted;
        std::u16string shown;
        std::vector<std::string> messages;
    } cases[] = {
        {"a message that names no encoding",
         u"From: a@b\r\nSubject: hi\r\n\r\nHello, Bob.",
         u"Hello, Bob.",
         {U8(kHeaderMessage),
          "The message names no transfer encoding: its text is shown as it is."}},
        {"a 7bit message",
         u"Content-Transfer-Encoding: 7bit\r\n\r\nHello\r\n",
         u"Hello\r\n",
         {U8(kHeaderMessage),
          "The message is not encoded (its header says 7bit): its text is shown as it is."}},
        {"a quoted-printable part, in Windows-1252 as it names no charset",
         u"--b\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9\r\n--b--",
         u"caf\u00E9",
         {U8(kHeaderMessage), U8(kTailMessage),
          "The part is in quoted-printable, and was decoded from it."}},
        {"a quoted-printable part in KOI8-R, with a bad escape",
         u"--b\r\nContent-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: "
         u"quoted-printable\r\n\r\n=F0=D2=C9=D7=C5=D4 =ZZ\r\n--b--",
         u"\u041F\u0440\u0438\u0432\u0435\u0442 =ZZ",
         {U8(kHeaderMessage), U8(kTailMessage),
          "The part is in quoted-printable, and was decoded from it. 1 \"=\" not followed by "
          "two hex digits was kept as written."}},
        {"a multipart with its text only as text",
         u"Content-Type: multipart/alternative; boundary=a\r\n\r\n--a\r\nContent-Type: "
         u"text/plain\r\n\r\nHi\r\n--a\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\nbegin "
         u"644 a\r\n--a--\r\n",
         u"Hi",
         {U8(kHeaderMessage), U8(kTailMessage),
          "Decoded the text part (text/plain): of the 2 parts, it is the only one that could be "
          "decoded.\r\n\r\nThe part names no transfer encoding: its text is shown as it is."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.utf8 = false;
        Decode(c.pasted);
        EXPECT_EQ(window.text, c.shown);
        EXPECT_EQ(Messages(), c.messages);
    }
}

// The shapes that once lost the attachment: blank lines after the header, none before the data.
TEST_F(Form1MailTest, APartsDataIsFoundAfterBlankLinesOrWithoutOne) {
    const struct {
        const char* what;
        std::u16string pasted;
    } cases[] = {
        {"three blank lines after the header",
         u"--b\r\nContent-Type: application/pdf; name=\"x.pdf\"\r\nContent-Transfer-Encoding: "
         u"base64\r\n\r\n\r\n\r\nQUJD\r\n--b--"},
        {"no blank line before the data",
         u"--b1\r\nContent-Type: application/pdf; name=\"x.pdf\"\r\nQUJD\r\n\r\n--b1--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decode(c.pasted);
        EXPECT_EQ(window.text, u"ABC");
        EXPECT_EQ(Messages(), (std::vector<std::string>{U8(kHeaderMessage), U8(kTailMessage)}));
        EXPECT_EQ(Suggested(), u"x.pdf");
    }
}

TEST_F(Form1MailTest, OpenMailPutsTheMessageInTheBoxAndDecodesIt) {
    const std::string message = Structure("multipart.eml");  // LF line breaks
    window.chooserPick = 2;
    window.textWrites.clear();
    OpenMailFile(u"/mail/multipart.eml", message);
    // The message, the part while the header and tail messages are open, the result.
    ASSERT_EQ(window.textWrites.size(), 3u);
    EXPECT_EQ(window.textWrites[0], PastedWholeMessage(message));
    EXPECT_EQ(Result(), ExpectedBytes("multipart", 3));
    EXPECT_EQ(window.choosers.size(), 1u);

    // A message in UTF-8 with a byte order mark; one in Latin-1 bytes.
    OpenMailFile(u"/mail/bom.eml", "\xEF\xBB\xBFSubject: gr\xC3\xBC\xC3\x9F\n\nQUJD\n");
    EXPECT_EQ(window.textWrites[window.textWrites.size() - 2], u"QUJD\r\n");
    EXPECT_EQ(form.LatestResult(), u"ABC");
    EXPECT_EQ(form.SuggestedName(), u"decoded.bin");
    OpenMailFile(u"/mail/latin1.eml", "Subject: gr\xFC\xDF\n\n\nQUJD\n");
    EXPECT_EQ(form.LatestResult(), u"ABC");

    // A file that is no text changes nothing.
    window.messages.clear();
    window.textWrites.clear();
    OpenMailFile(u"/mail/picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    EXPECT_TRUE(window.textWrites.empty());
    EXPECT_EQ(form.LatestResult(), u"ABC");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Could not open /mail/picture.png: it is not text (it holds NUL "
                              "bytes, as pictures and archives do). Nothing has changed."});
    EXPECT_EQ(window.messages[0].title, u"Open Mail error");
}

TEST_F(Form1MailTest, OpenMailSaysWhyAFileCouldNotBeRead) {
    const struct {
        FileFailure::Kind kind;
        const char16_t* reason;
        std::string said;
    } cases[] = {
        {FileFailure::Kind::kSystem, u"Permission denied", "Permission denied"},
        {FileFailure::Kind::kFolder, u"", "it is a folder"},
        {FileFailure::Kind::kNotAFile, u"", "it is not a regular file"},
        {FileFailure::Kind::kTooLarge, u"",
         "it is larger than 512 MiB, the most this program opens as mail"},
        {FileFailure::Kind::kNoMemory, u"", "there is not enough memory to hold it"},
    };
    for (const auto& c : cases) {
        window.messages.clear();
        input.failures[u"/mail/x.eml"] = FileFailure{c.kind, c.reason};
        form.OpenMail(u"/mail/x.eml");
        EXPECT_EQ(Messages(), std::vector<std::string>{"Could not open /mail/x.eml: " + c.said +
                                                       ". Nothing has changed."});
        EXPECT_EQ(window.messages[0].title, u"Open Mail error");
    }
    window.messages.clear();
    input.failures[u"/big.iso"] = {FileFailure::Kind::kTooLarge, u""};
    form.EncodeFile(u"/big.iso");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not read /big.iso: it is larger than "
                                                   "1024 MiB, the most this program encodes. "
                                                   "Nothing has changed."});
}

// Encode File and Open Mail ask for a file in the folder Save As opens in, read it with their own
// limit, and ask for the busy cursor by its size; a cancelled dialog changes nothing.
TEST_F(Form1MailTest, TheFileCommandsAskReadAndSayHowMuchWorkIsAhead) {
    form.Form_Load();
    window.messages.clear();
    window.textWrites.clear();
    form.EncodeFile_Click();
    form.OpenMail_Click();
    ASSERT_EQ(input.questions.size(), 2u);
    EXPECT_EQ(input.questions[0].title, u"Encode File");
    EXPECT_EQ(input.questions[1].title, u"Open Mail");
    EXPECT_EQ(input.questions[0].folder, files.folder);
    EXPECT_EQ(input.questions[1].folder, files.folder);
    EXPECT_TRUE(input.limits.empty());
    EXPECT_TRUE(window.textWrites.empty());
    EXPECT_TRUE(window.messages.empty());

    const struct {
        const char* what;
        void (Form1::*handler)();
        std::u16string path;
        std::string bytes;
        std::size_t limit;
        std::size_t work;
        std::u16string result;
    } cases[] = {
        {"Encode File", &Form1::EncodeFile_Click, u"/files/abc.txt", "abc", std::size_t{1} << 30,
         12, u"YWJj"},
        {"Open Mail", &Form1::OpenMail_Click, u"/mail/m.eml", "Subject: x\n\nQUJD\n",
         PasteLimit::kMostBytes, 17, u"ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input.files[c.path] = c.bytes;
        input.openAnswer = c.path;
        input.limits.clear();
        window.workAhead = 0;
        (form.*c.handler)();
        EXPECT_EQ(input.limits, std::vector<std::size_t>{c.limit});
        EXPECT_EQ(window.workAhead, c.work);
        EXPECT_EQ(form.LatestResult(), c.result);
    }

    // A file that cannot be read asks for no busy cursor and changes nothing.
    window.workAhead = 0;
    window.textWrites.clear();
    input.openAnswer = u"/files/gone.txt";
    form.EncodeFile_Click();
    EXPECT_EQ(window.workAhead, 0u);
    EXPECT_TRUE(window.textWrites.empty());
    EXPECT_EQ(form.LatestResult(), u"ABC");
}

// An empty file gives an empty encoding, in the box too, and says so; Save then speaks of the
// encoding. With nothing run, or after a Decode, it says what it always said.
TEST_F(Form1MailTest, AnEmptyFileEncodesToNothingAndSaveSaysSo) {
    form.Command3_Click();
    EncodeFileOf(u"/files/abc.txt", "abc");
    ASSERT_EQ(window.text, u"YWJj\r\n");
    window.messages.clear();
    EncodeFileOf(u"/files/empty.txt", "");
    EXPECT_EQ(window.text, u"");
    EXPECT_EQ(form.LatestResult(), u"");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The file /files/empty.txt is empty, and so is its encoding."});
    window.messages.clear();
    form.Command3_Click();
    form.SaveAs_Click();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"The encoding is empty: there is nothing to save.",
                                        "The encoding is empty: there is nothing to save."}));
    for (const ShownMessage& m : window.messages) EXPECT_EQ(m.title, u"Save error");
    EXPECT_TRUE(files.files.empty());
    // Cleared, the empty encoding is forgotten like any result.
    form.Command5_Click();
    window.messages.clear();
    form.Command3_Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Nothing decoded yet!"});
}

}  // namespace
