// SPDX-License-Identifier: MIT
#include "Win32TextBox.h"

#include <windows.h>
// windows.h first: these build on its types.
#include <commctrl.h>
#include <richedit.h>
// The annotation service identifiers are defined in this file.
#include <initguid.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Utf16.h"
#include "WideText.h"

namespace {

constexpr UINT kUtf16CodePage = 1200;

// Above this many characters, a new text goes into a new control (see Write).
constexpr int kRenewAbove = 1 << 16;
// The control's own number of undo steps, kept again once a new text is in.
constexpr WPARAM kUndoSteps = 100;

enum MenuCommand : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll, kExtra };

// The control keeps CR LF and a lone CR as line breaks, but may keep a lone LF as a character
// and takes CR CR LF for a soft break: text with a lone CR or LF has every break made CR LF
// first (a copy only then).
bool HasLoneBreak(const std::u16string& text) {
    const std::size_t n = text.size();
    for (std::size_t at = 0; at < n; ++at) {
        const char16_t c = text[at];
        if (c == u'\r') {
            if (at + 1 >= n || text[at + 1] != u'\n') return true;
            ++at;
        } else if (c == u'\n') {
            return true;
        }
    }
    return false;
}

// Gives the control a name for screen readers, through the system's annotation service (the
// documented way for a control without a label of its own). Nothing happens where the service
// is missing: the box still works.
void NameForAssistiveTools(HWND control, const std::u16string& name) {
    if (!control || name.empty()) return;
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        return;
    }
    const std::wstring wide = WideOf(name);
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             PROPID_ACC_NAME, wide.c_str());
    services->Release();
}

struct StreamSource {
    const char16_t* text;
    std::size_t size;  // in code units
    std::size_t at;
};

// How many units of text, from `from` on, to hand over when at most `room` fit: the control lays
// out each piece on its own, so a piece never ends between the CR and LF of a line break (two
// breaks then) nor between the halves of a surrogate pair. While text is left, none only when
// not even one unit fits.
std::size_t PieceSize(const char16_t* text, std::size_t size, std::size_t from, std::size_t room) {
    const std::size_t left = size - from;
    if (room >= left) return left;
    const char16_t last = text[from + room - 1], next = text[from + room];
    const bool cutsBreak = last == u'\r' && next == u'\n';
    const bool cutsPair = Utf16::IsHighSurrogate(last) && Utf16::IsLowSurrogate(next);
    return (cutsBreak || cutsPair) && room > 1 ? room - 1 : room;
}

// Hands the control the next piece of the text, in whole code units.
DWORD CALLBACK ReadPiece(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const std::size_t room = static_cast<std::size_t>(std::max(wanted, LONG{0})) / sizeof(char16_t);
    const std::size_t n = room ? PieceSize(source->text, source->size, source->at, room) : 0;
    std::memcpy(buffer, source->text + source->at, n * sizeof(char16_t));
    source->at += n;
    *given = static_cast<LONG>(n * sizeof(char16_t));
    return 0;
}

}  // namespace

bool Win32TextBox::Create(HWND parent, int id) {
    handle_ = MakeControl(parent, id);
    return handle_ != nullptr;
}

