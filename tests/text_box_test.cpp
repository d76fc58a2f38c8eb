// SPDX-License-Identifier: MIT
// The large text box: its text store (line index, wrapping by arithmetic, undo) against simple
// models, and the widget's editing behaviour on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

#include "LargeText.h"
#include "LargeTextBox.h"
#include "QtTestApp.h"
#include "TestText.h"
#include "TextBoxFixture.h"
#include "Utf16.h"

namespace {

// ---- The text store --------------------------------------------------------------------------

// The rows of a text by brute force: each line cut into pieces of `columns`, an empty line one
// empty row.
struct ModelRow {
    std::size_t start, end;
    bool last;
    bool operator==(const ModelRow&) const = default;
};
std::vector<ModelRow> ModelRows(const std::u16string& lf, std::size_t columns) {
    std::vector<ModelRow> rows;
    std::size_t lineStart = 0;
    for (std::size_t k = 0; k <= lf.size(); ++k) {
        if (k < lf.size() && lf[k] != u'\n') continue;
        std::size_t start = lineStart;
        do {
            const std::size_t end = std::min(start + columns, k);
            rows.push_back({start, end, end == k});
            start = end;
        } while (start < k);
        lineStart = k + 1;
    }
    return rows;
}

void ExpectRowsMatchModel(const LargeText& text, std::size_t columns) {
    const std::vector<ModelRow> model = ModelRows(CharsOf(text), columns);
    ASSERT_EQ(text.RowCount(), model.size());
    for (std::size_t r = 0; r < model.size(); ++r) {
        const LargeText::Row row = text.RowAt(r);
        EXPECT_EQ((ModelRow{row.start, row.end, row.lastOfLine}), model[r]) << "row " << r;
        // Every position of the row maps back to it; its end only when it is the line's last
        // row or when asked to stay at the row's end.
        for (std::size_t p = row.start; p < row.end; ++p) EXPECT_EQ(text.RowOf(p, false), r);
        EXPECT_EQ(text.RowOf(row.end, true), r) << "row " << r;
        if (row.lastOfLine) {
            EXPECT_EQ(text.RowOf(row.end, false), r) << "row " << r;
        }
    }
}

TEST(LargeText, LineBreaksOfEveryKindBecomeOneAndComeBackAsCrLf) {
    const struct {
        std::u16string given, lf, crlf;
        std::size_t lines;
    } cases[] = {
        {u"", u"", u"", 1},
        {u"abc", u"abc", u"abc", 1},
        {u"a\r\nb", u"a\nb", u"a\r\nb", 2},
        {u"a\rb\nc\r\n", u"a\nb\nc\n", u"a\r\nb\r\nc\r\n", 4},
        {u"\r\r\n\n\r", u"\n\n\n\n", u"\r\n\r\n\r\n\r\n", 5},
        {u"\n\r", u"\n\n", u"\r\n\r\n", 3},
        {u"x\u00A0y\u2028z\r", u"x\u00A0y\u2028z\n", u"x\u00A0y\u2028z\r\n", 2},
        {u"\U0001F600\r\n" + std::u16string(1, u'\0'), u"\U0001F600\n" + std::u16string(1, u'\0'),
         u"\U0001F600\r\n" + std::u16string(1, u'\0'), 2},
    };
    for (const auto& c : cases) {
        LargeText text;
        text.Assign(c.given);
        EXPECT_EQ(CharsOf(text), c.lf) << U8(c.given);
        EXPECT_EQ(text.WithCrLf(), c.crlf) << U8(c.given);
        EXPECT_EQ(text.LineCount(), c.lines) << U8(c.given);
        EXPECT_EQ(Utf16::ToLf(c.given), c.lf) << U8(c.given);
        // A text handed over whole has its breaks changed where it lies.
        LargeText owned;
        owned.AssignOwned(std::u16string(c.given));
        EXPECT_EQ(CharsOf(owned), c.lf) << U8(c.given);
    }
    // Long enough for the vector scans, with breaks at every offset of their blocks.
    std::u16string given, lf;
    for (std::size_t k = 0; k < 300; ++k) {
        // Never empty, so that no lone CR meets the LF of the next line.
        const std::u16string line(k % 37 + 1, u'x');
        given += line + (k % 3 == 0 ? u"\r\n" : k % 3 == 1 ? u"\r" : u"\n");
        lf += line + u"\n";
    }
    LargeText text;
    text.Assign(given);
    EXPECT_EQ(CharsOf(text), lf);
    EXPECT_EQ(text.LineCount(), 301u);
    LargeText owned;
    owned.AssignOwned(std::move(given));
    EXPECT_EQ(CharsOf(owned), lf);
    EXPECT_EQ(owned.LineCount(), 301u);
}

TEST(LargeText, RowsWrapByArithmeticAsTheModelCutsThem) {
    std::mt19937 random(4455);
    for (int round = 0; round < 200; ++round) {
        std::u16string s(random() % 120, u'a');
        for (char16_t& c : s) c = random() % 6 == 0 ? u'\n' : u'a';
        LargeText text;
        text.Assign(s);
        for (std::size_t columns : {1u, 3u, 4u, 7u, 80u}) {
            text.SetColumns(columns);
            ExpectRowsMatchModel(text, columns);
        }
    }
}

TEST(LargeText, WrapPositionsShowAtEitherRow) {
    LargeText text;
    text.Assign(u"abcdefgh\nxy");  // rows "abcd", "efgh", "xy" at 4 columns
    text.SetColumns(4);
    EXPECT_TRUE(text.IsAtWrap(4));
    EXPECT_FALSE(text.IsAtWrap(8));  // end of the line, not a wrap
    EXPECT_FALSE(text.IsAtWrap(0));
    EXPECT_EQ(text.RowOf(4, false), 1u);
    EXPECT_EQ(text.RowOf(4, true), 0u);
    EXPECT_EQ(text.RowOf(8, false), 1u);  // a full last row keeps its end
    EXPECT_EQ(text.RowOf(9, false), 2u);
}

TEST(LargeText, EditsKeepTheLineIndexAsIfBuiltAfresh) {
    std::mt19937 random(17);
    LargeText text;
    std::u16string model = u"one\ntwo\n\nthree";
    text.Assign(model);
    const std::u16string pieces[] = {u"", u"x", u"\n", u"ab\ncd", u"\n\n", u"long piece\nof text"};
    for (int round = 0; round < 500; ++round) {
        const std::size_t from = model.empty() ? 0 : random() % (model.size() + 1);
        const std::size_t to =
            from + random() % (std::min<std::size_t>(model.size() - from, 6) + 1);
        const std::u16string& piece = pieces[random() % std::size(pieces)];
        text.Replace(from, to, piece, {}, {});
        model.replace(from, to - from, piece);
        ASSERT_EQ(CharsOf(text), model);
        LargeText fresh;
        fresh.Assign(model);
        ASSERT_EQ(text.LineCount(), fresh.LineCount()) << round;
        for (std::size_t line = 0; line < fresh.LineCount(); ++line) {
            ASSERT_EQ(text.LineStart(line), fresh.LineStart(line)) << round;
            ASSERT_EQ(text.LineEnd(line), fresh.LineEnd(line)) << round;
        }
        const auto columns = static_cast<std::size_t>(3 + round % 5);
        text.SetColumns(columns);
        ExpectRowsMatchModel(text, columns);
    }
}

TEST(LargeText, UndoAndRedoWalkEveryEditBackAndForth) {
    std::mt19937 random(99);
    LargeText text;
    text.Assign(u"start\ntext");
    std::vector<std::u16string> states{CharsOf(text)};
    using Kind = LargeText::EditKind;
    for (int k = 0; k < 60; ++k) {
        const std::size_t size = text.Size();
        const std::size_t from = random() % (size + 1);
        const std::size_t to = std::min(size, from + random() % 3);
        text.Replace(from, to, k % 2 ? u"\nnew" : u"", {from, from}, {from, from}, Kind::Other);
        if (CharsOf(text) != states.back()) states.push_back(CharsOf(text));
    }
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(text.CanUndo());
        text.Undo();
        ASSERT_EQ(CharsOf(text), states[k - 1]);
    }
    EXPECT_FALSE(text.CanUndo());
    for (std::size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(text.CanRedo());
        text.Redo();
        ASSERT_EQ(CharsOf(text), states[k]);
    }
    EXPECT_FALSE(text.CanRedo());
}

