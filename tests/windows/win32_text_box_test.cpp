// SPDX-License-Identifier: MIT
// The Windows text box: every character kept, each line break read back as CR LF, and the
// control written only when the text is wanted or shown.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: this builds on its types.
#include <richedit.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "TestText.h"
#include "WideText.h"
#include "Win32TextBox.h"

namespace {

class Win32TextBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!LoadLibraryW(L"Msftedit.dll")) GTEST_SKIP() << "no Msftedit.dll here";
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 700, 300, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!parent_) GTEST_SKIP() << "no window can be made here (no display for Wine?)";
        ASSERT_TRUE(box_.Create(parent_, 100));
        MoveWindow(box_.Handle(), 0, 0, 600, 250, FALSE);
    }
    void TearDown() override {
        if (parent_) DestroyWindow(parent_);
    }
    // What the control itself holds, bypassing the box.
    int ControlLength() const { return GetWindowTextLengthW(box_.Handle()); }
    // The text put into the control in one message, bypassing the box's own writing.
    void SetControlText(const std::u16string& text) {
        SETTEXTEX set{ST_DEFAULT, 1200};
        SendMessageW(box_.Handle(), EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set),
                     reinterpret_cast<LPARAM>(text.c_str()));
    }

    HWND parent_ = nullptr;
    Win32TextBox box_;
};

}  // namespace

TEST_F(Win32TextBoxTest, KeepsEveryCharacterAndReadsBreaksAsCrLf) {
    struct Case {
        const char* what;
        std::u16string set;
        std::u16string read;
    };
    const Case cases[] = {
        {"no-break space", u"1\u00A0000 \u20AC", u"1\u00A0000 \u20AC"},
        {"U+0000 inside", std::u16string(u"a\0b\0", 4), std::u16string(u"a\0b\0", 4)},
        {"byte order mark first", u"\uFEFFx", u"\uFEFFx"},
        {"tab, VT, FF, DEL, C1", u"a\tb\vc\fd\u007F\u0085\u009F", u"a\tb\vc\fd\u007F\u0085\u009F"},
        {"pair and lone surrogate", u"\U0001F600 \xD800 x", u"\U0001F600 \xD800 x"},
        {"CR LF", u"a\r\nb\r\n", u"a\r\nb\r\n"},
        {"lone CR and LF", u"a\rb\nc", u"a\r\nb\r\nc"},
        {"CR CR LF is two breaks", u"a\r\r\nb", u"a\r\n\r\nb"},
        {"blank lines", u"\r\n\r\nx\n\n", u"\r\n\r\nx\r\n\r\n"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box_.SetText(c.set);
        EXPECT_EQ(box_.Text(), c.read) << U8(box_.Text());
    }
}

TEST_F(Win32TextBoxTest, LargeTextOfManyLinesComesBackWhole) {
    std::u16string text;
    for (int line = 0; line < 10000; ++line) {
        text.append(76, static_cast<char16_t>(u'A' + line % 26));
        text += u"\r\n";
    }
    text += std::u16string(20000, u'\u00E9');  // and one long line without a break
    box_.SetText(text);
    EXPECT_EQ(box_.Text(), text);
}

TEST_F(Win32TextBoxTest, WritesTheControlOnlyWhenTheTextIsWantedOrShown) {
    box_.SetText(u"Working ...");
    box_.SetText(u"the result");
    EXPECT_EQ(ControlLength(), 0) << "a text no one has seen yet was written";
    box_.Flush();
    EXPECT_EQ(ControlLength(), 10);
    box_.SetText(u"next");
    EXPECT_EQ(box_.Text(), u"next");
    EXPECT_EQ(ControlLength(), 4);
}

TEST_F(Win32TextBoxTest, ANewControlForALargeTextTakesTheOldOnesPlace) {
    HWND after = CreateWindowExW(0, L"BUTTON", L"next", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10,
                                 parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
    std::u16string large;
    for (int line = 0; line < 2000; ++line) large += std::u16string(78, u'x') + u"\r\n";
    box_.SetText(large);
    box_.Flush();
    RECT before{};
    GetWindowRect(box_.Handle(), &before);
    const std::u16string next = u"a small text\r\n";
    box_.SetText(next);
    EXPECT_EQ(box_.Text(), next);
    RECT now{};
    GetWindowRect(box_.Handle(), &now);
    EXPECT_TRUE(EqualRect(&before, &now));
    EXPECT_EQ(GetDlgCtrlID(box_.Handle()), 100);
    // Still first in the tab order, before the button made after it.
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), box_.Handle());
    EXPECT_EQ(GetWindow(box_.Handle(), GW_HWNDNEXT), after);
    EXPECT_EQ(GetWindow(after, GW_HWNDNEXT), nullptr) << "the old control is still there";
}

