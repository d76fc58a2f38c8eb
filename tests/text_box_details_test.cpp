// SPDX-License-Identifier: MIT
// The large text box in the details a standard box gets right (words, lines, grapheme clusters,
// the edges of the text), and the whole-text undo step its window uses for the buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <tuple>

#include "LargeText.h"
#include "LargeTextBox.h"
#include "QtTestApp.h"
#include "TestText.h"
#include "TextBoxFixture.h"

namespace {

// ---- The whole-text undo step ----------------------------------------------------------------

TEST(LargeTextWholeStep, UndoesToTheTextBeforeAndKeepsTheEditsBefore) {
    LargeText text;
    text.ReplaceAll(u"", {}, false);  // the same text: nothing to undo
    EXPECT_FALSE(text.CanUndo());
    text.Assign(u"typed");
    text.Replace(5, 5, u"!", {5, 5}, {6, 6}, LargeText::EditKind::Typing);
    text.ReplaceAll(u"first\r\nresult", {6, 6}, false);
    // A second replacement of the same command joins its step.
    text.ReplaceAll(u"final", {0, 0}, true);
    EXPECT_EQ(CharsOf(text), u"final");
    EXPECT_EQ(text.Undo().position, 6u);
    EXPECT_EQ(CharsOf(text), u"typed!");
    EXPECT_EQ(text.LineCount(), 1u);
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"typed");
    text.Redo();
    text.Redo();
    EXPECT_EQ(CharsOf(text), u"final");
    // A new command's step drops the one before and what came before it: one old text is held.
    text.ReplaceAll(u"next", {0, 0}, false);
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"final");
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
    EXPECT_EQ(CharsOf(text), u"done");
    EXPECT_FALSE(text.CanUndo());
    text.ReplaceAll(u"again", {0, 0}, false);
    ASSERT_TRUE(text.CanUndo());
    text.Undo();
    EXPECT_EQ(CharsOf(text), u"done");
}

// ---- Encode's lines, laid out from their shape ---------------------------------------------

// Lines of lineLength characters (the last may be shorter), each followed by CR LF.
std::u16string LinesOf(std::size_t chars, std::size_t lineLength) {
    std::u16string lines;
    for (std::size_t k = 0; k < chars; ++k) {
        lines += static_cast<char16_t>(u'A' + k % 26);
        if ((k + 1) % lineLength == 0 || k + 1 == chars) lines += u"\r\n";
    }
    return lines;
}

TEST(LargeTextKnownLines, TheShapeGivesTheTextAndIndexThatReadingItWouldGive) {
    const auto expectSame = [](const std::u16string& given, std::size_t lineLength) {
        LargeText read, shaped;
        read.ReplaceAllOwned(std::u16string(given), {}, false);
        shaped.ReplaceAllOwned(std::u16string(given), {}, false, lineLength);
        const std::string what = std::to_string(given.size()) + " in " + std::to_string(lineLength);
        EXPECT_EQ(CharsOf(shaped), CharsOf(read)) << what;
        ASSERT_EQ(shaped.LineCount(), read.LineCount()) << what;
        for (std::size_t line = 0; line < read.LineCount(); ++line) {
            EXPECT_EQ(shaped.LineStart(line), read.LineStart(line)) << what << " line " << line;
        }
        for (std::size_t columns : {80u, 33u}) {
            read.SetColumns(columns);
            shaped.SetColumns(columns);
            EXPECT_EQ(shaped.RowCount(), read.RowCount()) << what << " at " << columns;
        }
    };
    for (std::size_t lineLength : {80u, 4u}) {
        for (std::size_t chars : {1u, 3u, 4u, 5u, 79u, 80u, 81u, 160u, 161u, 1000u}) {
            expectSame(LinesOf(chars, lineLength), lineLength);
        }
    }
    // Text of another shape is read as any text: no break at the end, a short line before the
    // last, a bare LF, a line longer than said, nothing at all.
    for (const std::u16string& other :
         {std::u16string(u"abcd\r\nab"), std::u16string(u"ab\r\nabcd\r\n"),
          std::u16string(u"abcd\nabcd\r\n"), std::u16string(u"abcdef\r\n"), std::u16string()}) {
        expectSame(other, 4);
    }
    // The shape is taken on trust, the characters unread: a tab inside a line (Encode writes
    // none) is not laid out as one, so that line keeps one row at 80 columns.
    std::u16string tabbed = LinesOf(160, 80);
    tabbed[3] = u'\t';
    LargeText read, shaped;
    read.ReplaceAllOwned(std::u16string(tabbed), {}, false);
    shaped.ReplaceAllOwned(std::move(tabbed), {}, false, 80);
    EXPECT_EQ(shaped.RowCount(), 3u);
    EXPECT_EQ(read.RowCount(), 4u);
}

