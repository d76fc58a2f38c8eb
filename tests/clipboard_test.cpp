// SPDX-License-Identifier: MIT
// Paste from other programs on a real X server: owners that offer text in each form desktops
// use, one that offers none, and owners that never answer, stall or send slowly.
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>

#include "TestText.h"
#include "WindowFixture.h"
#include "X11Clipboard.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char b : bytes) {
        hex.push_back(digits[static_cast<unsigned char>(b) >> 4]);
        hex.push_back(digits[b & 0xF]);
    }
    return hex;
}

class ClipboardTest : public WindowFixture {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs as clipboard_test_xvfb)";
        }
        WindowFixture::SetUp();
    }
    void TearDown() override {
        owner.kill();
        owner.waitForFinished();
    }

    // Starts the test's clipboard owner and waits until it holds the clipboard.
    void Own(const char* mode, const char* target, const std::string& bytes) {
        OwnArgument(mode, target, QString::fromStdString(Hex(bytes)));
    }
    void OwnArgument(const char* mode, const char* target, const QString& bytes) {
        owner.start(CLIPBOARD_OWNER, {mode, target, bytes});
        ASSERT_TRUE(owner.waitForReadyRead(10000)) << owner.readAllStandardError().toStdString();
        ASSERT_EQ(owner.readLine().trimmed(), "ready");
    }

    QProcess owner;
};

