// SPDX-License-Identifier: MIT
// The main window on Windows: its controls, menu entries and shortcuts, the window operations
// the command logic uses, and the file input (its dialog and Win32FileBytes).
#pragma once

#include <windows.h>
// windows.h first: this builds on its types.
#include <shellapi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "ControlTable.h"
#include "FileInput.h"
#include "FormWindow.h"
#include "Win32TextBox.h"

class Form1;

class Win32FormWindow : public FormWindow, public FileInput {
  public:
    // Twips per inch: positions are in twips, the screen in pixels at the monitor's DPI.
    static constexpr int kTwipsPerInch = 1440;

    // The window, hidden, with its controls; false (after telling the user) when it cannot be
    // made. icon names the icon resource.
    bool Create(HINSTANCE instance, const wchar_t* icon, int showCommand);
    // Each button to its handler; the form must outlive this window.
    void ConnectTo(Form1& form) { form_ = &form; }
    // Runs command as the buttons run theirs: with the busy cursor from the start when work is
    // large (CommandWork.h), and the box's last text shown once it is over.
    void RunCommand(const std::function<void()>& command, std::size_t work = 0);
    // Keys the window handles before the control with the focus: access keys and Tab from
    // anywhere, the text box included. True when msg needs no further handling.
    bool PreTranslate(MSG& msg);
    HWND Hwnd() const { return hwnd_; }

    std::u16string Text() const override;
    void SetText(const std::u16string& text) override;
    int WrapValue() const override;
    void SetWrapValue(int value) override;
    bool Utf8Value() const override;
    void SetUtf8Value(bool ticked) override;
    void SetSaveEnabled(bool enabled) override;
    void SetCaption(const std::u16string& caption) override;
    void ShowMessage(const std::u16string& text, const std::u16string& title) override;
    void ClearClipboard() override;
    void SetClipboardText(const std::u16string& text) override;
    ClipboardContent ClipboardText() override;
    std::optional<std::u16string> AskSaveAsPath(const std::u16string& folder,
                                                const std::u16string& suggestedName) override;
    std::optional<std::size_t> ChooseMailPart(const std::vector<MailPartEntry>& parts,
                                              std::size_t selected) override;
    void WorkAhead(std::size_t work) override;
    std::optional<std::u16string> AskOpenPath(const std::u16string& title,
                                              const std::u16string& folder) override;
    std::variant<std::string, FileFailure> ReadAll(const std::u16string& path,
                                                   std::size_t mostBytes) override;
    std::u16string Shown(const std::u16string& path) const override { return path; }
    double ScreenWidth() const override;
    double ScreenHeight() const override;
    double Width() const override;
    double Height() const override;
    double Left() const override;
    double Top() const override;
    WindowState State() const override;
    void Move(double left, double top) override;
    void Show() override;
    void CloseAndQuit() override;
    std::uintptr_t Handle() const override;

  private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id);
    // Places the controls and sets their fonts for dpi.
    void Layout(UINT dpi);
    // Places the controls in the client area as it is: the text box takes what the window has
    // beyond its designed size.
    void PlaceControls(UINT dpi);
    // The window's size for the designed client area at dpi: where it opens, and its least.
    SIZE DesignedFrame(UINT dpi) const;
    // Files dropped on the window: one is encoded, several refused.
    void EncodeDroppedFile(HDROP drop);
    // A file in the standard dialog titled title, opening in folder with name filled in: one
    // to open when flags hold OFN_FILEMUSTEXIST, else one to save to.
    std::optional<std::u16string> AskPath(const std::wstring& title, const std::u16string& folder,
                                          const std::u16string& name, DWORD flags);
    UINT Dpi() const;
    RECT MonitorArea() const;
    double ToTwips(long pixels) const;

    HWND hwnd_ = nullptr;
    // Every control, by its row in the control table.
    std::array<HWND, ControlTable::kCount> controls_{};
    HFONT font_ = nullptr;
    mutable Win32TextBox text1_;
    Form1* form_ = nullptr;
    int showCommand_ = SW_SHOWNORMAL;
};
