// SPDX-License-Identifier: MIT
#include "Win32FileBytes.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "WideText.h"

namespace Win32FileBytes {
namespace {

// The system's words, without their full stop: the message goes on after them.
FileFailure Reason(DWORD error) {
    // Every trailing '.' is removed; for example, a message ending "x.." gives "x".
    std::u16string reason = SystemMessage(error);
    while (!reason.empty() && reason.back() == u'.') reason.pop_back();
    return {FileFailure::Kind::kSystem, reason};
}

FileFailure Failure(FileFailure::Kind kind) {
    return {kind, {}};
}

// Closes the handle when it goes out of scope on every return path. INVALID_HANDLE_VALUE marks a
// failed open, which is not closed.
struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

std::variant<std::string, FileFailure> Read(const std::u16string& path, std::size_t mostBytes) {
    // Tested before opening so that a folder gets its own kind, not the system's reason for
    // failing to open it. When the attributes cannot be read, CreateFileW below reports why.
    const DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failure(FileFailure::Kind::kFolder);
    }
    // The share flags let other programs keep reading, writing, renaming or deleting the file
    // while it is read here.
    const Handle file{CreateFileW(WideOf(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return Reason(GetLastError());
    // Only a file on a disk: a device or a pipe could keep the window waiting.
    if (GetFileType(file.h) != FILE_TYPE_DISK) return Failure(FileFailure::Kind::kNotAFile);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.h, &size)) return Reason(GetLastError());
    // Compared as an unsigned 64-bit count before anything is allocated. A file of exactly
    // mostBytes is accepted.
    if (static_cast<unsigned long long>(size.QuadPart) > mostBytes) {
        return Failure(FileFailure::Kind::kTooLarge);
    }
    std::string bytes;
    try {
        // A failed allocation becomes kNoMemory rather than leaving this function as an exception.
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return Failure(FileFailure::Kind::kNoMemory);
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD read = 0;
        // ReadFile counts in DWORD, so each call asks for at most 2^30 bytes. For example, 3 GiB
        // takes three calls.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        if (!ReadFile(file.h, bytes.data() + got, want, &read, nullptr)) {
            return Reason(GetLastError());
        }
        if (read == 0) break;  // it shrank while being read
        got += read;
    }
    // A file that shrank is cut to the bytes got. One that grew is read only up to the size
    // measured above.
    bytes.resize(got);
    return bytes;
}

}  // namespace Win32FileBytes
