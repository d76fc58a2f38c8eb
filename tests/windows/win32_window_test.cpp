// SPDX-License-Identifier: MIT
// The Windows window as a desktop user handles it: the text box grows with the window while the
// buttons stay, the window is never made smaller than designed, and the text box has a name for
// screen readers.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: these build on its types.
#include <initguid.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "ControlTable.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "SystemConverter.h"
#include "Win32FormWindow.h"

namespace {

class Win32WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!LoadLibraryW(L"Msftedit.dll")) GTEST_SKIP() << "no Msftedit.dll here";
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (!window_.Create(GetModuleHandleW(nullptr), L"none", SW_SHOWNORMAL)) {
            GTEST_SKIP() << "no window can be made here (no display for Wine?)";
        }
        window_.ConnectTo(form_);
        form_.Form_Load();
    }
    void TearDown() override {
        if (window_.Hwnd()) DestroyWindow(window_.Hwnd());
    }

    // A control's place in the window's client area.
    RECT PlaceOf(std::size_t row) {
        HWND control = GetDlgItem(window_.Hwnd(), 100 + static_cast<int>(row));
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window_.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    Win32FormWindow window_;
    FakeFileOutput files_;
    FakeFileInput input_;
    FakeShell shell_;
    Form1 form_{window_, files_, input_, shell_, FrontEndConverter()};
};

TEST_F(Win32WindowTest, TheTextBoxGrowsWithTheWindowAndTheButtonsStay) {
    std::vector<RECT> before;
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) before.push_back(PlaceOf(k));
    RECT frame{};
    GetWindowRect(window_.Hwnd(), &frame);
    SetWindowPos(window_.Hwnd(), nullptr, 0, 0, frame.right - frame.left + 300,
                 frame.bottom - frame.top + 200, SWP_NOMOVE | SWP_NOZORDER);
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        const RECT now = PlaceOf(k);
        if (k == ControlTable::kText) {
            EXPECT_EQ(now.left, before[k].left);
            EXPECT_EQ(now.top, before[k].top);
            EXPECT_EQ(now.right - before[k].right, 300);
            EXPECT_EQ(now.bottom - before[k].bottom, 200);
        } else {
            EXPECT_TRUE(EqualRect(&now, &before[k])) << ControlTable::kControls[k].name;
        }
    }
}

TEST_F(Win32WindowTest, TheWindowIsNeverSmallerThanDesigned) {
    RECT frame{};
    GetWindowRect(window_.Hwnd(), &frame);
    MINMAXINFO limits{};
    SendMessageW(window_.Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // What a user's drag of the frame is held to: the size it opened at.
    EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);
}

// A drop of the files named, as a file manager hands it over (WM_DROPFILES).
HDROP DropOf(const std::vector<std::wstring>& paths) {
    std::size_t chars = 1;
    for (const std::wstring& path : paths) chars += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& path : paths) {
        std::copy(path.begin(), path.end(), names);
        names += path.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Several files dropped at once: a message says one at a time, and nothing changes (the first
// file was encoded, unasked).
TEST_F(Win32WindowTest, SeveralDroppedFilesAreRefused) {
    window_.SetText(u"kept");
    std::wstring said;
    // The message is modal: read and closed from another thread, as a user would.
    std::thread user([&said] {
        for (int i = 0; i < 200; ++i) {
            Sleep(50);
            HWND box = FindWindowW(L"#32770", L"Encode error");
            // Found while it is still being made, the box may not have its text yet.
            wchar_t text[512] = {};
            if (!box || GetDlgItemTextW(box, 0xFFFF, text, 512) == 0) continue;
            said = text;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
        said = L"no message within 10 s";
    });
    // The window of an earlier case, destroyed, left its WM_QUIT behind, which would end the
    // message's modal loop at once.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    SendMessageW(window_.Hwnd(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({L"C:\\one.txt", L"C:\\two.txt"})), 0);
    user.join();
    EXPECT_EQ(said,
              L"2 files were dropped: drop one file at a time to encode it. Nothing has "
              L"changed.");
    EXPECT_EQ(window_.Text(), u"kept");
    EXPECT_EQ(form_.LatestResult(), u"");
}

// Whether this system's annotation service names a window (Wine's answers E_NOTIMPL).
bool AnnotationsWork(HWND window) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        return false;
    }
    const HRESULT set = services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT),
                                                 CHILDID_SELF, PROPID_ACC_DESCRIPTION, L"probe");
    services->Release();
    return SUCCEEDED(set);
}

TEST_F(Win32WindowTest, TheTextBoxHasANameForScreenReaders) {
    IAccessible* box = nullptr;
    HWND handle = GetDlgItem(window_.Hwnd(), 100 + static_cast<int>(ControlTable::kText));
    if (!AnnotationsWork(handle)) {
        GTEST_SKIP() << "this system's accessibility annotation service does not name windows "
                        "(Wine's SetHwndPropStr is not implemented); Windows' is";
    }
    ASSERT_EQ(AccessibleObjectFromWindow(handle, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&box)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT got = box->get_accName(self, &name);
    box->Release();
    ASSERT_TRUE(SUCCEEDED(got));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::wstring(name), L"Text to encode or decode");
    SysFreeString(name);
}

}  // namespace