// ---- Tabs and wide characters ---------------------------------------------------------------

std::vector<LargeText::Row> Rows(const LargeText& text) {
    std::vector<LargeText::Row> rows;
    for (std::size_t r = 0; r < text.RowCount(); ++r) rows.push_back(text.RowAt(r));
    return rows;
}

TEST(LargeTextCells, TabsAndWideCharactersTakeTheirCells) {
    const struct {
        std::u16string text;
        std::size_t columns;
        std::vector<std::size_t> rowStarts;
        std::vector<std::size_t> cells;  // of each position of the first row, its end included
    } cases[] = {
        {u"a\tb", 80, {0}, {0, 1, 8}},
        {u"\t\tx", 80, {0}, {0, 8, 16}},
        {u"abc\tx", 6, {0, 4}, {0, 1, 2, 3, 6}},  // the tab stops at the row's end
        {u"a\tb", 8, {0, 2}, {0, 1, 8}},          // "b" no longer fits: the next row
        {u"ab\u6F22\u5B57x", 80, {0}, {0, 1, 2, 4, 6}},
        {u"ab\u6F22\u5B57x", 5, {0, 3}, {0, 1, 2, 4}},  // a wide character is never cut
        {u"\uAC00\uFF21a\t", 80, {0}, {0, 2, 4, 5}},    // Hangul, a full-width A
        {u"\U0001F600x", 80, {0}, {0, 1, 2, 3}},        // a pair: two cells, as before
    };
    for (const auto& c : cases) {
        LargeText text;
        text.Assign(c.text);
        text.SetColumns(c.columns);
        std::vector<std::size_t> starts;
        for (const LargeText::Row& row : Rows(text)) starts.push_back(row.start);
        EXPECT_EQ(starts, c.rowStarts) << U8(c.text) << " in " << c.columns;
        const LargeText::Row first = text.RowAt(0);
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            EXPECT_EQ(text.CellOf(first, first.start + k), c.cells[k]) << U8(c.text) << " " << k;
            EXPECT_EQ(text.PositionAtCell(first, static_cast<double>(c.cells[k])), first.start + k)
                << U8(c.text) << " " << k;
        }
    }
}

TEST(LargeTextCells, RowsHoldTogetherThroughEditsAsIfBuiltAfresh) {
    std::mt19937 random(2008);
    const char16_t pool[] = {u'a', u'b', u'\t', u'\n', 0x4E2D, 0xFF01, u' ', 0xE9};
    auto randomText = [&](std::size_t n) {
        std::u16string s(n, u'a');
        for (char16_t& c : s) c = pool[random() % std::size(pool)];
        return s;
    };
    LargeText text;
    text.Assign(randomText(300));
    for (int round = 0; round < 300; ++round) {
        const std::size_t columns = 1 + random() % 12;
        text.SetColumns(columns);
        const std::size_t from = random() % (text.Size() + 1);
        const std::size_t to = std::min(text.Size(), from + random() % 6);
        text.Replace(from, to, randomText(random() % 5), {}, {});
        LargeText fresh;
        fresh.Assign(CharsOf(text));
        fresh.SetColumns(columns);
        const std::vector<LargeText::Row> rows = Rows(text);
        ASSERT_EQ(rows.size(), fresh.RowCount()) << round;
        std::size_t expectedStart = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const LargeText::Row& row = rows[r];
            const LargeText::Row again = fresh.RowAt(r);
            ASSERT_EQ(std::tie(row.start, row.end, row.lastOfLine),
                      std::tie(again.start, again.end, again.lastOfLine))
                << round << " row " << r;
            // Rows follow each other; each fits its columns unless one character alone does not.
            EXPECT_EQ(row.start, expectedStart) << round;
            expectedStart = row.lastOfLine ? row.end + 1 : row.end;
            EXPECT_TRUE(text.CellOf(row, row.end) <= columns || row.end == row.start + 1)
                << round << " row " << r;
            for (std::size_t p = row.start; p < row.end; ++p) {
                EXPECT_EQ(text.RowOf(p, false), r) << round << " position " << p;
            }
        }
    }
}

