// SPDX-License-Identifier: MIT
// Save As in the command logic: the name it offers, the bytes it writes, what it says.
#include <gtest/gtest.h>

#include "FakeWindow.h"
#include "Form1.h"
#include "MailParts.h"
#include "ReferenceCodec.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "Windows1252.h"

namespace {

// The fake dialog answers with this path, and it is also the key under which the fake file output
// records what was written.
const std::u16string kChosen = u"/home/user/Downloads/chosen.bin";

class SaveAsTest : public ::testing::Test {
  protected:
    // Each test starts from a loaded form, with a dialog that picks kChosen unless the test resets
    // saveAsAnswer.
    void SetUp() override {
        form.Form_Load();
        window.saveAsAnswer = kChosen;
    }
    // Puts the text in the fake window's box and runs Command1, which decodes it.
    void Decode(const std::u16string& text) {
        window.text = text;
        form.Command1_Click();
    }

    FakeWindow window;
    FakeFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    // The form is declared last, so the fakes it is given are constructed before it.
    Form1 form{window, files, input, shell, FrontEndConverter()};
};

TEST_F(SaveAsTest, EachMailAttachmentIsOfferedUnderItsOwnNameAndSavedByteForByte) {
    for (const MailSample& sample : kMailSamples) {
        const std::string expected = ExpectedMailPartBytes(sample);
        ASSERT_FALSE(expected.empty()) << sample.message;
        // The fixture is shared by every sample in the loop, so the files, messages and
        // suggestions from the last sample are cleared first.
        files.files.clear();
        window.messages.clear();
        window.saveAsSuggestions.clear();
        Decode(PastedMailPart(
            ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/" + std::string(sample.message)),
            sample.part));
        ASSERT_EQ(window.messages.size(), 2u) << sample.message;  // header and tail, as before

        form.SaveAs_Click();
        ASSERT_EQ(window.saveAsSuggestions.size(), 1u);
        EXPECT_EQ(U8(window.saveAsSuggestions[0]), sample.fileName) << sample.message;
        // The bytes under kChosen must match the part's expected bytes exactly, not only in
        // length.
        EXPECT_EQ(files.files[kChosen], expected) << sample.message << " " << sample.part;
        // After the header and tail messages, the save adds a third message.
        ASSERT_EQ(window.messages.size(), 3u);
        EXPECT_EQ(window.messages[2].text, u"Saved to " + kChosen);
        EXPECT_EQ(window.messages[2].title, u"Save file");
    }
}

// Decode strips every space before it cuts the header; the name comes from the header as it
// was pasted, where spaces still fold lines and belong to quoted names.
TEST_F(SaveAsTest, TheNameKeepsTheSpacesOfTheHeaderAsPasted) {
    // Each pasted part decodes to the same three bytes, so only the header decides the name.
    const struct {
        const char* what;
        std::u16string pasted;
        const char* name;
    } cases[] = {
        {"a quoted name with spaces",
         u"--b\r\nContent-Disposition: attachment; filename=\"my  "
         u"report.pdf\"\r\n\r\nQUJD\r\n--b--",
         "my  report.pdf"},
        {"a line folded with a space",
         u"--b\r\nContent-Type: application/pdf;\r\n name=\"folded.pdf\"\r\n\r\nQUJD",
         "folded.pdf"},
        {"spaces before the boundary, a blank line of spaces",
         u"   --b\r\nContent-Type: a/b; name=\"x y.txt\"\r\n   \r\nQUJD\r\n", "x y.txt"},
        {"spaces at the ends of the header's lines",
         u"--b  \r\nContent-Type: a/b; name=\"end.txt\"  \r\n  \r\nQUJD", "end.txt"},
        {"a name past the blank line is not the header's",
         u"--b\r\nContent-Type: a/b\r\n\r\nQUJD\r\n\r\nContent-Type: a/b; name=\"late.txt\"",
         "decoded.bin"},
    };
    for (const auto& c : cases) {
        window.saveAsSuggestions.clear();
        Decode(c.pasted);
        EXPECT_EQ(form.LatestResult(), u"ABC") << c.what;
        form.SaveAs_Click();
        ASSERT_EQ(window.saveAsSuggestions.size(), 1u) << c.what;
        EXPECT_EQ(U8(window.saveAsSuggestions[0]), c.name) << c.what;
    }
}

TEST_F(SaveAsTest, TheNameFollowsTheLatestResult) {
    const std::u16string part =
        u"--b\r\nContent-Disposition: attachment; filename=\"abc.txt\"\r\n\r\nQUJD\r\n--b--";
    Decode(part);
    EXPECT_EQ(form.SuggestedName(), u"abc.txt");
    window.text = u"ABC";
    form.Command4_Click();
    // An encoding replaces the decoded name with encoded.txt.
    EXPECT_EQ(form.SuggestedName(), u"encoded.txt");
    Decode(part);
    // A later decode without a header drops the name from the previous decode.
    Decode(u"QUJD");  // no header this time: the last one's name is gone
    EXPECT_EQ(form.SuggestedName(), u"decoded.bin");
}

TEST_F(SaveAsTest, OpensInTheHomeFolderThenWhereItSavedLast) {
    Decode(u"QUJD");
    window.saveAsAnswer.reset();  // cancelled: the folder stays
    form.SaveAs_Click();
    window.saveAsAnswer = u"/media/stick/one.bin";
    form.SaveAs_Click();
    form.SaveAs_Click();
    // The first dialog opens in the home folder, and so does the second, because the first was
    // cancelled; the third opens in /media/stick, where the second saved.
    EXPECT_EQ(window.saveAsFolders,
              (std::vector<std::u16string>{files.folder, files.folder, u"/media/stick"}));
}

TEST_F(SaveAsTest, WritesExactlyTheResultsBytesAndNothingMore) {
    // Every byte value, decoded: no CR LF appended, no byte changed on the way.
    std::string bytes;
    std::u16string characters;
    // Reference::CharOf maps each of the 256 byte values to a character, so the decoded result
    // should be exactly those 256 bytes.
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
        characters += Reference::CharOf(static_cast<unsigned char>(b));
    }
    Decode(*Reference::Encode(characters));
    form.SaveAs_Click();
    EXPECT_EQ(files.files.at(kChosen), bytes);

