// SPDX-License-Identifier: MIT
#include "Win32FormWindow.h"

#include <windows.h>
// windows.h first: these build on its types.
#include <commdlg.h>
#include <richedit.h>
#include <shellapi.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

#include "CommandTable.h"
#include "CommandWork.h"
#include "ControlTable.h"
#include "Form1.h"
#include "WideText.h"
#include "Win32BusyCursor.h"
#include "Win32Clipboard.h"
#include "Win32FileBytes.h"
#include "Win32PartChooser.h"

namespace {

// Create both registers the class and creates the window under this name, so the two must stay the
// same.
constexpr wchar_t kClassName[] = L"OstraneForm1";
// Each control's id is 100 + its row in the control table, each menu command's 200 + its row in
// the command table.
constexpr int kFirstControlId = 100, kFirstCommandId = 200;

// For example, control row 3 gets id 103 and command row 3 gets 203. OnCommand tells them apart by
// range, so the control table must stay under 100 rows.
constexpr int IdOf(std::size_t row) {
    return kFirstControlId + static_cast<int>(row);
}
constexpr int CommandIdOf(std::size_t row) {
    return kFirstCommandId + static_cast<int>(row);
}
// Used both to create the window and to size its frame in DesignedFrame, so the computed frame
// matches the real one. WS_CLIPCHILDREN keeps the parent from painting over its controls.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The calls for per-monitor DPI came with Windows 10; older systems have one DPI for all.
template <typename Function>
Function User32Function(const char* name) {
    // Null when user32 is not loaded or lacks the export. Each caller tests the pointer and falls
    // back to the call every system has.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC address = user32 ? GetProcAddress(user32, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// The screen's logical pixels per inch, vertically. 96 when the device gives no positive value.
UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96u;
}

// twips × dpi ÷ kTwipsPerInch, rounded by MulDiv. For example, kTwipsPerInch twips become exactly
// dpi pixels.
int Scale(int twips, UINT dpi) {
    return MulDiv(twips, static_cast<int>(dpi), Win32FormWindow::kTwipsPerInch);
}

}  // namespace

// The order matters: register the class, create the window, create the text box, add its menu
// entries, make the buttons, then size and lay out. Returns false at the first step that fails.
bool Win32FormWindow::Create(HINSTANCE instance, const wchar_t* icon, int showCommand) {
    // Kept for Show, which applies it only once the form is ready.
    showCommand_ = showCommand;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, icon, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Adding 1 to a system colour index is how Win32 names that colour's brush in a class.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    // A second window in the same process (as in the tests) finds the class there already.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }

    // Created at size 0 by 0 and resized once the controls exist. this goes in as the creation
    // parameter, which WindowProc stores at WM_NCCREATE.
    hwnd_ = CreateWindowExW(0, kClassName, L"Form1", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                            nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    // The text box must exist before the menu entries are added to it and before the loop below
    // takes its handle.
    if (!text1_.Create(hwnd_, IdOf(ControlTable::kText))) return false;
    for (std::size_t k = 0; k < CommandTable::kCount; ++k) {
        const CommandTable::Command& command = CommandTable::kCommands[k];
        std::function<bool()> enabled;
        // These entries are enabled exactly when the Save button is, read from the button whenever
        // the function is called. Other entries get an empty function.
        if (command.greyedWithSave) {
            enabled = [this] { return IsWindowEnabled(controls_[ControlTable::kSave]) != FALSE; };
        }
        text1_.AddMenuEntry(
            {std::u16string(command.caption) + u"\t" + CommandTable::ShortcutText(command),
             CommandIdOf(k), enabled});
    }
    text1_.SetAccessibleName(
        std::u16string(ControlTable::kControls[ControlTable::kText].accessibleName));
    // A file dropped anywhere on the window is encoded (the text box tells of its own drops).
    DragAcceptFiles(hwnd_, TRUE);
    // Made in the table's order, which is the order Tab visits them.
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        const ControlTable::Control& row = ControlTable::kControls[k];
        // The text box row takes the window already made rather than a new button.
        if (k == ControlTable::kText) {
            controls_[k] = text1_.Handle();
            continue;
        }
        // A check box has three states so that 2 (greyed) can be shown; a click toggles it
        // between clear and ticked.
        const DWORD kind =
            row.kind == ControlTable::Kind::CheckBox ? BS_3STATE : DWORD{BS_PUSHBUTTON};
        // Each button's id is IdOf(k), so its WM_COMMAND leads back to its row. Position and size
        // stay 0 until Layout places it.
        controls_[k] = CreateWindowExW(0, L"BUTTON", WideOf(std::u16string(row.caption)).c_str(),
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 0, 0, 0, 0, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(k))),
                                       instance, nullptr);
    }

    // Dpi asks the window itself, so it is called only after hwnd_ exists.
    const UINT dpi = Dpi();
    const SIZE frame = DesignedFrame(dpi);
    // SWP_NOMOVE keeps the position the system chose through CW_USEDEFAULT.
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(dpi);
    return true;
}