// Text in any form an owner offers is pasted, line breaks as CR LF, a form that reads cleanly
// before one with ill-formed UTF-8; a clipboard with no text
// form empties the box; an owner that fails to hand its text over leaves the box and the last
// result alone and says so once. A slow but live owner is waited for, showing the busy cursor.
TEST_F(ClipboardTest, PasteTakesTextInEveryFormAndKeepsTheBoxWhenTheOwnerFails) {
    const std::string slowText = std::string(5999, 'a') + "\n";
    struct Case {
        const char* mode;
        const char* target;
        std::string bytes;
        std::u16string pasted;  // empty with failed: the box is kept
        bool failed;
        bool busy;  // the busy cursor is on while the text goes into the box
    } cases[] = {
        {"answer", "UTF8_STRING",
         "\xC5\x82\xC3\xB3"
         "d\xC5\xBA\n2",
         u"\u0142\u00F3d\u017A\r\n2", false, false},
        {"answer", "text/plain;charset=iso-8859-1", "caf\xE9\n\xA0\xFF",
         u"caf\u00E9\r\n\u00A0\u00FF", false, false},
        {"answer", "text/plain;charset=windows-1252", "\x80 \x93q\x94\r\n",
         u"\u20AC \u201Cq\u201D\r\n", false, false},
        {"answer", "text/plain;charset=utf-16", std::string("\xFF\xFEh\0i\0\xAC\x20\n\0", 10),
         u"hi\u20AC\r\n", false, false},
        {"answer", "COMPOUND_TEXT", "na\xEFve \x1B%G\xC5\x82\x1B%@!", u"na\u00EFve \u0142!", false,
         false},
        {"answer", "image/png", "\x89PNG", u"", false, false},
        // Latin-1 sent as UTF-8 is not valid UTF-8: the owner's other form is taken instead.
        {"answer", "UTF8_STRING,STRING", "d\xE9j\xE0", u"d\u00E9j\u00E0", false, false},
        // Ill-formed UTF-8 in the owner's only form shows as the program shows all UTF-8: one
        // U+FFFD for each maximal subpart (a character cut short is one, a stray byte one).
        {"answer", "UTF8_STRING", "ok\xE2\x82 \xF0\x9F\x98 x\x80", u"ok\uFFFD \uFFFD x\uFFFD",
         false, false},
        {"refuse", "UTF8_STRING", "", u"", true, false},
        {"die", "UTF8_STRING", std::string(300, 'x'), u"", true, false},
        {"silent", "UTF8_STRING", "lost", u"", true, false},
        {"stall", "UTF8_STRING", std::string(300, 'x'), u"", true, false},
        {"slow", "UTF8_STRING", slowText, Latin1(slowText.substr(0, 5999)) + u"\r\n", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.target);
        window.SetText(u"kept");
        Press("Command4");  // a result that a failed paste must keep
        const std::u16string encoded = window.Text();
        Own(k.mode, k.target, k.bytes);
        messages.clear();
        AnswerMessages();
        bool busyWhileSet = false;
        auto watch =
            QObject::connect(window.findChild<LargeTextBox*>("text1"), &LargeTextBox::textChanged,
                             [&] { busyWhileSet = QGuiApplication::overrideCursor() != nullptr; });
        QElapsedTimer clock;
        clock.start();
        Press("Command7");
        QObject::disconnect(watch);
        answerer.stop();
        QObject::disconnect(&answerer, nullptr, nullptr, nullptr);
        if (k.failed) {
            EXPECT_EQ(window.Text(), encoded);
            EXPECT_EQ(form.LatestResult(), u"a2VwdA==");
            EXPECT_EQ(messages.size(), 1u);
            for (const Message& m : messages) {
                EXPECT_EQ(m.title, "Paste error");
                EXPECT_EQ(m.text, "Could not read the clipboard. The text box is unchanged.");
                EXPECT_FALSE(m.busy) << "the cursor is normal while the message waits";
            }
            // A dead owner holds the window up for a bounded time only.
            EXPECT_LT(clock.elapsed(), 6000);
        } else {
            EXPECT_EQ(U8(window.Text()), U8(k.pasted));
            EXPECT_TRUE(form.LatestResult().empty());
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(busyWhileSet, k.busy);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "restored after the command";
        owner.kill();
        owner.waitForFinished();
    }
}

// Text whose characters all have a Windows-1252 byte comes from another program in one byte a
// character, a long one sent in parts too, and the box shows the same text as ever; a text with
// a character beyond those stays UTF-16.
TEST_F(ClipboardTest, TextThatFitsInOneByteACharacterComesSoAndShowsTheSame) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string line = "Price: 5 \xE2\x82\xAC, \xE2\x80\x9Cquoted\xE2\x80\x9D\n";
    std::string longText;
    while (longText.size() < (std::size_t{10} << 20)) longText += line;
    const QString longFile = folder.filePath("long.txt");
    std::ofstream(longFile.toStdString(), std::ios::binary) << longText;
    std::u16string longShown;
    for (std::size_t k = 0; k < longText.size(); k += line.size()) {
        longShown += u"Price: 5 \u20AC, \u201Cquoted\u201D\r\n";
    }
    struct Case {
        const char* mode;
        const char* target;
        QString bytes;
        std::u16string shown;
        bool narrow;
    } cases[] = {
        {"answer", "UTF8_STRING", QString::fromStdString(Hex(line + "next")),
         u"Price: 5 \u20AC, \u201Cquoted\u201D\r\nnext", true},
        {"answer", "STRING", QString::fromStdString(Hex("caf\xE9\r")), u"caf\u00E9\r\n", true},
        {"parts", "UTF8_STRING", "@" + longFile, longShown, true},
        {"answer", "UTF8_STRING", QString::fromStdString(Hex("\xC5\x82 \xE2\x82\xAC")),
         u"\u0142 \u20AC", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.target);
        OwnArgument(k.mode, k.target, k.bytes);
        const X11Clipboard::Result content = X11Clipboard::Read(nullptr, {});
        EXPECT_EQ(content.narrow.has_value(), k.narrow);
        EXPECT_EQ(content.text.has_value(), !k.narrow);
        window.SetText(u"before");
        Press("Command7");
        EXPECT_TRUE(window.Text() == k.shown)
            << U8(window.Text().substr(0, 80)) << " (" << window.Text().size() << " characters)";
        EXPECT_TRUE(form.LatestResult().empty());
        owner.kill();
        owner.waitForFinished();
    }
}

}  // namespace
