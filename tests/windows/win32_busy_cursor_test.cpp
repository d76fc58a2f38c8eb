// SPDX-License-Identifier: MIT
// The busy cursor of the Windows program: on while a command works on a large text, seen at the
// moments the command writes the text box or takes the clipboard; off for small ones and while a
// message waits for the user; and the cursor from before the command back once it is over.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: this builds on its types.
#include <richedit.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CommandWork.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "SystemConverter.h"
#include "Win32BusyCursor.h"
#include "Win32FormWindow.h"

namespace {

HCURSOR Wait() {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
}
HCURSOR Arrow() {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

TEST(Win32BusyCursorTest, ShownFromTheLargeWorkOnAndPutBackAfter) {
    SetCursor(Arrow());
    {
        const Win32BusyCursor busy(CommandWork::kLarge - 1);
        EXPECT_EQ(GetCursor(), Arrow());
    }
    {
        const Win32BusyCursor busy(CommandWork::kLarge);
        EXPECT_EQ(GetCursor(), Wait());
    }
    EXPECT_EQ(GetCursor(), Arrow());
    // Work found on the way counts the same.
    {
        const Win32BusyCursor busy(0);
        Win32BusyCursor::ShowFor(CommandWork::kLarge - 1);
        EXPECT_EQ(GetCursor(), Arrow());
        Win32BusyCursor::ShowFor(CommandWork::kLarge);
        EXPECT_EQ(GetCursor(), Wait());
    }
    EXPECT_EQ(GetCursor(), Arrow());
    // Outside a command there is nothing to be busy with.
    Win32BusyCursor::ShowNow();
    EXPECT_EQ(GetCursor(), Arrow());
}

TEST(Win32BusyCursorTest, AMessageShowsTheNormalCursorWhileItWaits) {
    SetCursor(Arrow());
    {
        const Win32BusyCursor busy(CommandWork::kLarge);
        {
            const Win32BusyCursor::Pause waiting;
            EXPECT_EQ(GetCursor(), Arrow());
        }
        EXPECT_EQ(GetCursor(), Wait());
    }
    EXPECT_EQ(GetCursor(), Arrow());
    {
        const Win32BusyCursor quick(0);
        const Win32BusyCursor::Pause waiting;
        EXPECT_EQ(GetCursor(), Arrow());
    }
    EXPECT_EQ(GetCursor(), Arrow());
}

// What the cursor was each time the command wrote the text box, took the clipboard or showed a
// message (which the hook answers at once).
struct Seen {
    std::vector<bool> work;
    std::vector<bool> messages;
};
Seen* seen = nullptr;

LRESULT CALLBACK SeeMessages(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && seen &&
        (sent->message == EM_STREAMIN || sent->message == WM_DESTROYCLIPBOARD)) {
        seen->work.push_back(GetCursor() == Wait());
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK AnswerMessageBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && seen) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(box, name, 16);
        if (std::wstring(name) == L"#32770") {
            seen->messages.push_back(GetCursor() == Wait());
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Win32BusyWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!LoadLibraryW(L"Msftedit.dll")) GTEST_SKIP() << "no Msftedit.dll here";
        if (!window_.Create(GetModuleHandleW(nullptr), L"none", SW_SHOWNORMAL)) {
            GTEST_SKIP() << "no window can be made here (no display for Wine?)";
        }
        window_.ConnectTo(form_);
        form_.Form_Load();
        // The clipboard is this window's own, so that taking it sends a message here.
        if (OpenClipboard(window_.Hwnd())) {
            EmptyClipboard();
            CloseClipboard();
        }
        hooks_[0] = SetWindowsHookExW(WH_CALLWNDPROC, SeeMessages, nullptr, GetCurrentThreadId());
        hooks_[1] = SetWindowsHookExW(WH_CBT, AnswerMessageBoxes, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(hooks_[0] && hooks_[1]);
    }
    void TearDown() override {
        for (HHOOK hook : hooks_) {
            if (hook) UnhookWindowsHookEx(hook);
        }
        seen = nullptr;
        if (window_.Hwnd()) DestroyWindow(window_.Hwnd());
    }
    // Clicks the button with that caption, as its click reaches the window.
    void Click(const wchar_t* caption) {
        HWND button = FindWindowExW(window_.Hwnd(), nullptr, L"BUTTON", caption);
        ASSERT_NE(button, nullptr) << "no button";
        SendMessageW(window_.Hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }

    Win32FormWindow window_;
    FakeFileOutput files_;
    FakeFileInput input_;
    FakeShell shell_;
    Form1 form_{window_, files_, input_, shell_, FrontEndConverter()};
    HHOOK hooks_[2] = {};
};

// Lines of 76 letters, as pasted from mail, of at least n code units.
std::u16string Lines(std::size_t n) {
    std::u16string text;
    text.reserve(n + 78);
    while (text.size() < n) text += std::u16string(76, u'a') + u"\r\n";
    return text;
}

TEST_F(Win32BusyWindowTest, BusyOnlyWhileALargeCommandWorks) {
    // A MIME part, so that Decode stops to show a message on its way.
    const std::u16string part = u"-h: x\r\n\r\n" + std::u16string(1000, u'Q');
    struct Case {
        const char* what;
        const wchar_t* button;
        std::u16string text;  // the box's text before the click; none: as the last left it
        bool busy;
        bool message = false;
    } cases[] = {
        {"Copy of 1000", L"&Copy", Lines(1000), false},
        {"Decode of 1000", L"&Decode", part, false, true},
        {"Encode of 1000", L"&Encode", Lines(1000), false},
        {"Paste of 1000", L"&Paste", u"", false},
        // Encode counts its text four times; its result, larger still, goes into the box.
        {"Encode of a quarter", L"&Encode", Lines(CommandWork::kLarge / 4 + 1000), true},
        {"Clear of that", L"&Clear", u"", false},
    };
    window_.SetClipboardText(Lines(1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.text.empty()) {
            window_.SetText(c.text);
            ASSERT_EQ(window_.Text().size(), c.text.size());
        }
        Seen record;
        seen = &record;
        SetCursor(Arrow());
        Click(c.button);
        seen = nullptr;
        ASSERT_FALSE(record.work.empty()) << "the command neither wrote the box nor the clipboard";
        for (const bool busy : record.work) EXPECT_EQ(busy, c.busy);
        EXPECT_EQ(record.messages.size(), c.message ? 1u : 0u);
        for (const bool busy : record.messages) EXPECT_FALSE(busy);
        EXPECT_EQ(GetCursor(), Arrow()) << "the cursor was not put back";
    }
}

}  // namespace
