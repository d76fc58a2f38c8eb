// SPDX-License-Identifier: MIT
// Files whose names are not UTF-8 (Latin-1 names, as older systems and archives write them), in
// the real window: the Encode File dialog (Ctrl+O) lists them, shown with U+FFFD for each byte
// that is no UTF-8, and opens the very file a name stands for; messages name them readably.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "FakeShell.h"
#include "Form1.h"
#include "MessageAnswerer.h"
#include "OpenFileDialog.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "QtText.h"
#include "SystemConverter.h"
#include "TestText.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::string Base64Of(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

class FileNamesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        char pattern[] = "/tmp/ostrane-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        // The dialog opens in the home folder at first.
        if (const char* old = std::getenv("HOME")) oldHome = old;
        setenv("HOME", home.c_str(), 1);
        WriteBytes(home + "/caf\xE9.txt", kCafe);
        WriteBytes(home + "/plain.txt", "plain");
        ASSERT_EQ(mkdir((home + "/sub").c_str(), 0755), 0);
        WriteBytes(home + "/sub/d\xFCnn.bin", kDuenn);
        ASSERT_EQ(mkfifo((home + "/f\xEF"
                                 "fo")
                             .c_str(),
                         0600),
                  0);
        window.ConnectTo(form);
        form.Form_Load();
    }
    void TearDown() override {
        setenv("HOME", oldHome.c_str(), 1);
        std::filesystem::remove_all(home);
    }

    // Ctrl+O, then steps run on the dialog once it is up (each gets the dialog), until one
    // closes it.
    void ChooseWith(const std::vector<std::function<void(OpenFileDialog&)>>& steps) {
        std::size_t next = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<OpenFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || next >= steps.size()) return;
            steps[next++](*dialog);
        });
        driver.start(20);
        // Ctrl+O's shortcut, as the key sends it in an active window.
        emit window.findChild<QShortcut*>("encodeFileShortcut")->activated();
        driver.stop();
        EXPECT_EQ(next, steps.size()) << "the dialog closed before its last step";
    }

    static QStringList Listed(OpenFileDialog& dialog) {
        QStringList names;
        auto* list = dialog.findChild<QListWidget*>("files");
        for (int k = 0; k < list->count(); ++k) names << list->item(k)->text();
        return names;
    }
    static void Pick(OpenFileDialog& dialog, const QString& shown) {
        auto* list = dialog.findChild<QListWidget*>("files");
        const QList<QListWidgetItem*> found = list->findItems(shown, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << shown.toStdString();
        list->setCurrentItem(found[0]);
    }
    static void Open(OpenFileDialog& dialog) {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    }
    static void Type(OpenFileDialog& dialog, const QString& text) {
        auto* name = dialog.findChild<QLineEdit*>("fileName");
        name->setText(text);
        QTest::keyClick(name, Qt::Key_Return);
    }

    const std::string kCafe = "caf\xE9 cr\xE8me\r\n";
    const std::string kDuenn = std::string("\0\x01\xFF binary", 10);
    std::string home, oldHome;
    QtFormWindow window;
    QtFileOutput files;
    FakeShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
};

TEST_F(FileNamesTest, DialogListsAndOpensNamesThatAreNotUtf8) {
    QStringList listed;
    ChooseWith({[&](OpenFileDialog& d) {
                    listed = Listed(d);
                    Pick(d, QString::fromUtf16(u"caf\uFFFD.txt"));
                },
                [](OpenFileDialog& d) { Open(d); }});
    // Folders first, then files; each name readable, its bad byte as U+FFFD.
    EXPECT_EQ(listed, QStringList({"sub", QString::fromUtf16(u"caf\uFFFD.txt"),
                                   QString::fromUtf16(u"f\uFFFDfo"), "plain.txt"}));
    EXPECT_EQ(U8(form.LatestResult()), Base64Of(kCafe));
    EXPECT_EQ(form.SuggestedName(), u"caf\uFFFD.txt.b64");
}

TEST_F(FileNamesTest, DialogEntersFoldersAndTakesTypedNames) {
    // Into sub by its name typed and Enter, then the file there picked and Enter.
    ChooseWith({[](OpenFileDialog& d) { Type(d, "sub"); },
                [](OpenFileDialog& d) {
                    EXPECT_EQ(Listed(d), QStringList({QString::fromUtf16(u"d\uFFFDnn.bin")}));
                    Pick(d, QString::fromUtf16(u"d\uFFFDnn.bin"));
                    QTest::keyClick(d.findChild<QLineEdit*>("fileName"), Qt::Key_Return);
                }});
    EXPECT_EQ(U8(form.LatestResult()), Base64Of(kDuenn));
    // A whole path typed, as in other file dialogs.
    ChooseWith({[&](OpenFileDialog& d) { Type(d, QString::fromStdString(home + "/plain.txt")); }});
    EXPECT_EQ(U8(form.LatestResult()), Base64Of("plain"));
}

TEST_F(FileNamesTest, MessagesNameTheFileReadably) {
    MessageAnswerer answerer;
    ChooseWith({[](OpenFileDialog& d) {
        Pick(d, QString::fromUtf16(u"f\uFFFDfo"));
        Open(d);
    }});
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0], "Encode error: Could not read " + home +
                                        "/f\xEF\xBF\xBD"
                                        "fo: it is not a regular file. Nothing "
                                        "has changed.");
    EXPECT_EQ(form.LatestResult(), u"");
}

}  // namespace
