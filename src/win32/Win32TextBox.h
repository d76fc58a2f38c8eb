// SPDX-License-Identifier: MIT
// The text box: a rich-edit control in plain-text mode, for texts of many megabytes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Win32TextBox {
  public:
    // An extra entry at the end of the context menu: its caption, the command it sends to the
    // parent window, and whether it is available just now.
    struct ExtraEntry {
        std::u16string caption;
        int command = 0;
        std::function<bool()> enabled;
    };

    // The control as a child of parent, with the given control id; false when it cannot be
    // made (the rich-edit library is missing).
    bool Create(HWND parent, int id);
    HWND Handle() const { return handle_; }
    // The name assistive tools give the box (it has no caption to take one from).
    void SetAccessibleName(std::u16string name);
    // Entries below the standard ones, in the order added.
    void AddMenuEntry(ExtraEntry entry) { extras_.push_back(std::move(entry)); }

    // Exactly the characters in the box, each line break as CR LF.
    std::u16string Text();
    // About as many code units as Text() has, found without reading the text.
    std::size_t Size() const;
    // The box takes text at the next Flush, when the change can be seen (after a handler, before
    // a message): handlers that set it twice in a row cost one write of the control, which is
    // slow for a large text.
    void SetText(const std::u16string& text);
    // Writes a text set since the last flush into the control.
    void Flush();

  private:
    static LRESULT CALLBACK Subclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void ShowContextMenu(LPARAM where);
    HWND MakeControl(HWND parent, int id);
    // Puts a new, empty control in the place of the current one.
    void Renew();
    void Write(const std::u16string& text);

    HWND handle_ = nullptr;
    std::optional<std::u16string> pending_;
    std::vector<ExtraEntry> extras_;
    std::u16string accessibleName_;
};