TEST(LargeText, TypingAndDeletingRunsUndoAsOneStep) {
    using Kind = LargeText::EditKind;
    LargeText text;
    text.Assign(u"0123456789");
    // Typing "abc" at 2, then three backspaces over "9", "8", "7", then two deletes at 0.
    for (std::size_t k = 0; k < 3; ++k) {
        text.Replace(2 + k, 2 + k, std::u16string(1, u"abc"[k]), {}, {}, Kind::Typing);
    }
    EXPECT_EQ(CharsOf(text), u"01abc23456789");
    for (std::size_t end = 13; end > 10; --end) {
        text.Replace(end - 1, end, u"", {}, {}, Kind::DeleteBackward);
    }
    EXPECT_EQ(CharsOf(text), u"01abc23456");
    text.Replace(0, 1, u"", {}, {}, Kind::DeleteForward);
    text.Replace(0, 1, u"", {}, {}, Kind::DeleteForward);
    EXPECT_EQ(CharsOf(text), u"abc23456");
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"01abc23456");
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"01abc23456789");
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"0123456789");
    EXPECT_FALSE(text.CanUndo());
    // A break in between (a caret move) keeps typing apart.
    text.Replace(0, 0, u"x", {}, {}, Kind::Typing);
    text.BreakUndoGroup();
    text.Replace(1, 1, u"y", {}, {}, Kind::Typing);
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"x0123456789");
}

