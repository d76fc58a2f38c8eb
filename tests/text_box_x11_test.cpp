// SPDX-License-Identifier: MIT
// The text box in the real window on a real X server, as people use it: access keys pressed with
// the focus in the box, PRIMARY read by another client, Ctrl+Z after a button, and drag and drop
// within the box and from another program (files whatever their names, several at once and
// addresses elsewhere too). Keys and drags come through the X server (xdotool);
// PRIMARY is read with xclip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "FakeShell.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "QtText.h"
#include "SystemConverter.h"
#include "TestText.h"

namespace {

// Runs a program to its end while this program keeps answering the X server (xclip asks us for
// PRIMARY; a drag needs our drop handling). Its output, or nothing when it failed or hung.
std::optional<QString> RunTool(const QString& program, const QStringList& args,
                               int timeoutMs = 10000) {
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, args);
    if (!process.waitForStarted() || !finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool Xdotool(const QStringList& args) {
    return RunTool(QStringLiteral("xdotool"), args).has_value();
}

QString Primary() {
    return RunTool(QStringLiteral("xclip"), {"-o", "-selection", "primary"}).value_or("<failed>");
}

// The X server's input focus is on this top-level window.
bool HasXFocus(const QWidget& window) {
    const auto focus = RunTool(QStringLiteral("xdotool"), {"getwindowfocus", "-f"});
    return focus && focus->trimmed() == QString::number(window.winId());
}

// Counts the key releases the X server delivers to this program, each once: it reaches the
// window first, then the widget with the focus.
class KeyReleases : public QObject {
  public:
    KeyReleases() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* to, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && to->isWindowType() &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            ++count;
        }
        return false;
    }
};

class TextBoxX11Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs a real X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
        }
        window.move(20, 20);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box = window.findChild<LargeTextBox*>("text1");
        ASSERT_NE(box, nullptr);
        box->setFocus();
    }
    QPushButton* Button(const char* name) { return window.findChild<QPushButton*>(name); }
    // A point inside the cell of a position, in the viewport and on the screen.
    QPoint At(qsizetype position) const {
        const QRect cell = box->characterRect(position);
        return cell.topLeft() + QPoint(cell.width() / 3, cell.height() / 2);
    }
    QStringList ScreenAt(qsizetype position) const {
        const QPoint p = box->viewport()->mapToGlobal(At(position));
        return {QString::number(p.x()), QString::number(p.y())};
    }
    // Keys as the X server sends them to the window with its input focus; true once every key
    // has come back to this program. The test's X server runs no window manager to hand the
    // focus back to the window after a dialog has closed: the test does what one would. (The
    // window's own request can come too late: the server ignores one older than the last
    // change of focus.)
    bool Keys(const QString& keys) {
        if (!HasXFocus(window)) {
            Xdotool({"windowfocus", "--sync", QString::number(window.winId())});
            if (!QTest::qWaitFor([&] { return HasXFocus(window) && window.isActiveWindow(); },
                                 5000)) {
                ADD_FAILURE() << "the window did not get the input focus for "
                              << keys.toStdString();
                return false;
            }
        }
        KeyReleases released;
        if (!Xdotool(QStringList{"key", "--clearmodifiers"} +
                     keys.split(' ', Qt::SkipEmptyParts))) {
            return false;
        }
        // Each key of each chord is let go once, after it was pressed.
        qsizetype pressed = 0;
        for (const QString& chord : keys.split(' ', Qt::SkipEmptyParts)) {
            pressed += chord.count('+') + 1;
        }
        if (!QTest::qWaitFor([&] { return released.count >= pressed; }, 5000)) {
            ADD_FAILURE() << keys.toStdString() << ": " << released.count << " of " << pressed
                          << " keys came back";
            return false;
        }
        return true;
    }
    // Closes each dialog as it opens.
    void AnswerDialogs() {
        QObject::connect(&answerer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->accept();
            }
        });
        answerer.start(5);
    }

    QTimer answerer;
    QtFileOutput files;
    QtFormWindow window;
    LargeTextBox* box = nullptr;
};

