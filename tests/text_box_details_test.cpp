// The large text box in the details a standard box gets right (words, lines, grapheme clusters,
// the edges of the text), and the whole-text undo step its window uses for the buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "LargeText.h"
#include "LargeTextBox.h"
#include "QtTestApp.h"
#include "TestText.h"

namespace {

// ---- The whole-text undo step ----------------------------------------------------------------

TEST(LargeTextWholeStep, UndoesToTheTextBeforeAndKeepsTheEditsBefore) {
    LargeText text;
    text.Assign(u"typed");
    text.Replace(5, 5, u"!", {5, 5}, {6, 6}, LargeText::EditKind::Typing);
    text.ReplaceAll(u"first\r\nresult", {6, 6}, false);
    // A second replacement of the same command joins its step.
    text.ReplaceAll(u"final", {0, 0}, true);
    EXPECT_EQ(text.Chars(), u"final");
    EXPECT_EQ(text.Undo().position, 6u);
    EXPECT_EQ(text.Chars(), u"typed!");
    EXPECT_EQ(text.LineCount(), 1u);
    text.Undo();
    EXPECT_EQ(text.Chars(), u"typed");
    text.Redo();
    text.Redo();
    EXPECT_EQ(text.Chars(), u"final");
    // A new command's step drops the one before and what came before it: one old text is held.
    text.ReplaceAll(u"next", {0, 0}, false);
    text.Undo();
    EXPECT_EQ(text.Chars(), u"final");
    EXPECT_FALSE(text.CanUndo());
}

TEST(LargeTextWholeStep, AnOldTextOverTheBudgetIsNotKept) {
    LargeText text;
    text.Assign(std::u16string(LargeText::kWholeStepBudget + 1, u'x'));
    text.ReplaceAll(u"short", {0, 0}, false);
    EXPECT_FALSE(text.CanUndo());
    // Nor is a joined replacement's text from the middle of the command kept instead.
    text.Assign(std::u16string(LargeText::kWholeStepBudget + 1, u'y'));
    text.ReplaceAll(u"working", {0, 0}, false);
    text.ReplaceAll(u"done", {0, 0}, true);
    EXPECT_EQ(text.Chars(), u"done");
    EXPECT_FALSE(text.CanUndo());
    text.ReplaceAll(u"again", {0, 0}, false);
    ASSERT_TRUE(text.CanUndo());
    text.Undo();
    EXPECT_EQ(text.Chars(), u"done");
}

// ---- The widget ------------------------------------------------------------------------------

class TextBoxDetailsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        box = new LargeTextBox;
        QFont font;
        font.setFamilies({"Liberation Mono", "DejaVu Sans Mono"});
        font.setStyleHint(QFont::Monospace);
        font.setPointSizeF(8.25);
        box->setFont(font);
        layout->addWidget(box);
        window.resize(400, 240);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    QPoint At(qsizetype position) const {
        const QRect cell = box->characterRect(position);
        return cell.topLeft() + QPoint(cell.width() / 3, cell.height() / 2);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(box, key, mods);
    }
    // So that no click joins one of the case before.
    static void WaitOutMultiClicks() { QTest::qWait(QApplication::doubleClickInterval() + 50); }
    // A double click whose button stays down, as before a drag.
    void DoubleClickAndHold(QPoint at) {
        WaitOutMultiClicks();
        QWidget* view = box->viewport();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QMouseEvent dclick(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &dclick);
    }

    QWidget window;
    LargeTextBox* box = nullptr;
};

