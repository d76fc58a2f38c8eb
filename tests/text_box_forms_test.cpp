// SPDX-License-Identifier: MIT
// The text store in its two forms: one Windows-1252 byte a character, and UTF-16 once a
// character without such a byte comes in. Every reading of a narrow text, and of one that has
// just been widened, is compared with a store that has held UTF-16 from the start (the form
// every other test covers) and with a plain string edited alongside.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LargeText.h"
#include "TestText.h"
#include "Utf16.h"

// Allocation that fails once on demand, to see that running out leaves the store as it was.
namespace {
long gFailIn = -1;  // allocations to let through before one fails; -1: none fails

[[gnu::noinline]] void* Allocate(std::size_t n) {
    if (gFailIn >= 0 && gFailIn-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void Free(void* p) {
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}

namespace {

constexpr std::size_t kColumns = 8;

std::u16string CharsOf(const LargeText& text) {
    return text.Slice(0, text.Size());
}

// A store in UTF-16 holding text: a character without a byte put in and taken out again.
void AssignWide(LargeText& text, std::u16string_view lf) {
    text.Assign(std::u16string(lf) + u"\u0416");
    text.Replace(lf.size(), lf.size() + 1, {}, {}, {});
    ASSERT_FALSE(text.IsNarrow());
    text.SetColumns(kColumns);
}

// Everything the box reads, the same in both stores.
void ExpectSameReadings(const LargeText& text, const LargeText& wide, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(CharsOf(text), CharsOf(wide));
    EXPECT_EQ(text.WithCrLf(), wide.WithCrLf());
    ASSERT_EQ(text.LineCount(), wide.LineCount());
    for (std::size_t line = 0; line < text.LineCount(); ++line) {
        EXPECT_EQ(text.LineStart(line), wide.LineStart(line));
        EXPECT_EQ(text.LineEnd(line), wide.LineEnd(line));
    }
    ASSERT_EQ(text.RowCount(), wide.RowCount());
    for (std::size_t r = 0; r < text.RowCount(); ++r) {
        const LargeText::Row a = text.RowAt(r), b = wide.RowAt(r);
        EXPECT_EQ(a.start, b.start) << "row " << r;
        EXPECT_EQ(a.end, b.end) << "row " << r;
        EXPECT_EQ(a.lastOfLine, b.lastOfLine) << "row " << r;
        for (std::size_t p = a.start; p <= a.end; ++p)
            EXPECT_EQ(text.CellOf(a, p), wide.CellOf(b, p));
        for (double cell = 0; cell <= kColumns; cell += 0.5) {
            EXPECT_EQ(text.PositionAtCell(a, cell), wide.PositionAtCell(b, cell));
        }
    }
    for (std::size_t p = 0; p <= text.Size(); ++p) {
        EXPECT_EQ(text.RowOf(p, false), wide.RowOf(p, false)) << p;
        EXPECT_EQ(text.RowOf(p, true), wide.RowOf(p, true)) << p;
        EXPECT_EQ(text.IsAtWrap(p), wide.IsAtWrap(p)) << p;
        EXPECT_EQ(text.PreviousWordStart(p), wide.PreviousWordStart(p)) << p;
        EXPECT_EQ(text.NextWordStart(p), wide.NextWordStart(p)) << p;
        EXPECT_EQ(text.WordAt(p), wide.WordAt(p)) << p;
        EXPECT_EQ(text.PreviousPosition(p), wide.PreviousPosition(p)) << p;
        EXPECT_EQ(text.NextPosition(p), wide.NextPosition(p)) << p;
    }
}

// Lines for the layout's edges at 8 columns: a short one, a tab line, one that wraps twice, and
// a last one.
const std::u16string kStart =
    u"first, line\nab\tc\u20ACd\te\n0123456789abcdefgh ij\nend \u00E9t\u00E9";

struct Step {
    std::size_t from, to;
    std::u16string text;
    LargeText::EditKind kind;
};

struct SwitchCase {
    const char* name;
    std::size_t at;                     // where the edits go
    std::vector<std::u16string> steps;  // typed one after another at `at`, or pasted over 2
    bool paste;
};

std::vector<SwitchCase> SwitchCases() {
    const std::size_t tabLine = kStart.find(u'\t');
    const std::size_t wrap = kStart.find(u"0123") + kColumns;
    const std::size_t lastLine = kStart.rfind(u'\n') + 1;
    const std::size_t firstEnd = kStart.find(u'\n');
    const std::vector<std::u16string> typed{u"\u20AC", u"\u201C", u"\u0416", u"x", u"\U0001F600"};
    const std::vector<std::u16string> pasted{u"one\n\u0416two\n\tthree", u"\u00E9\n"};
    return {
        {"typing at the start", 0, typed, false},
        {"typing at the end of a line", firstEnd, typed, false},
        {"typing in a tab line", tabLine, typed, false},
        {"typing at a wrap", wrap, typed, false},
        {"typing on the last line", kStart.size(), typed, false},
        {"pasting at the start", 0, pasted, true},
        {"pasting over a break", firstEnd - 1, pasted, true},
        {"pasting in a tab line", tabLine, pasted, true},
        {"pasting at a wrap", wrap, pasted, true},
        {"pasting on the last line", lastLine, pasted, true},
    };
}

TEST(TextBoxFormsTest, SwitchingToUtf16MidTextReadsAsTheWideTextDoes) {
    for (const SwitchCase& c : SwitchCases()) {
        SCOPED_TRACE(c.name);
        LargeText text, wide;
        text.Assign(kStart);
        text.SetColumns(kColumns);
        ASSERT_TRUE(text.IsNarrow());
        AssignWide(wide, kStart);
        std::u16string model = kStart;
        std::vector<std::u16string> states{model};
        ExpectSameReadings(text, wide, "before");
        std::size_t at = c.at;
        for (const std::u16string& s : c.steps) {
            const std::size_t to = c.paste ? std::min(at + 2, model.size()) : at;
            const auto kind = c.paste ? LargeText::EditKind::Other : LargeText::EditKind::Typing;
            text.Replace(at, to, s, {at, to}, {at + s.size(), at + s.size()}, kind);
            wide.Replace(at, to, s, {at, to}, {at + s.size(), at + s.size()}, kind);
            model.replace(at, to - at, s);
            states.push_back(model);
            EXPECT_EQ(text.IsNarrow(), LargeText::Fits(model)) << U8(s);
            ASSERT_EQ(CharsOf(text), model);
            ExpectSameReadings(text, wide, "after " + U8(s));
            at += s.size();
        }
        EXPECT_FALSE(text.IsNarrow());
        EXPECT_EQ(text.NarrowWithCrLf(), std::nullopt);
        // Back across the switch and forward again.
        std::size_t undone = 0;
        while (text.CanUndo()) {
            const LargeText::Caret caret = text.Undo();
            ASSERT_EQ(wide.Undo().position, caret.position);
            ++undone;
            ExpectSameReadings(text, wide, "undo " + std::to_string(undone));
        }
        EXPECT_EQ(CharsOf(text), kStart);
        while (text.CanRedo()) {
            text.Redo();
            wide.Redo();
            ExpectSameReadings(text, wide, "redo");
        }
        EXPECT_EQ(CharsOf(text), model);
    }
}

TEST(TextBoxFormsTest, AWholeReplacementTakesTheFormItsTextFitsAndUndoKeepsTheOld) {
    LargeText text;
    text.Assign(u"caf\u00E9 \u201Cquoted\u201D\r\nnext");
    ASSERT_TRUE(text.IsNarrow());
    text.ReplaceAll(u"\u0416\u0416\r\nwide", {0, 0}, false);
    EXPECT_FALSE(text.IsNarrow());
    text.ReplaceAllNarrow("narrow again\r\n\x80", {0, 0}, true);  // joined: one step back
    EXPECT_TRUE(text.IsNarrow());
    EXPECT_EQ(CharsOf(text), u"narrow again\n\u20AC");
    text.Undo();
    EXPECT_TRUE(text.IsNarrow());
    EXPECT_EQ(text.NarrowWithCrLf(), "caf\xE9 \x93quoted\x94\r\nnext");
    text.Redo();
    EXPECT_EQ(text.NarrowWithCrLf(), "narrow again\r\n\x80");
    // Typing a character without a byte after undoing into a narrow text.
    text.ReplaceAll(u"\u0416", {0, 0}, false);
    text.Undo();
    text.Replace(0, 0, u"\u0416", {}, {1, 1}, LargeText::EditKind::Typing);
    EXPECT_EQ(CharsOf(text), u"\u0416narrow again\n\u20AC");
    text.Undo();
    EXPECT_EQ(text.WithCrLf(), u"narrow again\r\n\u20AC");
    EXPECT_FALSE(text.CanUndo());  // typing after an undo dropped the whole step
}

TEST(TextBoxFormsTest, EveryByteReadsAsItsCharacter) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
    }
    std::u16string chars;
    for (const char b : bytes) chars.push_back(Windows1252::ToChar(static_cast<unsigned char>(b)));
    LargeText text;
    text.AssignNarrow(std::string(bytes));
    EXPECT_EQ(CharsOf(text), chars);
    EXPECT_EQ(text.NarrowWithCrLf(), bytes);
    // The same characters given as UTF-16 are held narrow; U+0080 has no byte.
    LargeText given;
    given.Assign(chars);
    EXPECT_TRUE(given.IsNarrow());
    EXPECT_EQ(given.NarrowWithCrLf(), bytes);
    given.Assign(chars + u'\u0080');
    EXPECT_FALSE(given.IsNarrow());
}

TEST(TextBoxFormsTest, NarrowLinesOfAKnownShapeIndexAsReadOnes) {
    struct Case {
        const char* name;
        std::string given;
        std::size_t lineLength;
    };
    const std::vector<Case> cases{
        {"full lines", "QUJD\nREVG\n", 4},
        {"a short last line", "QUJD\nREVG\nRw==\nQQ\n", 4},
        {"one line", "QQ\n", 4},
        {"no break after the last line", "QUJD\nREVG", 4},
        {"CR LF breaks", "QUJD\r\nREVG\r\n", 4},
        {"a short line inside", "QUJ\nREVG\n", 4},
        {"a long last line", "QUJD\nREVGR\n", 4},
        {"something after the last break", "QUJD\nRE\nx", 4},
        {"empty", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LargeText shaped, read;
        shaped.SetColumns(3);
        read.SetColumns(3);
        shaped.ReplaceAllNarrow(std::string(c.given), {}, false, c.lineLength);
        read.ReplaceAllNarrow(std::string(c.given), {}, false);
        EXPECT_TRUE(shaped.IsNarrow());
        EXPECT_EQ(CharsOf(shaped), CharsOf(read));
        EXPECT_EQ(shaped.NarrowWithCrLf(), read.NarrowWithCrLf());
        ASSERT_EQ(shaped.LineCount(), read.LineCount());
        for (std::size_t line = 0; line < read.LineCount(); ++line) {
            EXPECT_EQ(shaped.LineStart(line), read.LineStart(line));
        }
        ASSERT_EQ(shaped.RowCount(), read.RowCount());
        for (std::size_t r = 0; r < read.RowCount(); ++r) {
            EXPECT_EQ(shaped.RowAt(r).start, read.RowAt(r).start);
            EXPECT_EQ(shaped.RowAt(r).end, read.RowAt(r).end);
        }
    }
    // The UTF-16 lines Encode makes are held narrow too.
    LargeText text;
    text.ReplaceAllOwned(u"QUJD\r\nRw==\r\n", {}, false, 4);
    EXPECT_TRUE(text.IsNarrow());
    EXPECT_EQ(text.NarrowWithCrLf(), "QUJD\r\nRw==\r\n");
}

TEST(TextBoxFormsTest, RunningOutOfMemoryLeavesTheStoreAsItWas) {
    // Each operation is run with the first allocation failing, then the second, and so on until
    // it goes through; each failure must leave everything as it was.
    const auto snapshot = [](const LargeText& t) {
        std::u16string s = t.WithCrLf();
        s += u'|' + std::u16string(t.CanUndo() ? u"u" : u"") + (t.CanRedo() ? u"r" : u"");
        for (std::size_t line = 0; line < t.LineCount(); ++line) {
            s += u',' + Utf16::FromCodePoint(static_cast<char32_t>(t.LineStart(line) + 0x30));
        }
        return s;
    };
    struct Operation {
        const char* name;
        void (*run)(LargeText&);
    };
    const Operation operations[] = {
        {"typing a wide character",
         [](LargeText& t) { t.Replace(3, 3, u"\u0416", {}, {}, LargeText::EditKind::Typing); }},
        {"pasting lines with one", [](LargeText& t) { t.Replace(2, 7, u"a\n\u0416\nb", {}, {}); }},
        {"a wide whole text", [](LargeText& t) { t.ReplaceAll(u"\u0416\r\nx", {}, false); }},
        {"narrow lines", [](LargeText& t) { t.ReplaceAllNarrow("QUJD\nQQ\n", {}, false, 4); }},
        {"undoing a whole replacement",
         [](LargeText& t) {
             if (t.CanUndo()) t.Undo();
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        const auto fresh = [](LargeText& t) {
            t.Assign(u"narrow\r\ntext\t\u20AC");
            t.ReplaceAll(u"\u0416 wide\r\ntext", {}, false);
            t.ReplaceAll(u"now narrow\r\nagain", {}, false);
        };
        for (long n = 0;; ++n) {
            LargeText text;
            fresh(text);
            const std::u16string before = snapshot(text);
            gFailIn = n;
            bool failed = false;
            try {
                op.run(text);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            gFailIn = -1;
            if (!failed) break;
            ASSERT_EQ(snapshot(text), before) << "allocation " << n;
        }
    }
}

}  // namespace