TEST_F(TextBoxX11Test, AccessKeysPressTheirButtonsFromTheTextBox) {
    window.SetSaveEnabled(true);
    const struct {
        const char* keys;
        const char* button;
    } cases[] = {{"alt+p", "Command7"}, {"alt+e", "Command4"},   {"alt+d", "Command1"},
                 {"alt+s", "Command3"}, {"alt+w", "cmdWebsite"}, {"alt+x", "Command2"}};
    for (const auto& c : cases) {
        box->SetText(u"abc");
        box->setSelection(3, 3);
        box->setFocus();
        QSignalSpy clicked(Button(c.button), &QAbstractButton::clicked);
        ASSERT_TRUE(Keys(c.keys));
        EXPECT_TRUE(clicked.count() == 1 || clicked.wait(2000)) << c.keys;
        EXPECT_EQ(U8(box->Text()), "abc") << c.keys << " typed into the box";
    }
    // Copy and Clear share Alt+C: the focus moves between them, clicking neither, typing nothing.
    box->setFocus();
    QSignalSpy copy(Button("Command6"), &QAbstractButton::clicked);
    QSignalSpy clear(Button("Command5"), &QAbstractButton::clicked);
    QStringList reached;
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(Keys("alt+c"));
        reached << QApplication::focusWidget()->objectName();
    }
    reached.sort();
    EXPECT_EQ(reached, QStringList({"Command5", "Command6"}));
    EXPECT_EQ(copy.count() + clear.count(), 0);
    EXPECT_EQ(U8(box->Text()), "abc");
}

TEST_F(TextBoxX11Test, PrimaryKeepsTheLastSelectedText) {
    QWidget* view = box->viewport();
    const struct {
        const char* what;
        std::function<void()> clearSelection;
    } cases[] = {
        {"a click elsewhere", [&] { QTest::mouseClick(view, Qt::LeftButton, {}, At(1)); }},
        {"typing over it", [&] { Keys("x"); }},
        {"an arrow key", [&] { Keys("Right"); }},
        {"Ctrl+Z", [&] { Keys("ctrl+z"); }},
    };
    for (const auto& c : cases) {
        box->SetText(u"alpha beta gamma");
        box->setSelection(16, 16);
        QTest::keyClicks(box, "!");  // something for Ctrl+Z to take back
        QTest::mousePress(view, Qt::LeftButton, {}, At(6));
        QTest::mouseMove(view, At(10));
        QTest::mouseRelease(view, Qt::LeftButton, {}, At(10));
        ASSERT_EQ(box->selectedText(), "beta") << c.what;
        EXPECT_EQ(Primary(), "beta") << c.what;
        c.clearSelection();
        EXPECT_FALSE(box->hasSelectedText()) << c.what;
        EXPECT_EQ(Primary(), "beta") << "after " << c.what;
    }
}

TEST_F(TextBoxX11Test, CtrlZTakesBackWhatAButtonDidToTheText) {
    FakeShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
    window.ConnectTo(form);
    AnswerDialogs();
    const struct {
        const char* button;
        std::u16string given;
    } cases[] = {
        {"Command7", u"before paste"},
        {"Command5", u"before clear"},
        {"Command4", u"encode me"},
        // Decode shows the text without its header while its messages are up: still one step.
        {"Command1", u"--b\r\nContent-Type: text/plain\r\n\r\nSGVs\r\nbG8=\r\n--b--"},
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText("from the clipboard");
        box->SetText(c.given);
        box->setSelection(box->characterCount(), box->characterCount());
        box->setFocus();
        QTest::keyClicks(box, " typed");
        const std::u16string typed = box->Text();
        QTest::mouseClick(Button(c.button), Qt::LeftButton);
        ASSERT_NE(U8(box->Text()), U8(typed)) << c.button;
        box->setFocus();
        ASSERT_TRUE(Keys("ctrl+z"));
        EXPECT_EQ(U8(box->Text()), U8(typed)) << c.button;
        // The typing before the button is still in the history.
        ASSERT_TRUE(Keys("ctrl+z"));
        EXPECT_EQ(U8(box->Text()), U8(c.given)) << c.button;
    }
}