SIZE Win32FormWindow::DesignedFrame(UINT dpi) const {
    // The designed client area at the monitor's DPI, with the frame around it.
    RECT frame{0, 0, Scale(ControlTable::kClientWidth, dpi),
               Scale(ControlTable::kClientHeight, dpi)};
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    // The DPI-aware call uses frame metrics for this dpi. The fallback uses those of the system
    // DPI.
    if (const auto adjust = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi")) {
        adjust(&frame, kStyle, FALSE, 0, dpi);
    } else {
        AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    }
    // Adjusting makes left and top negative, so the width and height are differences, not right
    // and bottom.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The export is looked up once, by the static. A missing function, a null hwnd_ or a 0 result fall
// back to the system DPI.
UINT Win32FormWindow::Dpi() const {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = User32Function<GetDpi>("GetDpiForWindow");
    const UINT dpi = getDpi && hwnd_ ? getDpi(hwnd_) : 0;
    return dpi ? dpi : SystemDpi();
}

void Win32FormWindow::PlaceControls(UINT dpi) {
    // The text box grows with the window; the other controls keep their places.
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Client pixels are turned back into twips, because ControlTable places in twips. For example,
    // 2 × dpi pixels become 2 × kTwipsPerInch.
    const int width = MulDiv(client.right, kTwipsPerInch, static_cast<int>(dpi));
    const int height = MulDiv(client.bottom, kTwipsPerInch, static_cast<int>(dpi));
    // The text box's row is filled from text1_ each time, so the loop always moves the box's
    // current window.
    controls_[ControlTable::kText] = text1_.Handle();
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        const ControlTable::Place place =
            ControlTable::PlaceIn(ControlTable::kControls[k], width, height);
        // TRUE repaints each control at its new place.
        MoveWindow(controls_[k], Scale(place.left, dpi), Scale(place.top, dpi),
                   Scale(place.width, dpi), Scale(place.height, dpi), TRUE);
    }
}

void Win32FormWindow::Layout(UINT dpi) {
    PlaceControls(dpi);

    // The system's message font, at this monitor's DPI.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    if (const auto forDpi = User32Function<ParametersForDpi>("SystemParametersInfoForDpi")) {
        forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    } else {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        // Without the DPI-aware call, the height is scaled from the system DPI. For example, -12
        // at 96 becomes -18 at 144.
        metrics.lfMessageFont.lfHeight = MulDiv(
            metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    }
    // The new font is made and given to every button before the old one is deleted, so no control
    // is left pointing at a freed font. font_ owns it until the next Layout or WM_NCDESTROY.
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        if (k == ControlTable::kText) continue;  // the box keeps its own font
        SendMessageW(controls_[k], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_) DeleteObject(font_);
    font_ = font;
}

// Returns true when the message was handled here and must not be dispatched. Messages for other
// windows, and every message once hwnd_ is null, are left to the caller.
bool Win32FormWindow::PreTranslate(MSG& msg) {
    if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
    // The command table's shortcuts from anywhere, even while an entry is greyed (a command
    // with nothing to do says so).
    const bool ctrl = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Shift must match exactly, so Ctrl+K and Ctrl+Shift+K can be different commands. The first
    // matching row runs.
    for (std::size_t k = 0; msg.message == WM_KEYDOWN && ctrl && k < CommandTable::kCount; ++k) {
        const CommandTable::Command& command = CommandTable::kCommands[k];
        if (command.shift == shift && msg.wParam == static_cast<WPARAM>(command.key)) {
            OnCommand(CommandIdOf(k));
            return true;
        }
    }
    // Access keys, Tab and Space work the same from every control, the text box included.
    return IsDialogMessageW(hwnd_, &msg);
}

