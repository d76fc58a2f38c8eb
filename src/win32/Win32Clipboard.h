// SPDX-License-Identifier: MIT
// The Windows clipboard, Unicode text only, with the line breaks the core uses (CR LF).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Win32Clipboard {

// Both return false when the clipboard could not be opened or written.
bool Clear(HWND owner);
bool SetText(HWND owner, const std::u16string& text);
// Empty when the clipboard holds no text; nothing when it could not be opened or read.
std::optional<std::u16string> Text(HWND owner);

}  // namespace Win32Clipboard
