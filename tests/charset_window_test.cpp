// SPDX-License-Identifier: MIT
// The UTF-8 box in the real window on a real X server: a UTF-8 part comes through the clipboard
// from another X client, Decode ticks the box itself and Save writes the exact bytes; Alt+U from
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
