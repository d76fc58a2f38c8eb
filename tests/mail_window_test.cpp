// SPDX-License-Identifier: MIT
// Whole messages in the real window on a real X server, as people use it: the message comes
// through the clipboard from another X client (xclip) or from a file chosen in the Open Mail
// dialog, keys come through the X server (xdotool) to the part chooser and the messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Form1.h"
#include "LargeTextBox.h"
#include "MailParts.h"
#include "OpenFileDialog.h"
#include "QtText.h"
#include "TestText.h"
#include "Utf16.h"
#include "Windows1252.h"
#include "XTools.h"
#include "XWindowFixture.h"

namespace {

using XTools::WaitUntil;

std::string Structure(const std::string& name) {
    return ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/structure/" + name);
}

// The decoded bytes of part n of the multipart fixture, as the email package gave them.
std::u16string MultipartPart(int n) {
    const std::string expected = Structure("multipart.expected");
    const std::size_t at = expected.find("bytes ", expected.find("part " + std::to_string(n)));
    const std::string hex = expected.substr(at + 6, expected.find('\n', at) - at - 6);
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    return Windows1252::FromBytes(bytes);
}

class MailWindowTest : public XWindowFixture {
  protected:
    static void SetUpTestSuite() {
        // Qt's own file dialog, whatever desktop the tests run under.
        qunsetenv("QT_QPA_PLATFORMTHEME");
        XWindowFixture::SetUpTestSuite();
    }

    void SetUp() override {
        XWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QObject::connect(&answerer, &QTimer::timeout, [this] { Answer(); });
        answerer.start(20);
    }

    // Answers each dialog once it has the focus, through the X server, and records it.
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered.data()) return;
        if (!modal->isActiveWindow()) {
            // What a window manager does for a new dialog; the test's X server runs none.
            modal->activateWindow();
            return;
        }
        answered = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(box->text().toStdString());
            ASSERT_TRUE(XTools::Keys("Return"));
        } else if (modal->objectName() == "mailPartChooser") {
            auto* list = modal->findChild<QTreeWidget*>("mailParts");
            ASSERT_NE(list, nullptr);
            Chooser seen;
            for (int k = 0; k < list->topLevelItemCount(); ++k) {
                seen.rows.push_back(list->topLevelItem(k)->text(0).toStdString() + " " +
                                    list->topLevelItem(k)->text(1).toStdString() + " " +
                                    list->topLevelItem(k)->text(2).toStdString());
            }
            seen.current = list->indexOfTopLevelItem(list->currentItem());
            seen.focused = list->hasFocus();
            choosers.push_back(seen);
            for (const char* key : chooserKeys) ASSERT_TRUE(XTools::Keys(key));
        } else if (auto* dialog = qobject_cast<OpenFileDialog*>(modal)) {
            dialogTitles.push_back(dialog->windowTitle().toStdString());
            auto* name = dialog->findChild<QLineEdit*>("fileName");
            ASSERT_NE(name, nullptr);
            name->setText(typedPath);
            ASSERT_TRUE(XTools::Keys("Return"));
        }
    }

    QPushButton* Button(const char* name) { return window.findChild<QPushButton*>(name); }
    LargeTextBox* Box() { return window.findChild<LargeTextBox*>("text1"); }

    // A mail client on X hands over LF line breaks; the box holds CR LF.
    void Paste(const std::string& message) {
        ASSERT_TRUE(XTools::OfferClipboard(QByteArray::fromStdString(message)));
        QTest::mouseClick(Button("Command7"), Qt::LeftButton);
        ASSERT_EQ(window.Text(), PastedWholeMessage(message));
    }
    // Decode by its button; the chooser and the messages run inside its handler.
    void Decode() {
        messages.clear();
        QTest::mouseClick(Button("Command1"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));
    }
    void KeysInTheBox(const char* keys) {
        window.activateWindow();  // no window manager hands the focus back after a dialog
        Box()->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return window.isActiveWindow() && Box()->hasFocus(); }));
        ASSERT_TRUE(XTools::Keys(keys)) << keys;
    }

    struct Chooser {
        std::vector<std::string> rows;
        int current = -1;
        bool focused = false;
    };
    std::vector<Chooser> choosers;
    std::vector<const char*> chooserKeys{"Return"};
    std::vector<std::string> messages;
    std::vector<std::string> dialogTitles;
    QString typedPath;
    QPointer<QWidget> answered;
    QTimer answerer;
};