TEST(LargeText, WordsAndSurrogatePairs) {
    LargeText text;
    text.Assign(u"  caf\u00E9_1, na\u00EFve\n\U0001F600x");
    // "  café_1, naïve" then a line with an emoji (two code units) and "x".
    // Word steps as in Qt's own boxes: punctuation is a word of its own, spaces go with the
    // word before them, and the line break is a step.
    const struct {
        std::size_t from, previous, next;
    } steps[] = {{0, 0, 2},   {2, 0, 8},    {9, 8, 10},  {8, 2, 10},
                 {10, 8, 15}, {15, 10, 16}, {16, 15, 19}};
    for (const auto& step : steps) {
        EXPECT_EQ(text.PreviousWordStart(step.from), step.previous) << step.from;
        EXPECT_EQ(text.NextWordStart(step.from), step.next) << step.from;
    }
    EXPECT_EQ(text.WordAt(4), (std::pair<std::size_t, std::size_t>{2, 8}));
    EXPECT_EQ(text.WordAt(8), (std::pair<std::size_t, std::size_t>{2, 8}));  // just after it
    EXPECT_EQ(text.WordAt(9), (std::pair<std::size_t, std::size_t>{9, 10}));
    EXPECT_EQ(text.NextPosition(16), 18u);
    EXPECT_EQ(text.PreviousPosition(18), 16u);
    EXPECT_EQ(text.NextPosition(19), 19u);
}

// ---- The widget ------------------------------------------------------------------------------

class TextBoxTest : public TextBoxFixture {
  protected:
    // A field after the box, where Tab goes.
    void AddBelowBox(QVBoxLayout& layout) override { layout.addWidget(next = new QLineEdit); }
    std::u16string Text() const { return box->Text(); }
    // Typing any character, as a keyboard layout that has it would send it.
    void Type(const std::u16string& text) {
        for (char16_t c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(box, &press);
        }
    }

    QLineEdit* next = nullptr;
};

TEST_F(TextBoxTest, TypingDeletingAndUndoing) {
    QTest::keyClicks(box, "hello");
    Key(Qt::Key_Return);
    Type(u"w\u00F6rld\u00A0!");
    EXPECT_EQ(Text(), u"hello\r\nw\u00F6rld\u00A0!");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), u"hello\r\n\u00F6rld\u00A0");
    Key(Qt::Key_Z, Qt::ControlModifier);  // the Delete
    EXPECT_EQ(Text(), u"hello\r\nw\u00F6rld\u00A0");
    Key(Qt::Key_Z, Qt::ControlModifier);  // the Backspace
    Key(Qt::Key_Z, Qt::ControlModifier);  // the typing of the second line
    EXPECT_EQ(Text(), u"hello\r\n");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"hello\r\nw\u00F6rld\u00A0!");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"hello\r\nw\u00F6rld\u00A0");
    // Ctrl with a letter types nothing; Ctrl+Backspace deletes a word.
    Key(Qt::Key_End);
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"hello\r\nw\u00F6rld\u00A0");
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"hello\r\n");
}