TEST_F(TextBoxX11Test, TypingACharacterWithoutAWindows1252ByteKeepsTheTextAndItsUndo) {
    // A text in one byte a character, as Encode and Decode hand it over; End between the keys
    // makes each its own step for Ctrl+Z.
    window.TakeNarrowText("caf\xE9\r\nline two");
    ASSERT_EQ(window.NarrowText(), "caf\xE9\r\nline two");
    box->setSelection(4, 4);
    box->setFocus();
    const struct {
        const char* keys;
        std::u16string text;
        bool narrow;
    } steps[] = {
        {"EuroSign", u"caf\u00E9\u20AC\r\nline two", true},
        {"End", u"caf\u00E9\u20AC\r\nline two", true},
        {"Cyrillic_zhe", u"caf\u00E9\u20AC\u0436\r\nline two", false},
        {"ctrl+z", u"caf\u00E9\u20AC\r\nline two", false},
        {"ctrl+z", u"caf\u00E9\r\nline two", false},
        {"ctrl+y", u"caf\u00E9\u20AC\r\nline two", false},
        {"ctrl+y", u"caf\u00E9\u20AC\u0436\r\nline two", false},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(Keys(step.keys));
        EXPECT_EQ(U8(window.Text()), U8(step.text)) << step.keys;
        EXPECT_EQ(window.NarrowText().has_value(), step.narrow) << step.keys;
        EXPECT_EQ(box->toPlainText(), QString::fromStdU16String(step.text).replace("\r\n", "\n"))
            << step.keys;
    }
    if (const auto narrow = window.NarrowText()) {
        EXPECT_EQ(*narrow, "caf\xE9\x80\r\nline two");
    }
}

TEST_F(TextBoxX11Test, DraggingTheSelectionWithinTheBox) {
    const struct {
        const char* what;
        bool ctrl;
        std::u16string after;
    } cases[] = {{"move", false, u"one threetwo "}, {"Ctrl copies", true, u"one two threetwo "}};
    for (const auto& c : cases) {
        box->SetText(u"one two three");
        box->setSelection(4, 8);
        const QStringList from = ScreenAt(5), to = ScreenAt(13);
        QStringList script = QStringList{"mousemove"} + from + QStringList{"mousedown", "1"};
        script << "mousemove" << QString::number(from[0].toInt() + 8) << from[1] << "sleep"
               << "0.2";
        script << "mousemove" << to << "sleep"
               << "0.2";
        script << "mousemove" << QString::number(to[0].toInt() + 1) << to[1] << "sleep"
               << "0.2";
        if (c.ctrl)
            script << "keydown"
                   << "ctrl"
                   << "sleep"
                   << "0.2";
        script << "mouseup"
               << "1";
        if (c.ctrl)
            script << "keyup"
                   << "ctrl";
        ASSERT_TRUE(Xdotool(script)) << c.what;
        // The drop is the drag's last step; the check below says what the box holds if not.
        static_cast<void>(QTest::qWaitFor([&] { return box->Text() == c.after; }, 5000));
        EXPECT_EQ(U8(box->Text()), U8(c.after)) << c.what;
        // One edit: one Ctrl+Z puts the text back.
        box->setFocus();
        ASSERT_TRUE(Keys("ctrl+z"));
        EXPECT_EQ(U8(box->Text()), "one two three") << c.what;
    }
}