LRESULT CALLBACK Win32FormWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // WM_NCCREATE brings the pointer given to CreateWindowExW, kept in GWLP_USERDATA for all later
    // messages. Messages before it get no self.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // WM_NCDESTROY is the window's last message. Clearing hwnd_ sends anything after it to
    // DefWindowProcW and makes PreTranslate ignore everything.
    if (message == WM_NCDESTROY && self) {
        if (self->font_) DeleteObject(self->font_);
        self->font_ = nullptr;
        self->hwnd_ = nullptr;
    }
    // hwnd_ is set only when CreateWindowExW returns, so the messages sent during creation also go
    // to DefWindowProcW.
    if (!self || !self->hwnd_) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Clicks, keys and menu entries; not the text box's notifications.
            if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
            return 0;
        case WM_DPICHANGED: {
            // The new DPI is in the high word. Fonts and places are redone first, then the window
            // takes the rectangle the system suggests.
            Layout(HIWORD(wParam));
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            // A minimised window has an empty client area, so there is nothing to place controls
            // in.
            if (wParam != SIZE_MINIMIZED) PlaceControls(Dpi());
            return 0;
        case WM_GETMINMAXINFO: {
            // Never smaller than designed, so that every control stays in view.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE frame = DesignedFrame(Dpi());
            limits->ptMinTrackSize = {frame.cx, frame.cy};
            return 0;
        }
        case WM_DROPFILES:
            EncodeDroppedFile(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == text1_.Handle() && header->code == EN_DROPFILES) {
                EncodeDroppedFile(
                    static_cast<HDROP>(reinterpret_cast<const ENDROPFILES*>(lParam)->hDrop));
                return 1;  // the control itself does nothing with the drop
            }
            return 0;
        }
        case WM_DESTROY:
            // Destroying the main window ends the message loop.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

void Win32FormWindow::OnCommand(int id) {
    // IDOK comes from IsDialogMessage when Enter is pressed. Only the focused, enabled control
    // with a click handler is pressed.
    if (id == IDOK) {
        // Enter on a button presses it, as Space does.
        HWND focus = GetFocus();
        for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
            if (focus == controls_[k] && ControlTable::kControls[k].click &&
                IsWindowEnabled(focus)) {
                OnCommand(IdOf(k));
            }
        }
        return;
    }
    if (id == IdOf(ControlTable::kWrap)) {
        // BS_3STATE does not toggle by itself, so the click sets the value here. Greyed (2) goes
        // to ticked; for example, 2 ≠ 1 gives 1. No command runs.
        SetWrapValue(WrapValue() == 1 ? 0 : 1);
        return;
    }
    // The UTF-8 box is toggled and then falls through, so its row's click handler runs with the
    // new state.
    if (id == IdOf(ControlTable::kUtf8)) SetUtf8Value(!Utf8Value());  // and its command runs
    // Until a form is attached, clicks and commands do nothing but toggle the check boxes.
    if (!form_) return;
    void (Form1::*click)() = nullptr;
    CommandWork::Work work = CommandWork::Work::kNone;
    // Command ids are tried first, then control ids. An id in neither range leaves click null and
    // returns.
    if (id >= kFirstCommandId && id < CommandIdOf(CommandTable::kCount)) {
        const CommandTable::Command& command =
            CommandTable::kCommands[static_cast<std::size_t>(id - kFirstCommandId)];
        click = command.handler;
        work = command.work;
    } else if (id >= kFirstControlId && id < IdOf(ControlTable::kCount)) {
        const ControlTable::Control& row =
            ControlTable::kControls[static_cast<std::size_t>(id - kFirstControlId)];
        click = row.click;
        work = row.work;
    }
    if (!click) return;
    // The work is estimated before the command runs, from its kind, the form and the box's current
    // size.
    RunCommand([this, click] { (form_->*click)(); },
               CommandWork::Before(work, *form_, text1_.Size()));
}

void Win32FormWindow::RunCommand(const std::function<void()>& command, std::size_t work) {
    // The busy cursor while a large command works, writing its result into the box included.
    const Win32BusyCursor busy(work);
    command();
    // The handler's last text shows now, written once.
    text1_.Flush();
}

