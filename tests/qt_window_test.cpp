// SPDX-License-Identifier: MIT
// The real Qt window, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <optional>
#include <string>

#include "ControlTable.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "TestText.h"
#include "WindowFixture.h"

namespace {

class QtWindowTest : public WindowFixture {
  protected:
    template <typename T>
    T* Child(const char* name) {
        T* child = window.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    LargeTextBox* Box() { return Child<LargeTextBox>("text1"); }
};

TEST_F(QtWindowTest, StartsCentredInItsStartUpState) {
    // The window is visible as soon as the fixture has made it, and its title is only checked at
    // its two ends.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowTitle().startsWith("Ostrane - v1.01 - "));
    EXPECT_TRUE(window.windowTitle().endsWith("15th August 2009"));
    // The client size in the table is in twips, and dividing by 15 gives pixels at 96 dpi; 6000
    // twips, for example, would give a width of 400 pixels.
    EXPECT_EQ(window.size(),
              QSize(ControlTable::kClientWidth / 15, ControlTable::kClientHeight / 15));
    // Command3 starts disabled; later tests see it enabled after an encoding and disabled again
    // after a paste.
    EXPECT_FALSE(Child<QPushButton>("Command3")->isEnabled());
    EXPECT_EQ(Child<QCheckBox>("chkWrap")->checkState(), Qt::Checked);
    EXPECT_TRUE(Box()->toPlainText().isEmpty());
    // The window counts as centred within 2 pixels, which allows for halving an odd size in the
    // frame or on the screen.
    const QRect screen = window.screen()->geometry();
    EXPECT_NEAR(window.frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(window.frameGeometry().center().y(), screen.center().y(), 2);
}

TEST_F(QtWindowTest, ControlsHaveTheirCaptionsPlacesAndTabOrder) {
    // At 96 dpi a pixel is 15 twips.
    const auto px = [](int twips) { return twips / 15; };
    // Each control in the table is checked for its place in pixels and, if it is a button, for its
    // caption, which is built from the UTF-16 data with its length.
    for (const ControlTable::Control& c : ControlTable::kControls) {
        const std::string name(c.name);
        auto* w = Child<QWidget>(name.c_str());
        // Child only records a missing control and still returns null, so this assert stops the
        // test before null is used.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(px(c.left), px(c.top), px(c.width), px(c.height))) << name;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(b->text(), QString::fromUtf16(c.caption.data(),
                                                    static_cast<qsizetype>(c.caption.size())));
        }
    }
    // Tab walks the controls in their order, from the text box round to it again.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.SetSaveEnabled(true);  // a disabled button is skipped
    Box()->setFocus();
    // After k presses of Tab, the focus should be on entry k modulo the count; the last press
    // wraps to entry 0, the text box the walk started from.
    for (std::size_t k = 1; k <= ControlTable::kCount; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(),
                  ControlTable::kControls[k % ControlTable::kCount].name);
    }
    // Resizing moves nothing.
    window.resize(1000, 600);
    // After the resize, the button still has the fixed place it had before the resize.
    EXPECT_EQ(Child<QWidget>("Command2")->geometry(), QRect(8, 232, 70, 28));
    EXPECT_EQ(Box()->font().family(), Box()->font().families().value(0));
}

TEST_F(QtWindowTest, TypingAndEncodingShowsTheWrappedResult) {
    Box()->setFocus();
    // 61 bytes make 21 groups of three, so the encoding is 84 characters; wrapped at 80, that is
    // 80 characters, CR LF, the last 4 and a final CR LF.
    QTest::keyClicks(Box(), QString(61, 'x'));
    QTest::mouseClick(Child<QPushButton>("Command4"), Qt::LeftButton);
    const std::u16string encoding = form.LatestResult();
    ASSERT_EQ(encoding.size(), 84u);
    EXPECT_EQ(window.Text(), encoding.substr(0, 80) + u"\r\n" + encoding.substr(80) + u"\r\n");
    EXPECT_TRUE(Child<QPushButton>("Command3")->isEnabled());
}

TEST_F(QtWindowTest, TextContractKeepsNoBreakSpacesAndUsesCrLf) {
    // A lone CR, a lone LF and CR LF each end a block, which gives four blocks; Text joins them
    // with CR LF and keeps the no-break space.
    window.SetText(u"a\u00A0b\r\nc\rd\ne");
    EXPECT_EQ(Box()->blockCount(), 4);
    EXPECT_EQ(window.Text(), u"a\u00A0b\r\nc\r\nd\r\ne");
    window.SetText(u"");
    Box()->setFocus();
    QTest::keyClicks(Box(), QString::fromUtf16(u"x\u00A0y"));
    QTest::keyClick(Box(), Qt::Key_Return);
    QTest::keyClicks(Box(), "z");
    EXPECT_EQ(window.Text(), u"x\u00A0y\r\nz");
}