TEST_F(TextBoxTest, KeyboardSelectionAndTheClipboard) {
    box->SetText(u"one two\r\nthree");
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->selectedText(), "one ");
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(box->selectedText(), "one two\nthre");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one two\nthre");
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"e");
    // Pasted line breaks of any kind become the box's own.
    QGuiApplication::clipboard()->setText("a\r\nb\rc");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"a\r\nb\r\nce");
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), "a\nb\nce");
    QTest::keyClicks(box, "z");
    EXPECT_EQ(Text(), u"z");
    // Left and Right with a selection go to its ends.
    box->SetText(u"abcdef");
    box->setSelection(1, 4);
    Key(Qt::Key_Left);
    EXPECT_EQ(box->cursorPosition(), 1);
    box->setSelection(4, 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(box->cursorPosition(), 4);
}

TEST_F(TextBoxTest, LongLinesWrapAtTheBoxWidthAndKeysFollowTheRows) {
    const int columns = box->columnCount();
    ASSERT_GT(columns, 10);
    // One line of two and a half rows, then a short one.
    std::u16string line;
    for (int k = 0; k < columns * 5 / 2; ++k) line += static_cast<char16_t>(u'a' + k % 26);
    box->SetText(line + u"\r\nend");
    EXPECT_EQ(box->blockCount(), 2);
    EXPECT_EQ(box->rowCount(), 4);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(box->cursorPosition(), columns + 2);
    Key(Qt::Key_End);  // end of this row, at the wrap: shown at the row's end
    EXPECT_EQ(box->cursorPosition(), 2 * columns);
    EXPECT_EQ(box->cursorRect().top(), box->characterRect(columns).top());
    Key(Qt::Key_Home);
    EXPECT_EQ(box->cursorPosition(), columns);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);  // the short last row of the long line, then "end"
    EXPECT_EQ(box->cursorPosition(), static_cast<qsizetype>(line.size()) + 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(box->cursorPosition(), 2 * columns);
    // Narrower: more rows, the same text.
    box->resize(box->width() / 2, box->height());
    EXPECT_LT(box->columnCount(), columns);
    EXPECT_GT(box->rowCount(), 4);
    EXPECT_EQ(Text(), line + u"\r\nend");
}

TEST_F(TextBoxTest, PagesScrollingAndTheEndOfALargeText) {
    // 200,000 characters on one line and 2,000 short lines.
    std::u16string text(200000, u'Q');
    for (int k = 0; k < 2000; ++k) text += u"\r\nline";
    box->SetText(text);
    const int visible = box->visibleRowCount();
    const int rows = box->rowCount();
    EXPECT_EQ(rows, (200000 + box->columnCount() - 1) / box->columnCount() + 2000);
    EXPECT_EQ(box->verticalScrollBar()->maximum(), rows - visible);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(box->cursorPosition(), box->columnCount() * visible);
    EXPECT_EQ(box->firstVisibleRow(), visible);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(box->cursorPosition(), static_cast<qsizetype>(box->characterCount()));
    EXPECT_EQ(box->firstVisibleRow(), rows - visible);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(box->firstVisibleRow(), rows - 2 * visible);
    // The wheel scrolls the view, not the caret.
    const qsizetype caret = box->cursorPosition();
    QWheelEvent wheel(QPointF(10, 10), box->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &wheel);
    EXPECT_LT(box->firstVisibleRow(), rows - 2 * visible);
    EXPECT_EQ(box->cursorPosition(), caret);
    // Select all and copy hand over the whole text, LF breaks.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 200000 + 2000 * 5);
}