// For a command that learns only midway how much it will handle. It shows the busy cursor for the
// running command, if any.
void Win32FormWindow::WorkAhead(std::size_t work) {
    Win32BusyCursor::ShowFor(work);
}

std::u16string Win32FormWindow::Text() const {
    return text1_.Text();
}

void Win32FormWindow::SetText(const std::u16string& text) {
    text1_.SetText(text);
}

int Win32FormWindow::WrapValue() const {
    // Checked gives 1, indeterminate gives 2, and anything else gives 0.
    switch (SendMessageW(controls_[ControlTable::kWrap], BM_GETCHECK, 0, 0)) {
        case BST_CHECKED:
            return 1;
        case BST_INDETERMINATE:
            return 2;
        default:
            return 0;
    }
}

void Win32FormWindow::SetWrapValue(int value) {
    // Any value other than 1 or 2 clears the box.
    const WPARAM state = value == 1 ? BST_CHECKED : value == 2 ? BST_INDETERMINATE : BST_UNCHECKED;
    SendMessageW(controls_[ControlTable::kWrap], BM_SETCHECK, state, 0);
}

bool Win32FormWindow::Utf8Value() const {
    // Only a tick counts. An indeterminate state reads as false.
    return SendMessageW(controls_[ControlTable::kUtf8], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32FormWindow::SetUtf8Value(bool ticked) {
    SendMessageW(controls_[ControlTable::kUtf8], BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED,
                 0);
}

void Win32FormWindow::SetSaveEnabled(bool enabled) {
    // The menu entries marked greyedWithSave follow this, since their functions read the button's
    // state.
    EnableWindow(controls_[ControlTable::kSave], enabled);
}

void Win32FormWindow::SetCaption(const std::u16string& caption) {
    SetWindowTextW(hwnd_, WideOf(caption).c_str());
}

void Win32FormWindow::ShowMessage(const std::u16string& text, const std::u16string& title) {
    // The user reads the message beside what the box holds at this point.
    text1_.Flush();
    // The normal cursor shows while the message box waits. The busy cursor comes back afterwards
    // if it was shown.
    const Win32BusyCursor::Pause waitingForTheUser;
    MessageBoxW(hwnd_, WideOf(text).c_str(), WideOf(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void Win32FormWindow::ClearClipboard() {
    Win32Clipboard::Clear(hwnd_);
}

void Win32FormWindow::SetClipboardText(const std::u16string& text) {
    Win32Clipboard::SetText(hwnd_, text);
}

ClipboardContent Win32FormWindow::ClipboardText() {
    // The limit follows the memory free at this moment, so a paste that fits now may not fit
    // later.
    ClipboardContent content = Win32Clipboard::Text(hwnd_, Win32Clipboard::BytesWithinMemory());
    // What remains is putting it in the box.
    if (content.text) Win32BusyCursor::ShowFor(CommandWork::Pasted(content.text->size()));
    return content;
}

std::optional<std::u16string> Win32FormWindow::AskSaveAsPath(const std::u16string& folder,
                                                             const std::u16string& suggestedName) {
    // Asks before replacing a file.
    return AskPath(L"Save Result As", folder, suggestedName, OFN_OVERWRITEPROMPT);
}

std::optional<std::u16string> Win32FormWindow::AskOpenPath(const std::u16string& title,
                                                           const std::u16string& folder) {
    // OFN_FILEMUSTEXIST is also what makes AskPath show the open dialog rather than the save one.
    return AskPath(WideOf(title), folder, u"", OFN_FILEMUSTEXIST);
}

std::variant<std::string, FileFailure> Win32FormWindow::ReadAll(const std::u16string& path,
                                                                std::size_t mostBytes) {
    return Win32FileBytes::Read(path, mostBytes);
}

std::optional<std::size_t> Win32FormWindow::ChooseMailPart(const std::vector<MailPartEntry>& parts,
                                                           std::size_t selected) {
    // The user chooses beside what the box holds at this point.
    text1_.Flush();
    const Win32BusyCursor::Pause waitingForTheUser;
    return Win32PartChooser::Ask(hwnd_, parts, selected);
}

std::optional<std::u16string> Win32FormWindow::AskPath(const std::wstring& title,
                                                       const std::u16string& folder,
                                                       const std::u16string& name, DWORD flags) {
    text1_.Flush();
    // Long paths fit: the dialog fills the buffer up to its size.
    std::wstring path = WideOf(name);
    // 32768 wide characters, with the suggested name at the start and zeros after it.
    path.resize(32768, L'\0');
    const std::wstring initial = WideOf(folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd_;
    // Pairs of name and pattern, ended by an empty string. The literal's own terminator supplies
    // the last zero.
    dialog.lpstrFilter = L"All files (*.*)\0*.*\0";
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = initial.c_str();
    dialog.lpstrTitle = title.c_str();
    // OFN_NOCHANGEDIR keeps the dialog from changing the process's current folder.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | flags;
    const bool chosen = (flags & OFN_FILEMUSTEXIST) ? GetOpenFileNameW(&dialog) != FALSE
                                                    : GetSaveFileNameW(&dialog) != FALSE;
    if (!chosen) return std::nullopt;
    // The buffer is far larger than the path, so the path is cut at its first zero.
    path.resize(wcslen(path.c_str()));
    return U16Of(path);
}

void Win32FormWindow::EncodeDroppedFile(HDROP drop) {
    // One file is encoded; several at once are refused, rather than the first taken silently.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    // The length query leaves out the terminator, so 1 is added for it. The resize then keeps only
    // the characters copied.
    std::wstring path(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    // The drop's memory is freed before the command runs. The first path has already been copied
    // out.
    DragFinish(drop);
    if (!form_) return;
    // RunCommand calls the function before returning, so taking path by reference is sound. An
    // empty path with one file does nothing.
    RunCommand([this, count, &path] {
        if (count > 1) {
            form_->SeveralFilesDropped(count);
        } else if (!path.empty()) {
            form_->EncodeFile(U16Of(path));
        }
    });
}

RECT Win32FormWindow::MonitorArea() const {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A window on no monitor is measured against the primary one. If that fails, the primary
    // screen's size is used, at origin 0,0.
    HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(monitor, &info)) {
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return info.rcMonitor;
}

double Win32FormWindow::ToTwips(long pixels) const {
    // pixels × kTwipsPerInch ÷ dpi, as a double, with no rounding.
    return static_cast<double>(pixels) * kTwipsPerInch / Dpi();
}

double Win32FormWindow::ScreenWidth() const {
    const RECT area = MonitorArea();
    return ToTwips(area.right - area.left);
}
double Win32FormWindow::ScreenHeight() const {
    const RECT area = MonitorArea();
    return ToTwips(area.bottom - area.top);
}
double Win32FormWindow::Width() const {
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    return ToTwips(frame.right - frame.left);
}
double Win32FormWindow::Height() const {
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    return ToTwips(frame.bottom - frame.top);
}
double Win32FormWindow::Left() const {
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    // Measured from the monitor's own left edge, so Move with the same values puts the window back
    // in place.
    return ToTwips(frame.left - MonitorArea().left);
}
double Win32FormWindow::Top() const {
    RECT frame{};
    GetWindowRect(hwnd_, &frame);
    return ToTwips(frame.top - MonitorArea().top);
}

WindowState Win32FormWindow::State() const {
    // Minimised is tested first, so a window minimised from maximised reads as Minimised.
    if (IsIconic(hwnd_)) return WindowState::Minimised;
    if (IsZoomed(hwnd_)) return WindowState::Maximised;
    return WindowState::Normal;
}

void Win32FormWindow::Move(double left, double top) {
    const RECT area = MonitorArea();
    // Twips back to pixels, rounded to nearest. For example, a left of kTwipsPerInch twips lands
    // dpi pixels right of the monitor's edge.
    const double perTwip = static_cast<double>(Dpi()) / kTwipsPerInch;
    SetWindowPos(hwnd_, nullptr, area.left + static_cast<int>(std::lround(left * perTwip)),
                 area.top + static_cast<int>(std::lround(top * perTwip)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormWindow::Show() {
    text1_.Flush();
    // The showCommand_ kept by Create is applied only here, once the box holds its text.
    ShowWindow(hwnd_, showCommand_);
    UpdateWindow(hwnd_);
    SetFocus(text1_.Handle());
}

void Win32FormWindow::CloseAndQuit() {
    // This leads to WM_DESTROY, which posts the quit message.
    DestroyWindow(hwnd_);
}

std::uintptr_t Win32FormWindow::Handle() const {
    return reinterpret_cast<std::uintptr_t>(hwnd_);
}
