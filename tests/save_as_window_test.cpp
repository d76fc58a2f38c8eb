// SPDX-License-Identifier: MIT
// Save As in the real window on a real X server, as people use it: the mail part comes through
// the clipboard from another X client (xclip), keys and clicks come through the X server
// (xdotool) to whatever has the focus, and the file lands on the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Form1.h"
#include "LargeTextBox.h"
#include "MailParts.h"
#include "QtText.h"
#include "TestText.h"
#include "Utf16.h"
#include "Windows1252.h"
#include "XTools.h"
#include "XWindowFixture.h"

namespace {

class SaveAsWindowTest : public XWindowFixture {
  protected:
    static void SetUpTestSuite() {
        // The dialog starts in the home folder. Qt's own dialog, whatever desktop the tests run
        // under.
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
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (menu == answered.data() || !menu->isVisible()) return;
            answered = menu;
            QAction* saveAs = menu->findChild<QAction*>("saveAs");
            menuEntries.push_back(
                {saveAs ? saveAs->text() : QString(), saveAs && saveAs->isEnabled()});
            if (saveAs && saveAs->isEnabled()) {
                ASSERT_TRUE(
                    XTools::ClickAt(menu->mapToGlobal(menu->actionGeometry(saveAs).center()), 1));
            } else {
                ASSERT_TRUE(XTools::Keys("Escape"));
            }
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered.data()) return;
        if (!modal->isActiveWindow()) {
            // What a window manager does for a new dialog; the test's X server runs none.
            modal->activateWindow();
            return;
        }
        answered = modal;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            dialogs.push_back({dialog->directory().absolutePath(), name->text()});
            if (!typedPath.isEmpty()) name->setText(typedPath);
            ASSERT_TRUE(XTools::Keys(cancel ? "Escape" : "Return"));
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                ++replaceQuestions;  // the dialog asks before replacing a file
                ASSERT_TRUE(XTools::ClickAt(yes->mapToGlobal(yes->rect().center()), 1));
            } else {
                messages.push_back({box->windowTitle(), box->text()});
                ASSERT_TRUE(XTools::Keys("Return"));
            }
        }
    }

    QPushButton* Button(const char* name) { return window.findChild<QPushButton*>(name); }
    LargeTextBox* Box() { return window.findChild<LargeTextBox*>("text1"); }

    void Paste(const std::u16string& text) {
        // A mail client on X hands over LF line breaks.
        ASSERT_TRUE(XTools::OfferClipboard(QStringOf(Utf16::ToLf(text)).toUtf8()));
        QTest::mouseClick(Button("Command7"), Qt::LeftButton);
        ASSERT_EQ(window.Text(), text);
    }

    // Ctrl+Shift+S with the focus in the text box; returns once the dialog and whatever it led
    // to are over.
    void SaveAsByKey() {
        window.activateWindow();  // no window manager hands the focus back after a dialog
        Box()->setFocus();
        ASSERT_TRUE(
            XTools::WaitUntil([&] { return window.isActiveWindow() && Box()->hasFocus(); }));
        const std::size_t before = dialogs.size();
        ASSERT_TRUE(XTools::Keys("ctrl+shift+s"));
        // The dialog, the question before replacing a file and the message after saving all run
        // inside the key's handler: seen from here, once the dialog has been answered and nothing
        // is modal, all of them are over.
        ASSERT_TRUE(XTools::WaitUntil(
            [&] { return dialogs.size() == before + 1 && !QApplication::activeModalWidget(); }));
    }

    void DecodeSample(const MailSample& sample) {
        Paste(PastedMailPart(
            ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/" + std::string(sample.message)),
            sample.part));
        messages.clear();
        QTest::mouseClick(Button("Command1"), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 2u) << sample.message;  // header and tail removed
        ASSERT_EQ(form.LatestResult(), Windows1252::FromBytes(ExpectedMailPartBytes(sample)));
    }

    struct Message {
        QString title, text;
    };
    struct Dialog {
        QString folder, name;
    };
    struct MenuEntry {
        QString text;
        bool enabled;
    };
    std::vector<Message> messages;
    std::vector<Dialog> dialogs;
    std::vector<MenuEntry> menuEntries;
    int replaceQuestions = 0;
    QString typedPath;  // typed over the suggestion when set
    bool cancel = false;
    QPointer<QWidget> answered;
    QTimer answerer;
};