// The control takes a streamed text in pieces of 4,096 bytes, 2,048 UTF-16 units (Wine's control
// and Windows' alike), and lays out each piece on its own: a CR at the end of one piece and the LF
// at the start of the next make two line breaks, and a surrogate pair cut in two makes two lone
// halves. So: texts with a line break or a pair on every place around the first few piece
// boundaries, and texts that are nothing but breaks or pairs, so that every boundary cuts
// something whatever the size of the pieces.
TEST_F(Win32TextBoxTest, BreaksAndPairsOnPieceBoundariesComeBackExactly) {
    constexpr std::size_t kPiece = 4096 / sizeof(char16_t);
    struct Case {
        std::string what;
        std::u16string set;
        std::u16string read;  // as the control holds it, each line break CR LF
    };
    std::vector<Case> cases;

    // A mark starting at each offset around the boundaries 1 to 4, in a line of x.
    struct Mark {
        const char* what;
        std::u16string set, read;
    };
    const Mark marks[] = {
        {"CR LF", u"\r\n", u"\r\n"},
        {"lone CR", u"\r", u"\r\n"},
        {"lone LF", u"\n", u"\r\n"},
        {"CR CR LF", u"\r\r\n", u"\r\n\r\n"},
        {"pair", u"\U0001F600", u"\U0001F600"},
        {"pair, CR LF", u"\U0001F600\r\n", u"\U0001F600\r\n"},
        {"CR LF, pair", u"\r\n\U00010348", u"\r\n\U00010348"},
    };
    for (const Mark& mark : marks) {
        for (int offset = -4; offset <= 2; ++offset) {
            Case c{std::string(mark.what) + " at boundary " + std::to_string(offset), u"", u""};
            for (std::size_t boundary = 1; boundary <= 4; ++boundary) {
                const auto at = static_cast<std::size_t>(
                    static_cast<std::ptrdiff_t>(boundary * kPiece) + offset);
                const std::size_t fill = at - c.read.size();
                c.set.append(fill, u'x');
                c.read.append(fill, u'x');
                c.set += mark.set;
                c.read += mark.read;
            }
            c.set += u"tail";
            c.read += u"tail";
            cases.push_back(std::move(c));
        }
    }

    // Runs of breaks and pairs, starting on an even and on an odd unit, three pieces or more.
    const auto run = [](const std::u16string& start, const std::u16string& unit) {
        std::u16string text = start;
        for (std::size_t k = 0; k < 3 * kPiece / 2; ++k) text += unit;
        return text;
    };
    const struct {
        const char* what;
        std::u16string start, set, read;
    } runs[] = {
        {"CR LF only", u"", u"\r\n", u"\r\n"},
        {"x, then CR LF only", u"x", u"\r\n", u"\r\n"},
        {"LF only", u"", u"\n", u"\r\n"},
        {"x, then LF only", u"x", u"\n", u"\r\n"},
        {"lines of one x", u"", u"x\r\n", u"x\r\n"},
        {"pairs only", u"", u"\U0001F600", u"\U0001F600"},
        {"x, then pairs only", u"x", u"\U0001F600", u"\U0001F600"},
        {"lines of one pair", u"", u"\U0001F600\r\n", u"\U0001F600\r\n"},
    };
    for (const auto& r : runs) {
        cases.push_back({r.what, run(r.start, r.set), run(r.start, r.read)});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box_.SetText(c.set);
        const std::u16string streamed = box_.Text();
        EXPECT_TRUE(streamed == c.read)
            << streamed.size() << " units, not " << c.read.size() << "; the first difference at "
            << std::mismatch(streamed.begin(), streamed.end(), c.read.begin(), c.read.end()).first -
                   streamed.begin();
        // Reading alone: the text put in by one message comes out as it went in.
        SetControlText(c.read);
        EXPECT_TRUE(box_.Text() == c.read) << "read back differs";
    }
}

// A new text replaces the old one with the control's undo off, for speed: what the user types
// afterwards can still be undone, in the same control and in a new one for a large text.
TEST_F(Win32TextBoxTest, WhatTheUserTypesAfterANewTextCanBeUndone) {
    std::u16string large;
    for (int line = 0; line < 2000; ++line) large += std::u16string(78, u'x') + u"\r\n";
    for (const std::u16string& text : {std::u16string(u"a small text"), large}) {
        SCOPED_TRACE(text.size());
        box_.SetText(text);
        box_.Flush();
        CHARRANGE start{0, 0};
        SendMessageW(box_.Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
        SendMessageW(box_.Handle(), WM_CHAR, 'Q', 1);
        EXPECT_TRUE(box_.Text() == u"Q" + text) << "typing did not reach the box";
        ASSERT_TRUE(SendMessageW(box_.Handle(), EM_CANUNDO, 0, 0));
        SendMessageW(box_.Handle(), EM_UNDO, 0, 0);
        EXPECT_TRUE(box_.Text() == text) << "the typing was not undone";
    }
}