HWND Win32TextBox::MakeControl(HWND parent, int id) {
    HWND control = CreateWindowExW(
        WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
            ES_WANTRETURN | ES_NOHIDESEL,
        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!control) return nullptr;
    // Plain text can only be chosen while the control is empty.
    SendMessageW(control, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
    // No length limit beyond the one of the control itself (32 767 characters by default).
    SendMessageW(control, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // Pasted and typed text stays as it is: no font switching, no links.
    SendMessageW(control, EM_SETLANGOPTIONS, 0, 0);
    SendMessageW(control, EM_AUTOURLDETECT, FALSE, 0);
    // Files dropped on the box are the window's to encode: the control tells it (EN_DROPFILES).
    SendMessageW(control, EM_SETEVENTMASK, 0,
                 SendMessageW(control, EM_GETEVENTMASK, 0, 0) | ENM_DROPFILES);
    DragAcceptFiles(control, TRUE);

    // "Courier New" 8.25 pt, in twentieths of a point: the control scales it with the screen.
    CHARFORMAT2W format;
    std::memset(&format, 0, sizeof format);
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_CHARSET;
    format.yHeight = 165;
    format.bCharSet = DEFAULT_CHARSET;
    format.bPitchAndFamily = FIXED_PITCH | FF_MODERN;
    wcscpy(format.szFaceName, L"Courier New");
    SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    SendMessageW(control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));

    SetWindowSubclass(control, Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
    NameForAssistiveTools(control, accessibleName_);
    return control;
}

void Win32TextBox::SetAccessibleName(std::u16string name) {
    accessibleName_ = std::move(name);
    NameForAssistiveTools(handle_, accessibleName_);
}

void Win32TextBox::Renew() {
    HWND parent = GetParent(handle_);
    RECT place{};
    GetWindowRect(handle_, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    HWND control = MakeControl(parent, GetDlgCtrlID(handle_));
    if (!control) return;  // the old one then takes the text, only more slowly
    // Same place, same size, same place in the tab order, the focus kept.
    HWND before = GetWindow(handle_, GW_HWNDPREV);
    SetWindowPos(control, before ? before : HWND_TOP, place.left, place.top,
                 place.right - place.left, place.bottom - place.top, SWP_NOACTIVATE);
    const bool focused = GetFocus() == handle_;
    HWND old = handle_;
    handle_ = control;
    if (focused) SetFocus(control);
    DestroyWindow(old);
}

std::u16string Win32TextBox::Text() {
    Flush();
    GETTEXTLENGTHEX length{GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, kUtf16CodePage};
    const LRESULT count =
        SendMessageW(handle_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    if (count <= 0) return {};
    std::u16string text(static_cast<std::size_t>(count) + 1, u'\0');
    GETTEXTEX get;
    std::memset(&get, 0, sizeof get);
    get.cb = static_cast<DWORD>(text.size() * sizeof(char16_t));
    get.flags = GT_USECRLF;
    get.codepage = kUtf16CodePage;
    const LRESULT copied = SendMessageW(handle_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

std::size_t Win32TextBox::Size() const {
    if (pending_) return pending_->size();
    return static_cast<std::size_t>(std::max(GetWindowTextLengthW(handle_), 0));
}

void Win32TextBox::SetText(const std::u16string& text) {
    pending_ = text;
}

void Win32TextBox::Flush() {
    if (!pending_) return;
    // Taken out first: writing sends notifications that may ask for the text again.
    const std::u16string text = std::move(*pending_);
    pending_.reset();
    if (HasLoneBreak(text)) {
        Write(Utf16::ToCrLf(text));
    } else {
        Write(text);
    }
}

void Win32TextBox::Write(const std::u16string& text) {
    // Taking out a large text costs time growing faster than its number of lines in some
    // versions of the control (Wine's); a new, empty control costs next to nothing.
    if (GetWindowTextLengthW(handle_) > kRenewAbove) Renew();
    // One message replaces the whole text and the control lays it out once. Streamed rather than
    // set: the control then keeps a U+0000 too, and Wine's control takes a text of many lines
    // several times faster this way.
    // As the control's documentation advises for a large text: while the whole text is replaced,
    // no undo kept (the replacing is not undone; what the user types afterwards is) and nothing
    // drawn; then drawn once.
    SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(handle_, EM_SETUNDOLIMIT, 0, 0);
    StreamSource source{text.data(), text.size(), 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadPiece};
    SendMessageW(handle_, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
    SendMessageW(handle_, EM_SETUNDOLIMIT, kUndoSteps, 0);
    SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void Win32TextBox::ShowContextMenu(LPARAM where) {
    POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    if (where == -1) {
        // From the keyboard: at the caret.
        CHARRANGE selection{};
        SendMessageW(handle_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        POINTL caret{};
        SendMessageW(handle_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&caret), selection.cpMax);
        at = {caret.x, caret.y};
        ClientToScreen(handle_, &at);
    }
    CHARRANGE selection{};
    SendMessageW(handle_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const bool selected = selection.cpMin != selection.cpMax;
    const bool writable = !(GetWindowLongPtrW(handle_, GWL_STYLE) & ES_READONLY);
    const auto flags = [](bool enabled) {
        return static_cast<UINT>(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED));
    };

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, flags(writable && SendMessageW(handle_, EM_CANUNDO, 0, 0)), kUndo, L"&Undo");
    AppendMenuW(menu, static_cast<UINT>(MF_SEPARATOR), 0, nullptr);
    AppendMenuW(menu, flags(writable && selected), kCut, L"Cu&t");
    AppendMenuW(menu, flags(selected), kCopy, L"&Copy");
    AppendMenuW(menu, flags(writable && SendMessageW(handle_, EM_CANPASTE, CF_UNICODETEXT, 0)),
                kPaste, L"&Paste");
    AppendMenuW(menu, flags(writable && selected), kDelete, L"&Delete");
    AppendMenuW(menu, static_cast<UINT>(MF_SEPARATOR), 0, nullptr);
    AppendMenuW(menu, flags(GetWindowTextLengthW(handle_) > 0), kSelectAll, L"Select &All");
    if (!extras_.empty()) AppendMenuW(menu, static_cast<UINT>(MF_SEPARATOR), 0, nullptr);
    for (std::size_t k = 0; k < extras_.size(); ++k) {
        const ExtraEntry& extra = extras_[k];
        const std::wstring caption = WideOf(extra.caption);
        AppendMenuW(menu, flags(!extra.enabled || extra.enabled()), kExtra + k, caption.c_str());
    }
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, handle_, nullptr));
    DestroyMenu(menu);

    switch (chosen) {
        case kUndo:
            SendMessageW(handle_, EM_UNDO, 0, 0);
            break;
        case kCut:
            SendMessageW(handle_, WM_CUT, 0, 0);
            break;
        case kCopy:
            SendMessageW(handle_, WM_COPY, 0, 0);
            break;
        case kPaste:
            SendMessageW(handle_, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
            break;
        case kDelete:
            SendMessageW(handle_, WM_CLEAR, 0, 0);
            break;
        case kSelectAll: {
            CHARRANGE all{0, -1};
            SendMessageW(handle_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
            break;
        }
        default:
            if (chosen >= kExtra && chosen - kExtra < extras_.size()) {
                PostMessageW(GetParent(handle_), WM_COMMAND,
                             MAKEWPARAM(extras_[chosen - kExtra].command, 0), 0);
            }
            break;
    }
}

LRESULT CALLBACK Win32TextBox::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32TextBox*>(data);
    switch (message) {
        case WM_CONTEXTMENU:
            self->ShowContextMenu(lParam);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR)) {
                const bool ctrl = GetKeyState(VK_CONTROL) < 0;
                if (key->wParam == VK_TAB && !ctrl) {
                    // Tab moves on to the buttons, so the keyboard alone reaches every control;
                    // Ctrl+Tab types a tab.
                    code &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
                } else if (key->wParam == VK_ESCAPE) {
                    code &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
                } else {
                    code |= DLGC_WANTALLKEYS;
                }
            }
            return code;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, Subclass, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}
