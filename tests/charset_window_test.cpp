// SPDX-License-Identifier: MIT
// The UTF-8 box in the real window on a real X server: a UTF-8 part comes through the clipboard
// from another X client, Decode ticks the box itself and Save writes the exact bytes; KOI8-R and
// Shift_JIS parts show their text through the system's converter; Alt+U from
// the text box shows the result again in the other character set, until the box is edited.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Form1.h"
#include "LargeTextBox.h"
#include "MailParts.h"
#include "TestText.h"
#include "XTools.h"
#include "XWindowFixture.h"

namespace {

using XTools::WaitUntil;

class CharsetWindowTest : public XWindowFixture {
  protected:
    void SetUp() override {
        XWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Each message is read and answered with Return through the X server.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered) return;
            if (!box->isActiveWindow()) {
                box->activateWindow();  // what a window manager would do
                return;
            }
            answered = box;
            messages.push_back(box->text());
            XTools::Keys("Return");
        });
        answerer.start(20);
    }

    QCheckBox* Utf8Box() { return window.findChild<QCheckBox*>("chkUtf8"); }
    LargeTextBox* Box() { return window.findChild<LargeTextBox*>("text1"); }
    void Press(const char* button) {
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));
    }
    // Keys with the focus in the text box, where it usually is.
    void KeysInTheBox(const char* keys) {
        window.activateWindow();
        Box()->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return window.isActiveWindow() && Box()->hasFocus(); }));
        ASSERT_TRUE(XTools::Keys(keys)) << keys;
    }

    std::vector<QString> messages;
    QPointer<QMessageBox> answered;
    QTimer answerer;
};

TEST_F(CharsetWindowTest, AUtf8PartPastedWholeShowsItsTextAndSavesItsBytes) {
    ASSERT_FALSE(Utf8Box()->isChecked());
    // As a mail client on X hands it over: LF line breaks, UTF-8.
    ASSERT_TRUE(XTools::OfferClipboard(
        "--0000abc\nContent-Type: text/plain; charset=\"UTF-8\"\nContent-Transfer-Encoding: "
        "base64\n\nR3LDvMOfZSBhdXMgS8O2bG4NCg==\n--0000abc--\n"));
    Press("Command7");
    Press("Command1");
    EXPECT_TRUE(Utf8Box()->isChecked()) << "the part's header ticks the box";
    EXPECT_EQ(U8(window.Text()),
              "Gr\xC3\xBC\xC3\x9F"
              "e aus K\xC3\xB6ln\r\n");
    EXPECT_EQ(messages.size(), 2u);  // the header and the trailer cut, nothing else

    KeysInTheBox("alt+s");
    ASSERT_TRUE(WaitUntil([&] { return messages.size() == 3; }));
    EXPECT_EQ(ReadBinaryFile(QDir(home->path()).filePath("decoded-64.fil").toStdString()),
              "Gr\xC3\xBC\xC3\x9F"
              "e aus K\xC3\xB6ln\r\n\r\n");
}

// Parts in charsets of their own show their text through the system's converter: the box clears
// itself, Save writes the exact bytes, and Alt+U shows the bytes as UTF-8 and back.
TEST_F(CharsetWindowTest, Koi8RAndShiftJisPartsShowTheirText) {
    Utf8Box()->setChecked(true);
    ASSERT_TRUE(XTools::OfferClipboard(
        "--b\nContent-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: "
        "base64\n\n8NLJ18XU\n--b--\n"));
    Press("Command7");
    Press("Command1");
    EXPECT_FALSE(Utf8Box()->isChecked()) << "the part's charset clears the box";
    const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    EXPECT_EQ(U8(window.Text()), privet);
    EXPECT_EQ(messages.size(), 2u);  // the header and the trailer cut, nothing else

    KeysInTheBox("alt+u");
    ASSERT_TRUE(WaitUntil([&] { return Utf8Box()->isChecked() && messages.size() == 3; }));
    EXPECT_EQ(window.Text(), std::u16string(6, u'\uFFFD'));
    KeysInTheBox("alt+u");
    ASSERT_TRUE(WaitUntil([&] { return !Utf8Box()->isChecked(); }));
    EXPECT_EQ(U8(window.Text()), privet);
    KeysInTheBox("alt+s");
    ASSERT_TRUE(WaitUntil([&] { return messages.size() == 4; }));
    EXPECT_EQ(ReadBinaryFile(QDir(home->path()).filePath("decoded-64.fil").toStdString()),
              "\xF0\xD2\xC9\xD7\xC5\xD4\r\n");

    ASSERT_TRUE(XTools::OfferClipboard(
        "--b\nContent-Type: text/plain; charset=Shift_JIS\nContent-Transfer-Encoding: "
        "base64\n\ngrGC8YLJgr+CzQ==\n--b--\n"));
    Press("Command7");
    Press("Command1");
    EXPECT_FALSE(Utf8Box()->isChecked());
    EXPECT_EQ(U8(window.Text()), "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF");
    EXPECT_EQ(messages.size(), 6u);
    KeysInTheBox("alt+s");
    ASSERT_TRUE(WaitUntil([&] { return messages.size() == 7; }));
    EXPECT_EQ(ReadBinaryFile(QDir(home->path()).filePath("decoded-64.fil").toStdString()),
              "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n");
}

TEST_F(CharsetWindowTest, AltUFromTheTextBoxShowsTheResultAgainUntilItIsEdited) {
    ASSERT_TRUE(XTools::OfferClipboard("R3LDvMOfZQ=="));
    Press("Command7");
    Press("Command1");
    ASSERT_FALSE(Utf8Box()->isChecked());
    EXPECT_EQ(U8(window.Text()),
              "Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8"
              "e");  // GrÃ¼ÃŸe

    KeysInTheBox("alt+u");
    ASSERT_TRUE(WaitUntil([&] { return Utf8Box()->isChecked(); }));
    EXPECT_EQ(U8(window.Text()),
              "Gr\xC3\xBC\xC3\x9F"
              "e");

    // Edited: the box only says how the next command works.
    KeysInTheBox("End");
    ASSERT_TRUE(XTools::Keys("exclam"));
    ASSERT_TRUE(WaitUntil([&] { return Box()->characterCount() == 6; }));
    KeysInTheBox("alt+u");
    ASSERT_TRUE(WaitUntil([&] { return !Utf8Box()->isChecked(); }));
    EXPECT_EQ(U8(window.Text()),
              "Gr\xC3\xBC\xC3\x9F"
              "e!");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