TEST_F(TextBoxX11Test, DropsFromAnotherProgram) {
    FakeShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
    window.ConnectTo(form);
    form.Form_Load();
    // Every message is read and closed from the event loop it runs, whenever it opens.
    struct Seen {
        QString title, text;
        Qt::TextFormat format;
    };
    std::vector<Seen> seen;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!message || !message->isVisible()) return;
        seen.push_back({message->windowTitle(), message->text(), message->textFormat()});
        message->close();
    });
    answerer.start(10);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\r\r\n\n\xFF\0end", 24);
    const QString pixel = file("pixel.png", png);
    // A name in Latin-1, as older systems and archives write them: no UTF-8, so Qt's own
    // reading of the file: URL names another file. Its escapes are its bytes.
    const QByteArray latin1("caf\xE9 cr\xE8me\n");
    {
        const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, latin1.constData(), static_cast<std::size_t>(latin1.size())),
                  latin1.size());
        ::close(fd);
    }
    const QString dirUrl = QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded);
    const QString refusedTwo =
        "2 files were dropped: drop one file at a time to encode it. Nothing has changed.";
    const auto remote = [](const QString& address) {
        return "Could not read " + address +
               ": only files on this computer are read. Nothing has changed.";
    };
    // A file's bytes are encoded exactly, CR, LF and NUL and all (a PNG's signature has them),
    // whatever the bytes of its name. One that cannot be read leaves everything as it was and
    // says why, and nothing waits on a FIFO; so do several files at once and a file elsewhere.
    const struct {
        const char* what;
        QString kind, value;
        QString message;   // the message shown, or its start up to the reason; empty: none
        QByteArray bytes;  // for a file encoded
        std::u16string suggested;
    } cases[] = {
        {"text", "--text", "dropped\r\ntext", {}, {}, {}},
        {"a binary file", "--file", pixel, {}, png, u"pixel.png.b64"},
        {"a file named in Latin-1",
         "--uris",
         dirUrl + "/caf%E9.txt\r\n",
         {},
         latin1,
         u"caf\uFFFD.txt.b64"},
        {"a file that is gone",
         "--file",
         dir.filePath("gone.txt"),
         "Could not read " + dir.filePath("gone.txt") + ": ",
         {},
         {}},
        {"a folder", "--file", dir.path(), "Could not read " + dir.path() + ": ", {}, {}},
        {"a FIFO", "--file", fifo, "Could not read " + fifo + ": ", {}, {}},
        {"two files",
         "--uris",
         QUrl::fromLocalFile(pixel).toString() + "\r\n" + dirUrl + "/caf%E9.txt\r\n",
         refusedTwo,
         {},
         {}},
        {"a file on a server",
         "--uris",
         "smb://server/share/report.pdf\r\n",
         remote("smb://server/share/report.pdf"),
         {},
         {}},
        {"a web address",
         "--uris",
         "https://example.org/report.pdf\r\n",
         remote("https://example.org/report.pdf"),
         {},
         {}},
    };
    for (const auto& c : cases) {
        box->SetText(u"ab ");
        const std::u16string resultBefore = form.LatestResult();
        seen.clear();
        QProcess source;
        source.start(QStringLiteral(OSTRANE_DRAG_SOURCE), {"900", "700", c.kind, c.value});
        ASSERT_TRUE(source.waitForStarted()) << c.what;
        QSignalSpy ready(&source, &QProcess::readyReadStandardOutput);
        ASSERT_TRUE(ready.wait(10000)) << c.what;
        const QStringList to = ScreenAt(3);
        QSignalSpy changed(box, &LargeTextBox::textChanged);
        // Pressed on the other program's window, dragged onto the box and let go there.
        ASSERT_TRUE(Xdotool(QStringLiteral("mousemove 950 750 mousedown 1 sleep 0.2 "
                                           "mousemove 960 760 sleep 0.2 mousemove %1 %2 sleep 0.2 "
                                           "mousemove %3 %2 sleep 0.2 mouseup 1")
                                .arg(to[0], to[1], QString::number(to[0].toInt() + 1))
                                .split(' ')))
            << c.what;
        if (!c.message.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000)) << c.what;
            EXPECT_EQ(seen[0].title, "Encode error") << c.what;
            if (c.message.endsWith(": ")) {
                EXPECT_TRUE(seen[0].text.startsWith(c.message)) << c.what;
                EXPECT_TRUE(seen[0].text.endsWith(". Nothing has changed.")) << c.what;
            } else {
                EXPECT_EQ(seen[0].text, c.message) << c.what;
            }
            EXPECT_EQ(seen[0].format, Qt::PlainText) << c.what;
            EXPECT_EQ(U8(box->Text()), "ab ") << c.what;
            EXPECT_EQ(form.LatestResult(), resultBefore) << c.what;
        } else {
            EXPECT_TRUE(changed.count() > 0 || changed.wait(5000)) << c.what;
            EXPECT_TRUE(seen.empty()) << c.what << ": " << seen[0].text.toStdString();
        }
        source.kill();
        source.waitForFinished();
        if (c.kind == "--text") {
            // Text goes in at the drop point, as one edit.
            EXPECT_EQ(U8(box->Text()), "ab dropped\r\ntext") << c.what;
            box->setFocus();
            ASSERT_TRUE(Keys("ctrl+z"));
            EXPECT_EQ(U8(box->Text()), "ab ") << c.what;
        } else if (c.message.isEmpty()) {
            // The file's bytes in Base64, shown wrapped as Wrap says.
            EXPECT_EQ(QStringOf(form.LatestResult()), QString::fromLatin1(c.bytes.toBase64()))
                << c.what;
            EXPECT_EQ(window.Text(), form.LatestResult() + u"\r\n") << c.what;
            EXPECT_TRUE(form.Encoded);
            EXPECT_EQ(form.SuggestedName(), c.suggested) << c.what;
        }
    }
}

}  // namespace
