// SPDX-License-Identifier: MIT
#include "Win32PartChooser.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "WideText.h"

namespace Win32PartChooser {
namespace {

constexpr int kList = 100;

// A dialog template built in memory (DLGTEMPLATE and its items, in dialog units): the program
// has no dialog resource, and this one is small.
class Template {
  public:
    Template(const wchar_t* title, short width, short height, WORD items) {
        Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
        Dword(0);
        words_.push_back(items);
        Shorts({0, 0, width, height});
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the standard dialog class
        String(title);
        words_.push_back(8);  // the shell's dialog font, 8 points
        String(L"MS Shell Dlg");
    }
    // A control of a predefined class (0x80 button, 0x82 static, 0x83 list box).
    void Item(WORD kind, DWORD style, short x, short y, short width, short height, WORD id,
              const wchar_t* text) {
        if (words_.size() % 2) words_.push_back(0);  // each item starts on a DWORD
        Dword(WS_CHILD | WS_VISIBLE | style);
        Dword(0);
        Shorts({x, y, width, height});
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(kind);
        String(text);
        words_.push_back(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    void Dword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void Shorts(std::initializer_list<short> values) {
        for (const short v : values) words_.push_back(static_cast<WORD>(v));
    }
    void String(std::wstring_view text) {
        for (const wchar_t c : text) words_.push_back(static_cast<WORD>(c));
        words_.push_back(0);
    }
    // WORDs from an allocation aligned for any type: the template starts on a DWORD.
    std::vector<WORD> words_;
};

struct Context {
    const std::vector<MailPartEntry>* parts;
    std::size_t selected;
    std::optional<std::size_t> taken;
};

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const auto* context = reinterpret_cast<const Context*>(lParam);
            HWND list = GetDlgItem(dialog, kList);
            // Columns for the type and the size, in dialog units.
            int stops[] = {130, 220};
            SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
            for (const MailPartEntry& part : *context->parts) {
                const std::wstring row =
                    WideOf(part.name) + L"\t" + WideOf(part.type) + L"\t" + WideOf(part.size);
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
            }
            SendMessageW(list, LB_SETCURSEL, context->selected, 0);
            SetFocus(list);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND: {
            auto* context = reinterpret_cast<Context*>(GetWindowLongPtrW(dialog, DWLP_USER));
            const int id = LOWORD(wParam);
            const bool doubleClick = id == kList && HIWORD(wParam) == LBN_DBLCLK;
            if (id == IDOK || doubleClick) {
                const LRESULT row = SendMessageW(GetDlgItem(dialog, kList), LB_GETCURSEL, 0, 0);
                if (row != LB_ERR) context->taken = static_cast<std::size_t>(row);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

std::optional<std::size_t> Ask(HWND owner, const std::vector<MailPartEntry>& parts,
                               std::size_t selected) {
    Template dialog(L"Decode Which Part?", 290, 150, 4);
    dialog.Item(0x82, SS_LEFT, 7, 7, 276, 10, 0xFFFF,
                L"The text holds several parts that can be decoded. Choose one:");
    dialog.Item(
        0x83,
        WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
        7, 20, 276, 103, kList, L"");
    dialog.Item(0x80, WS_TABSTOP | BS_DEFPUSHBUTTON, 179, 129, 50, 14, IDOK, L"&Decode");
    dialog.Item(0x80, WS_TABSTOP | BS_PUSHBUTTON, 233, 129, 50, 14, IDCANCEL, L"Cancel");
    Context context{&parts, selected, std::nullopt};
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner,
                                                   Proc, reinterpret_cast<LPARAM>(&context));
    if (answer != IDOK) return std::nullopt;
    return context.taken;
}

}  // namespace Win32PartChooser
