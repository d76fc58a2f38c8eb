// SPDX-License-Identifier: MIT
// The Windows text box: every character kept, each line break read back as CR LF, and the
// control written only when the text is wanted or shown.
#include <gtest/gtest.h>
#include <windows.h>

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