TEST_F(SaveAsWindowTest, EachMailAttachmentIsSavedUnderItsOwnNameByteForByte) {
    const QString folder = QDir(home->path()).absolutePath();
    for (const MailSample& sample : kMailSamples) {
        SCOPED_TRACE(std::string(sample.message) + " part " + std::to_string(sample.part));
        DecodeSample(sample);
        messages.clear();
        dialogs.clear();
        SaveAsByKey();

        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].folder, folder);
        EXPECT_EQ(dialogs[0].name, QString::fromUtf8(sample.fileName));
        const QString path = folder + "/" + QString::fromUtf8(sample.fileName);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Save file");
        EXPECT_EQ(messages[0].text, "Saved to " + path);
        EXPECT_EQ(ReadBinaryFile(path.toStdString()), ExpectedMailPartBytes(sample));
    }
    // The two text parts without a name share decoded.bin: the second asked first.
    EXPECT_EQ(replaceQuestions, 1);
}

TEST_F(SaveAsWindowTest, TheMenuEntryIsGreyedUntilThereIsAResultThenSaves) {
    auto openMenu = [&] {
        const std::size_t before = menuEntries.size();
        ASSERT_TRUE(
            XTools::ClickAt(Box()->viewport()->mapToGlobal(Box()->viewport()->rect().center()), 3));
        ASSERT_TRUE(XTools::WaitUntil([&] { return menuEntries.size() == before + 1; }));
    };
    openMenu();
    EXPECT_EQ(menuEntries.back().text.section('\t', 0, 0),
              QString::fromUtf8("Save Result As\u2026"));
    EXPECT_FALSE(menuEntries.back().enabled);
    ASSERT_TRUE(XTools::WaitUntil([] { return !QApplication::activePopupWidget(); }));
    EXPECT_TRUE(dialogs.empty());

    DecodeSample(kMailSamples[0]);
    messages.clear();
    openMenu();
    EXPECT_TRUE(menuEntries.back().enabled);
    ASSERT_TRUE(XTools::WaitUntil([&] { return dialogs.size() == 1 && messages.size() == 1; }));
    EXPECT_EQ(dialogs[0].name, QString::fromUtf8(kMailSamples[0].fileName));
    EXPECT_EQ(messages[0].title, "Save file");
}

TEST_F(SaveAsWindowTest, CancellingLeavesAllAsItWasAndTheLastFolderIsRemembered) {
    DecodeSample(kMailSamples[2]);
    const QString sub = QDir(home->path()).absoluteFilePath("chosen");
    ASSERT_TRUE(QDir().mkpath(sub));
    typedPath = sub + "/mine.png";
    messages.clear();
    SaveAsByKey();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Saved to " + typedPath);
    EXPECT_EQ(ReadBinaryFile(typedPath.toStdString()), ExpectedMailPartBytes(kMailSamples[2]));

    typedPath.clear();
    cancel = true;
    messages.clear();
    const std::u16string shown = window.Text();
    const QStringList before = QDir(sub).entryList(QDir::Files);
    SaveAsByKey();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].folder, sub);  // the folder used last
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(QDir(sub).entryList(QDir::Files), before);
    EXPECT_EQ(window.Text(), shown);
    EXPECT_EQ(form.LatestResult(), Windows1252::FromBytes(ExpectedMailPartBytes(kMailSamples[2])));
}

TEST_F(SaveAsWindowTest, AFolderThatTakesNoFilesGivesASaveErrorAndLosesNothing) {
    DecodeSample(kMailSamples[0]);
    QString folder = QDir(home->path()).absoluteFilePath("read-only");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0555), 0);
    if (access(folder.toLocal8Bit().constData(), W_OK) == 0) {
        // Root ignores permission bits; /proc takes no new file from anyone.
        folder = "/proc";
    }
    typedPath = folder + "/Simple_file.pdf";
    messages.clear();
    const std::u16string shown = window.Text();
    SaveAsByKey();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Save error");
    EXPECT_TRUE(messages[0].text.startsWith("Could not save to " + typedPath + ": "))
        << messages[0].text.toStdString();
    EXPECT_GT(messages[0].text.size(), ("Could not save to " + typedPath + ": ").size());
    EXPECT_FALSE(QFileInfo::exists(typedPath));
    EXPECT_EQ(window.Text(), shown);
    EXPECT_FALSE(form.LatestResult().empty());
}

}  // namespace
