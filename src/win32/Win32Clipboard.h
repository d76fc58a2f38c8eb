// SPDX-License-Identifier: MIT
// The Windows clipboard, Unicode text only, with the line breaks the core uses (CR LF).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "FormWindow.h"

namespace Win32Clipboard {

// Both return false when the clipboard could not be opened or written. SetText throws
// std::bad_alloc, before the clipboard is touched, when there is no memory for the text's block.
bool Clear(HWND owner);
bool SetText(HWND owner, const std::u16string& text);
// The clipboard's text, taken only when its block is at most mostBytes: kTooLarge beyond that
// (or when memory runs out taking it), kUnreadable when the clipboard could not be opened or
// read.
ClipboardContent Text(HWND owner, std::size_t mostBytes);
// The most bytes of UTF-16 a paste may take now, by Paste's rule (PasteLimit::MostBytes) for the
// memory this process can still get: its address space and the system's commit limit.
std::size_t BytesWithinMemory();

}  // namespace Win32Clipboard