TEST_F(TextBoxDetailsTest, WordsLinesClustersAndEdges) {
    QWidget* view = nullptr;
    const struct {
        const char* what;
        std::u16string text;
        std::function<void()> act;
        std::u16string after;
        qsizetype anchor, caret;
    } cases[] = {
        {"double click then drag extends by words", u"alpha beta\ngamma delta",
         [&] {
             DoubleClickAndHold(At(7));
             QTest::mouseMove(view, At(13));
             QTest::mouseRelease(view, Qt::LeftButton, {}, At(13));
         },
         u"alpha beta\r\ngamma delta", 6, 16},
        {"... and backwards from the word", u"alpha beta\ngamma delta",
         [&] {
             DoubleClickAndHold(At(13));
             QTest::mouseMove(view, At(8));
             QTest::mouseRelease(view, Qt::LeftButton, {}, At(8));
         },
         u"alpha beta\r\ngamma delta", 16, 6},
        {"triple click takes the line with its break", u"alpha beta\ngamma",
         [&] {
             WaitOutMultiClicks();
             QTest::mouseDClick(view, Qt::LeftButton, {}, At(2));
             QTest::mouseClick(view, Qt::LeftButton, {}, At(2));
         },
         u"alpha beta\r\ngamma", 0, 11},
        {"Ctrl+Right stops at punctuation", u"foo.bar baz",
         [&] { Key(Qt::Key_Right, Qt::ControlModifier); }, u"foo.bar baz", 3, 3},
        {"... and past it at the next word", u"foo.bar baz",
         [&] {
             Key(Qt::Key_Right, Qt::ControlModifier);
             Key(Qt::Key_Right, Qt::ControlModifier);
             Key(Qt::Key_Right, Qt::ControlModifier);
         },
         u"foo.bar baz", 8, 8},
        {"Ctrl+Left stops at punctuation", u"mail@host.org",
         [&] {
             Key(Qt::Key_End);
             Key(Qt::Key_Left, Qt::ControlModifier);
             Key(Qt::Key_Left, Qt::ControlModifier);
         },
         u"mail@host.org", 9, 9},
        {"Ctrl+Backspace deletes back to punctuation", u"mail@host.org",
         [&] {
             Key(Qt::Key_End);
             Key(Qt::Key_Backspace, Qt::ControlModifier);
             Key(Qt::Key_Backspace, Qt::ControlModifier);
         },
         u"mail@host", 9, 9},
        {"Ctrl+Delete stops at punctuation", u"a::b c",
         [&] { Key(Qt::Key_Delete, Qt::ControlModifier); }, u"::b c", 0, 0},
        {"Right steps over an accent as one character", u"e\u0301x", [&] { Key(Qt::Key_Right); },
         u"e\u0301x", 2, 2},
        {"Backspace takes an accented letter whole", u"e\u0301x",
         [&] {
             Key(Qt::Key_Right);
             Key(Qt::Key_Backspace);
         },
         u"x", 0, 0},
        {"Backspace takes a flag whole", u"a\U0001F1E9\U0001F1EA",
         [&] {
             Key(Qt::Key_End);
             Key(Qt::Key_Backspace);
         },
         u"a", 1, 1},
        {"Left steps over an emoji with its skin tone", u"\U0001F44B\U0001F3FDz",
         [&] {
             Key(Qt::Key_End);
             Key(Qt::Key_Left);
             Key(Qt::Key_Left);
         },
         u"\U0001F44B\U0001F3FDz", 0, 0},
        {"Up on the first row stays", u"abcdef\nxyz",
         [&] {
             box->setSelection(3, 3);
             Key(Qt::Key_Up);
         },
         u"abcdef\r\nxyz", 3, 3},
        {"Down on the last row stays", u"abcdef\nxyz",
         [&] {
             box->setSelection(8, 8);
             Key(Qt::Key_Down);
         },
         u"abcdef\r\nxyz", 8, 8},
        {"Shift+Down on the last row keeps the selection", u"abcdef\nxyz",
         [&] {
             box->setSelection(2, 8);
             Key(Qt::Key_Down, Qt::ShiftModifier);
         },
         u"abcdef\r\nxyz", 2, 8},
        {"a click below the last line goes to the end", u"ab\ncdef",
         [&] {
             QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(At(1).x(), view->height() - 3));
         },
         u"ab\r\ncdef", 7, 7},
    };
    for (const auto& c : cases) {
        box->SetText(c.text);
        view = box->viewport();
        c.act();
        EXPECT_EQ(U8(box->Text()), U8(c.after)) << c.what;
        EXPECT_EQ(box->anchorPosition(), c.anchor) << c.what;
        EXPECT_EQ(box->cursorPosition(), c.caret) << c.what;
    }
}

}  // namespace