TEST_F(TextBoxTest, MouseClicksDragsAndDoubleClicks) {
    box->SetText(u"alpha beta\r\ngamma delta");  // "gamma" starts at 11
    QWidget* view = box->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, At(14));
    EXPECT_EQ(box->cursorPosition(), 14);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, At(8));
    EXPECT_EQ(box->selectedText(), "ta\ngam");
    QTest::mousePress(view, Qt::LeftButton, {}, At(1));
    QTest::mouseMove(view, At(15));
    QTest::mouseRelease(view, Qt::LeftButton, {}, At(15));
    EXPECT_EQ(box->selectedText(), "lpha beta\ngamm");
    QTest::mouseDClick(view, Qt::LeftButton, {}, At(18));
    EXPECT_EQ(box->selectedText(), "delta");
    // Right of a row's end: the end of that row; below the text: the end of the text.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 5, At(3).y()));
    EXPECT_EQ(box->cursorPosition(), 10);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(At(13).x(), view->height() - 5));
    EXPECT_EQ(box->cursorPosition(), 22);
}

TEST_F(TextBoxTest, TabMovesTheFocusOnAndBack) {
    box->SetText(u"x");
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(Text(), u"x");
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(TextBoxTest, ContextMenuActionsFollowTheState) {
    box->SetText(u"some text");
    QGuiApplication::clipboard()->clear();
    auto enabled = [this](const char* name) {
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        auto* action = menu->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action && action->isEnabled();
    };
    auto trigger = [this](const char* name) {
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        menu->findChild<QAction*>(name)->trigger();
    };
    EXPECT_FALSE(enabled("edit-copy"));
    EXPECT_FALSE(enabled("edit-cut"));
    EXPECT_FALSE(enabled("edit-undo"));
    EXPECT_FALSE(enabled("edit-paste"));
    EXPECT_TRUE(enabled("select-all"));
    trigger("select-all");
    EXPECT_TRUE(enabled("edit-copy"));
    trigger("edit-copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "some text");
    QGuiApplication::clipboard()->setText("pasted ");
    box->setSelection(0, 0);
    trigger("edit-paste");
    EXPECT_EQ(Text(), u"pasted some text");
    EXPECT_TRUE(enabled("edit-undo"));
    trigger("edit-undo");
    EXPECT_EQ(Text(), u"some text");
    EXPECT_TRUE(enabled("edit-redo"));
    box->setSelection(0, 5);
    trigger("edit-delete");
    EXPECT_EQ(Text(), u"text");
}

TEST_F(TextBoxTest, InputMethodsComposeAndCommit) {
    box->SetText(u"ab");
    box->setSelection(1, 1);
    {
        QInputMethodEvent compose("ka", {});
        QApplication::sendEvent(box, &compose);
    }
    EXPECT_EQ(Text(), u"ab");  // composing changes nothing yet
    {
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf16(u"\u304B"));
        QApplication::sendEvent(box, &commit);
    }
    EXPECT_EQ(Text(), u"a\u304Bb");
    {
        // Replacing the character before the caret, as some input methods do.
        QInputMethodEvent replace;
        replace.setCommitString("K", -1, 1);
        QApplication::sendEvent(box, &replace);
    }
    EXPECT_EQ(Text(), u"aKb");
    EXPECT_EQ(box->inputMethodQuery(Qt::ImSurroundingText).toString(), "aKb");
    EXPECT_EQ(box->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_TRUE(box->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(box->testAttribute(Qt::WA_InputMethodEnabled));
    // On a line of megabytes, the surrounding text is a window around the caret.
    box->SetText(std::u16string(3000000, u'y'));
    box->setSelection(1500000, 1500000);
    const QString around = box->inputMethodQuery(Qt::ImSurroundingText).toString();
    EXPECT_LT(around.size(), 10000);
    EXPECT_EQ(around.left(box->inputMethodQuery(Qt::ImCursorPosition).toInt()),
              QString(box->inputMethodQuery(Qt::ImCursorPosition).toInt(), 'y'));
}

TEST_F(TextBoxTest, SurrogatePairsMoveAndDeleteAsOneCharacter) {
    box->SetText(u"a\U0001F600b");
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(box->cursorPosition(), 3);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), u"ab");
    box->SetText(u"\U0001F600\U0001F601");
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), u"\U0001F601");
    // No position between the halves of a pair: by program or by mouse.
    box->SetText(u"a\U0001F600b");
    box->setSelection(2, 2);
    EXPECT_EQ(box->cursorPosition(), 1);
    const QRect second = box->characterRect(2);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_NE(box->cursorPosition(), 2);
    // Backspaces over pairs undo in one step, each pair whole.
    box->SetText(u"x\U0001F600y\U0001F601");
    Key(Qt::Key_End);
    for (int k = 0; k < 3; ++k) Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), u"x");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"x\U0001F600y\U0001F601");
}