const std::vector<std::string> kCut = {"Found MIME header and removed it",
                                       "Found MIME tail and removed it"};

TEST_F(MailWindowTest, AWholeMultipartPasteGoesThroughThePartChooser) {
    const std::string message = Structure("multipart.eml");
    // Enter: the first attachment, chosen at first.
    Paste(message);
    Decode();
    ASSERT_EQ(choosers.size(), 1u);
    // The text part is listed too: it is shown as it is.
    EXPECT_EQ(choosers[0].rows, (std::vector<std::string>{"(text) text/plain 35 bytes",
                                                          "report.pdf application/pdf 773 bytes",
                                                          "(no name) image/png 308 bytes"}));
    EXPECT_EQ(choosers[0].current, 1);
    EXPECT_TRUE(choosers[0].focused);
    EXPECT_EQ(messages, kCut);
    EXPECT_EQ(form.LatestResult(), MultipartPart(2));
    EXPECT_EQ(form.SuggestedName(), u"report.pdf");

    // Down and Enter: the next part.
    chooserKeys = {"Down", "Return"};
    Paste(message);
    Decode();
    ASSERT_EQ(choosers.size(), 2u);
    EXPECT_EQ(messages, kCut);
    EXPECT_EQ(form.LatestResult(), MultipartPart(3));
    EXPECT_EQ(window.Text(), Utf16::ToCrLf(MultipartPart(3)));  // the box's line breaks

    // Escape: nothing changes, and nothing is said.
    chooserKeys = {"Escape"};
    Paste(message);
    Decode();
    ASSERT_EQ(choosers.size(), 3u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window.Text(), PastedWholeMessage(message));
    EXPECT_EQ(form.LatestResult(), u"");
    EXPECT_FALSE(Button("Command3")->isEnabled());
}

TEST_F(MailWindowTest, OpenMailDecodesASavedMessage) {
    // Saved by a mail program, with an mbox "From " line; a text and an attachment in Base64:
    // Enter in the chooser takes the attachment.
    const QString path = QDir(home->path()).absoluteFilePath("saved.mbox");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Structure("mbox.eml")));
    file.close();
    typedPath = path;
    KeysInTheBox("ctrl+shift+o");
    ASSERT_TRUE(WaitUntil([&] { return messages.size() == 2; }));
    ASSERT_TRUE(WaitUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(dialogTitles, std::vector<std::string>{"Open Mail"});
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_EQ(choosers[0].rows,
              (std::vector<std::string>{"(text) text/plain 6 bytes",
                                        "mbox.bin application/octet-stream 15 bytes"}));
    EXPECT_EQ(messages, kCut);
    EXPECT_EQ(window.Text(), u"kept in an mbox");
    EXPECT_EQ(form.SuggestedName(), u"mbox.bin");
    EXPECT_TRUE(Button("Command3")->isEnabled());

    // A file that is no text changes nothing.
    const QString picture = QDir(home->path()).absoluteFilePath("picture.png");
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    png.close();
    typedPath = picture;
    messages.clear();
    KeysInTheBox("ctrl+shift+o");
    ASSERT_TRUE(WaitUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0], "Could not open " + picture.toStdString() +
                               ": it is not text (it holds NUL bytes, as pictures and archives "
                               "do). Nothing has changed.");
    EXPECT_EQ(window.Text(), u"kept in an mbox");
}

}  // namespace