TEST_F(QtWindowTest, NarrowTextsFromACommandAreOneUndoStep) {
    // Windows-1252 bytes go in and come out without UTF-16 between; what one command puts in
    // is one step for Ctrl+Z, as with UTF-16 texts.
    window.SetText(u"typed \u20AC");
    // In Windows-1252 the euro sign is the single byte 0x80.
    ASSERT_EQ(window.NarrowText(), "typed \x80");
    // Both takes run inside one command, and the second replaces what the first put in.
    window.RunCommand([&] {
        window.TakeNarrowText("decoded\rtext");
        window.TakeNarrowLines("QUJD\nQQ\n", 4);
    });
    EXPECT_EQ(window.NarrowText(), "QUJD\r\nQQ\r\n");
    EXPECT_EQ(window.Text(), u"QUJD\r\nQQ\r\n");
    // Two lines and the empty block after the final break make three blocks.
    EXPECT_EQ(Box()->blockCount(), 3);
    // A single undo goes back to the text from before the command, which shows that both takes
    // were one step.
    Box()->undo();
    EXPECT_EQ(window.Text(), u"typed \u20AC");
    // Outside a command, the Windows-1252 curly-quote bytes 0x93 and 0x94 become U+201C and
    // U+201D, and the bare LF becomes CR LF.
    window.TakeNarrowText("\x93quoted\x94\n");
    EXPECT_EQ(window.Text(), u"\u201Cquoted\u201D\r\n");
    // U+0416 has no Windows-1252 byte, so there is no narrow form of the text.
    window.SetText(u"\u0416");
    EXPECT_EQ(window.NarrowText(), std::nullopt);
}

TEST_F(QtWindowTest, EncodeErrorShowsOneMessageAndKeepsTheText) {
    window.SetText(u"ok\r\n \u0142");
    AnswerMessages();
    QTest::mouseClick(Child<QPushButton>("Command4"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Encode error");
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages[0].text,
              QString::fromUtf16(u"Cannot encode \"\u0142\" (U+0142) at line 2, column 2: it has "
                                 u"no Windows-1252 code. Tick UTF-8 to encode it."));
    EXPECT_EQ(window.Text(), u"ok\r\n \u0142");
}

TEST_F(QtWindowTest, DecodingAPastedPartShowsBothMessages) {
    window.SetText(u"--b\r\nContent-Type: text/plain\r\n\r\nSGVs\r\nbG8=\r\n--b--");
    AnswerMessages();
    // Command1 decodes the text: it strips the header and the tail, reports each in turn, and
    // leaves the decoded text in the box.
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Found MIME header and removed it");
    EXPECT_EQ(messages[1].text, "Found MIME tail and removed it");
    EXPECT_EQ(messages[0].title, "Project1");
    EXPECT_EQ(window.Text(), u"Hello");
}

TEST_F(QtWindowTest, ClipboardRoundTrip) {
    window.SetText(u"one\r\ntwo\u00A0");
    // Copying turns each CR LF into LF on the clipboard and keeps the no-break space.
    QTest::mouseClick(Child<QPushButton>("Command6"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"one\ntwo\u00A0"));
    // Pasting turns the lone CR and the CR LF both into CR LF in the box.
    QGuiApplication::clipboard()->setText("x\r\ny\rz");
    QTest::mouseClick(Child<QPushButton>("Command7"), Qt::LeftButton);
    EXPECT_EQ(window.Text(), u"x\r\ny\r\nz");
    EXPECT_FALSE(Child<QPushButton>("Command3")->isEnabled());
}

TEST_F(QtWindowTest, ExitEndsTheEventLoop) {
    // A zero timer clicks Exit from inside the loop that exec starts below, so the click cannot
    // come before the loop exists.
    QTimer::singleShot(
        0, [this] { QTest::mouseClick(Child<QPushButton>("Command2"), Qt::LeftButton); });
    // A loop Exit did not end ends after 5 s; the timer dies with the test, so that it cannot end
    // a loop of a test after this one (the cases of a program may run in one process).
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    giveUp.start(5000);
    // Exit makes exec return 0; a 3 means the five-second timer ended the loop instead.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
