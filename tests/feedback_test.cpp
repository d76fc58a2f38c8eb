// SPDX-License-Identifier: MIT
// What the window tells the user: messages exactly as written, characters named so the Encode
// error reads as meant, and the busy cursor while a command works on a large text.
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "CommandWork.h"
#include "TestText.h"
#include "WindowFixture.h"

namespace {

using FeedbackTest = WindowFixture;

// A home folder whose name looks like markup: the Save message shows it letter for letter.
TEST_F(FeedbackTest, MessagesShowTheirTextExactly) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const char* const oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    const QString folders[] = {"<b>B</b>", "<a href=\"http:x\">link</a>", "&lt;i&gt; &amp;",
                               "<p>one</p><p>two"};
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QString home = root.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(home));
        setenv("HOME", home.toLocal8Bit().constData(), 1);
        form.Form_Load();
        window.SetText(u"Hello");
        Press("Command4");
        messages.clear();
        AnswerMessages();
        Press("Command3");
        answerer.stop();
        QObject::disconnect(&answerer, nullptr, nullptr, nullptr);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Save file");
        EXPECT_EQ(messages[0].icon, QMessageBox::Information);
        EXPECT_EQ(messages[0].text, "Saved to " + QDir(home).filePath("encoded-64.fil"));
        EXPECT_EQ(messages[0].format, Qt::PlainText);
    }
    setenv("HOME", keptHome.c_str(), 1);
}

// U+202E would turn the rest of the message around; it is named by its code alone.
TEST_F(FeedbackTest, EncodeErrorNamesAnInvisibleCharacterByItsCode) {
    window.SetText(u"abc\u202Edef");
    AnswerMessages();
    Press("Command4");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Encode error");
    EXPECT_EQ(
        messages[0].text,
        "Cannot encode U+202E at line 1, column 4: it has no Windows-1252 code. Tick UTF-8 to "
        "encode it.");
    EXPECT_EQ(window.Text(), u"abc\u202Edef");
}

// The busy cursor is on while a command works on a large text, seen at the moment the command
// puts its result in the box or on the clipboard; it is off for small ones and while a message
// waits for the user, and always off once the command is over.
TEST_F(FeedbackTest, BusyCursorOnlyWhileALargeCommandWorks) {
    const std::size_t large = CommandWork::kLarge;
    // A MIME part, so that Decode stops to show a message on its way.
    auto part = [](std::size_t size) {
        std::u16string text = u"-h: x\r\n\r\n";
        text.append(size, u'Q');
        return text;
    };
    struct Case {
        const char* button;
        std::u16string text;
        bool busy;
    } cases[] = {
        {"Command6", std::u16string(1000, u'a'), false},  // Copy
        {"Command6", std::u16string(large, u'a'), true},
        {"Command1", part(1000), false},  // Decode
        {"Command1", part(large), true},
        {"Command4", std::u16string(1000, u'a'), false},  // Encode
        {"Command4", std::u16string(large / 4, u'a'), true},
        {"Command5", std::u16string(large, u'a'), false},  // Clear is quick at any size
    };
    LargeTextBox* box = window.findChild<LargeTextBox*>("text1");
    ASSERT_NE(box, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " of " + std::to_string(k.text.size()));
        window.SetText(k.text);
        std::vector<bool> seen;
        const auto record = [&] { seen.push_back(QGuiApplication::overrideCursor() != nullptr); };
        const auto c1 = QObject::connect(box, &LargeTextBox::textChanged, record);
        const auto c2 =
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, record);
        messages.clear();
        AnswerMessages();
        Press(k.button);
        answerer.stop();
        QObject::disconnect(&answerer, nullptr, nullptr, nullptr);
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        ASSERT_FALSE(seen.empty());
        for (const bool busy : seen) EXPECT_EQ(busy, k.busy);
        for (const Message& m : messages) EXPECT_FALSE(m.busy) << m.text.toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
