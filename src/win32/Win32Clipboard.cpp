// SPDX-License-Identifier: MIT
#include "Win32Clipboard.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "PasteLimit.h"
#include "Utf16.h"

namespace Win32Clipboard {
namespace {

// Another program may hold the clipboard for a moment (a clipboard manager taking a copy):
// a few short tries before giving up.
bool Open(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

class OpenedClipboard {
  public:
    explicit OpenedClipboard(HWND owner) : open_(Open(owner)) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return open_; }

  private:
    bool open_;
};

}  // namespace

bool Clear(HWND owner) {
    OpenedClipboard clipboard(owner);
    return clipboard.IsOpen() && EmptyClipboard();
}

bool SetText(HWND owner, const std::u16string& text) {
    // The block is made and filled before the clipboard is opened: should there be no memory
    // for it, the clipboard keeps what it holds.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) throw std::bad_alloc();
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        throw std::bad_alloc();
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);

    OpenedClipboard clipboard(owner);
    // SetClipboardData takes over the memory only when it succeeds.
    if (!clipboard.IsOpen() || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

ClipboardContent Text(HWND owner, std::size_t mostBytes) {
    const ClipboardContent unreadable{std::nullopt, ClipboardFailure::kUnreadable, 0, std::nullopt};
    OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return unreadable;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return {u""};
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return unreadable;
    // The block's size says what taking it would cost before anything is copied.
    const SIZE_T bytes = GlobalSize(data);
    if (bytes > mostBytes)
        return {std::nullopt, ClipboardFailure::kTooLarge, mostBytes, std::nullopt};
    const auto* chars = static_cast<const char16_t*>(GlobalLock(data));
    if (!chars) return unreadable;
    // The text ends at its terminator, or at the end of the block should a program omit it.
    const std::size_t capacity = bytes / sizeof(char16_t);
    std::size_t size = 0;
    while (size < capacity && chars[size] != 0) ++size;
    ClipboardContent content;
    try {
        // Programs put LF-only text there too; the core wants CR LF.
        content.text = Utf16::ToCrLf(std::u16string_view(chars, size));
    } catch (const std::bad_alloc&) {
        content = {std::nullopt, ClipboardFailure::kTooLarge, 0, std::nullopt};
    }
    GlobalUnlock(data);
    return content;
}

std::size_t BytesWithinMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return PasteLimit::kMostBytes;
    return PasteLimit::MostBytes(std::min(status.ullAvailVirtual, status.ullAvailPageFile));
}

}  // namespace Win32Clipboard