    // An encoding is saved as the encoding itself, not as the wrapped lines the box shows.
    window.text = Latin1(std::string(100, 'x'));
    // With wrap on, Encode breaks its output into lines in the box; the assert below confirms that
    // a CR LF is there.
    window.wrap = 1;
    form.Command4_Click();
    ASSERT_NE(window.text.find(u"\r\n"), std::u16string::npos);
    form.SaveAs_Click();
    EXPECT_EQ(U16(files.files.at(kChosen)), form.LatestResult());
    EXPECT_EQ(files.files.at(kChosen).find('\n'), std::string::npos);
}

TEST_F(SaveAsTest, CancellingChangesNothingAndSaysNothing) {
    Decode(u"QUJD");
    window.saveAsAnswer.reset();
    const auto writes = window.textWrites.size();
    // Cancelling still offers a name once, but nothing is written, no message is shown and the box
    // is left alone.
    form.SaveAs_Click();
    EXPECT_EQ(window.saveAsSuggestions.size(), 1u);
    EXPECT_TRUE(files.files.empty());
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.textWrites.size(), writes);
    EXPECT_EQ(form.LatestResult(), u"ABC");
}

TEST_F(SaveAsTest, AFailedSaveSaysWhyAndTheNextOneWorks) {
    Decode(u"QUJD");
    // The fake file output fails any write to kChosen with this reason.
    files.failures[kChosen] = u"Permission denied";
    form.SaveAs_Click();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, u"Could not save to " + kChosen + u": Permission denied");
    EXPECT_EQ(window.messages[0].title, u"Save error");
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(window.text, u"ABC");

    const std::u16string elsewhere = u"/tmp/abc.bin";
    // A save to another path right after the failure succeeds and reports where it saved.
    window.saveAsAnswer = elsewhere;
    form.SaveAs_Click();
    EXPECT_EQ(files.files.at(elsewhere), "ABC");
    EXPECT_EQ(window.messages.back().text, u"Saved to " + elsewhere);
}

// With no result the menu entry is greyed, but its key still works: it answers as Save does
// and asks for no file.
TEST_F(SaveAsTest, WithNoResultItSaysSoAndAsksForNoFile) {
    // The unary plus turns each lambda into a plain function pointer, so the braced list has one
    // element type; the second setup decodes and then clears the result.
    for (auto before : {+[](Form1&, FakeWindow&) {},
                        +[](Form1&form, FakeWindow&window) {
                            window.text = u"QUJD";
                            form.Command1_Click();
                            form.Command5_Click();  // Clear
                        }}) {
        window.messages.clear();
        before(form, window);
        form.SaveAs_Click();
        EXPECT_TRUE(window.saveAsSuggestions.empty());
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].text, u"Nothing decoded yet!");
        EXPECT_EQ(window.messages[0].title, u"Save error");
        EXPECT_TRUE(files.files.empty());
    }
}

}  // namespace