// The picture: selected rows in the highlight colour, and nothing in the text invisible.
TEST_F(TextBoxTest, DrawsSelectionsAndEveryCharacter) {
    const QColor base = box->palette().color(QPalette::Base);
    auto inkIn = [&](const QImage& image, QRect cell) {
        int ink = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                ink += image.pixelColor(x, y) != base;
            }
        }
        return ink;
    };
    const std::u16string shown[] = {u"A", std::u16string(1, u'\u0001'), u"\u00AD", u"\u200B",
                                    std::u16string(1, char16_t(0xDC00))};
    for (const std::u16string& c : shown) {
        box->SetText(u" " + c);
        box->clearFocus();  // no caret in the picture
        const QImage image = box->viewport()->grab().toImage();
        // Cells are rounded outwards to whole pixels: the inner part of the blank one.
        EXPECT_GT(inkIn(image, box->characterRect(1)), 0) << U8(c);
        EXPECT_EQ(inkIn(image, box->characterRect(0).adjusted(1, 1, -2, -1)), 0) << U8(c);
    }
    box->SetText(u"abc\r\ndef");
    box->setSelection(1, 6);
    const QImage image = box->viewport()->grab().toImage();
    const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint selected = box->characterRect(2).topLeft() + QPoint(0, 1);
    const QPoint unselected = box->characterRect(7).bottomRight() - QPoint(1, 1);
    EXPECT_EQ(image.pixelColor(selected), highlight);
    EXPECT_NE(image.pixelColor(unselected), highlight);
}

TEST_F(TextBoxTest, CaretBlinksOnlyWithTheFocus) {
    // A quick blink for the test, set back after it for the others in the same process.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    const auto restore = qScopeGuard([&] { hints->setCursorFlashTime(flashTime); });
    hints->setCursorFlashTime(200);
    box->SetText(u"   ");
    box->setFocus();
    const QPoint caret = box->cursorRect().center();
    auto caretInk = [&] {
        return box->viewport()->grab().toImage().pixelColor(caret) !=
               box->palette().color(QPalette::Base);
    };
    bool on = false, off = false;
    for (int k = 0; k < 40 && !(on && off); ++k) {
        (caretInk() ? on : off) = true;
        QTest::qWait(25);
    }
    EXPECT_TRUE(on);
    EXPECT_TRUE(off);
    // Any key shows the caret at once; without the focus it is gone, whatever its phase.
    Key(Qt::Key_Home);
    EXPECT_TRUE(caretInk());
    next->setFocus();
    EXPECT_FALSE(caretInk());
    // Nor does it blink on: looked for all through more than two blinks' time.
    EXPECT_FALSE(QTest::qWaitFor(caretInk, 250));
}

TEST_F(TextBoxTest, AssistiveToolsSeeAnEditableText) {
    box->SetText(u"ab\r\ncd");
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::EditableText);
    EXPECT_TRUE(a11y->state().editable);
    QAccessibleTextInterface* text = a11y->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 5);
    EXPECT_EQ(text->text(1, 4), "b\nc");
    a11y->editableTextInterface()->insertText(2, "X");
    EXPECT_EQ(Text(), u"abX\r\ncd");
    // Scrolling to a part of the text leaves the caret where it is.
    std::u16string lines;
    for (int k = 0; k < 500; ++k) lines += u"line\r\n";
    box->SetText(lines);
    text->scrollToSubstring(5 * 400, 5 * 400 + 4);
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_LE(box->firstVisibleRow(), 400);
    EXPECT_GT(box->firstVisibleRow() + box->visibleRowCount(), 400);
}

}  // namespace