// Where the rows of a line start, one character at a time by the box's rule: a tab runs to the
// next multiple of 8 (or the row's end), a wide character takes two cells, anything else one, and
// a character that does not fit in what is left of a row starts the next.
std::vector<std::size_t> RowStartsByHand(const std::u16string& line, std::size_t columns) {
    std::vector<std::size_t> starts{0};
    std::size_t cell = 0;
    const auto width = [&](char16_t c, std::size_t at) -> std::size_t {
        if (c == u'\t') return at >= columns ? 8 : std::min(8 - at % 8, columns - at);
        return LargeText::IsWide(c) ? 2 : 1;
    };
    for (std::size_t k = 0; k < line.size(); ++k) {
        std::size_t w = width(line[k], cell);
        if (cell > 0 && cell + w > columns) {
            starts.push_back(k);
            cell = 0;
            w = width(line[k], 0);
        }
        cell += w;
    }
    return starts;
}

// Long runs of ordinary characters between the tabs and wide characters are placed a row at a
// time, and characters near the wide ranges are told apart from them: the rows are those found
// one character at a time.
TEST(LargeTextCells, LongRunsBetweenTabsAndWideCharactersWrapAsCharacterByCharacter) {
    std::mt19937 random(1100);
    // Ordinary characters on either side of the wide ranges' edges, and the edges themselves.
    const std::u16string near = {0x10FF, 0x1100, 0x115F, 0x1160, 0x20AC, 0x2328,
                                 0x2329, 0x232A, 0x232B, 0xD800, 0xFFE6, 0xFFE7};
    for (int round = 0; round < 200; ++round) {
        std::u16string line;
        const std::size_t pieces = 1 + random() % 6;
        for (std::size_t p = 0; p < pieces; ++p) {
            line.append(random() % 120, u'a');
            const char16_t special = random() % 3 == 0 ? u'\t' : near[random() % near.size()];
            line.push_back(special);
        }
        line.append(random() % 70, u'b');
        const std::size_t columns = 1 + random() % 90;
        LargeText text;
        text.Assign(line);
        text.SetColumns(columns);
        std::vector<std::size_t> starts;
        for (const LargeText::Row& row : Rows(text)) starts.push_back(row.start);
        ASSERT_EQ(starts, RowStartsByHand(line, columns)) << round << " in " << columns;
    }
}

// ---- The widget ------------------------------------------------------------------------------

class TextBoxDetailsTest : public TextBoxFixture {
  protected:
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

TEST_F(TextBoxDetailsTest, WideCharactersAndTabsAreShownInTheirCells) {
    // The first line measures the cells: its characters take one each.
    box->SetText(u"0123456789\r\na\tx\r\n\u6F22\u5B57x\r\n\tx");
    const struct {
        qsizetype position;
        int cells;  // from the left edge of the text
    } cases[] = {{12, 1}, {13, 8}, {15, 0}, {16, 2}, {17, 4}, {19, 0}, {20, 8}};
    for (const auto& c : cases) {
        EXPECT_NEAR(box->characterRect(c.position).left(), box->characterRect(c.cells).left(), 1)
            << c.position;
    }
    // A wide character is two cells wide; a click on its right half puts the caret after it.
    const QRect wide = box->characterRect(15);
    EXPECT_NEAR(wide.right(), box->characterRect(1).right(), 1);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      QPoint(wide.left() + wide.width() * 3 / 4, wide.center().y()));
    EXPECT_EQ(box->cursorPosition(), 16);
}

}  // namespace
