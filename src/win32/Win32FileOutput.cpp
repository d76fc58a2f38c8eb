// SPDX-License-Identifier: MIT
#include "Win32FileOutput.h"

#include <windows.h>
// windows.h first: the shell headers build on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <cwchar>

#include "WideText.h"

namespace {

// The profile folder (C:\Users\name); a standard user may not create files in the root of C:.
std::u16string ProfileFolder() {
    PWSTR folder = nullptr;
    std::u16string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder)) && folder) {
        result = U16Of(folder, wcslen(folder));
    }
    CoTaskMemFree(folder);
    if (result.empty()) {
        const wchar_t* profile = _wgetenv(L"USERPROFILE");
        if (profile) result = U16Of(profile, wcslen(profile));
    }
    return result;
}

class File {
  public:
    explicit File(HANDLE handle) : handle_(handle) {}
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        const bool closed = !IsOpen() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// A new file beside path, that no other program is using; nothing when none can be made.
std::wstring CreateTempBeside(const std::wstring& path, HANDLE& created) {
    const std::wstring stem = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (unsigned n = 0; n < 100; ++n) {
        std::wstring name = stem + std::to_wstring(n) + L".tmp";
        created = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) return name;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

bool WriteAllBytes(HANDLE handle, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t left = bytes.size() - written;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD done = 0;
        if (!WriteFile(handle, bytes.data() + written, chunk, &done, nullptr)) return false;
        if (done == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        written += done;
    }
    return true;
}

}  // namespace

std::u16string SystemMessage(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = size && buffer ? U16Of(buffer, size) : std::u16string();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) {
        text.pop_back();
    }
    if (text.empty()) text = u"error " + U16Of(std::to_wstring(error));
    return text;
}

std::u16string Win32FileOutput::PathFor(const std::u16string& fileName) {
    std::u16string folder = ProfileFolder();
    if (folder.empty()) return fileName;
    if (folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
    return folder + fileName;
}

std::u16string Win32FileOutput::HomeFolder() {
    return ProfileFolder();
}

std::u16string Win32FileOutput::FolderOf(const std::u16string& path) {
    // Either slash separates folders; a bare drive keeps its own ("C:\").
    const std::size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return {};
    return path.substr(0, slash == 2 && path[1] == u':' ? 3 : slash);
}

std::optional<std::u16string> Win32FileOutput::WriteAll(const std::u16string& path,
                                                        const std::string& bytes) {
    const std::wstring target = WideOf(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return u"it is a folder";
    // A read-only file is not to be written over, whatever the replacing call would make of it.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return SystemMessage(ERROR_ACCESS_DENIED);

    // The new content goes into a file of its own first, so that a failure at any step leaves
    // the old file as it was.
    HANDLE handle = INVALID_HANDLE_VALUE;
    const std::wstring temp = CreateTempBeside(target, handle);
    if (temp.empty()) return SystemMessage(GetLastError());
    File file(handle);
    DWORD error = ERROR_SUCCESS;
    if (!WriteAllBytes(file.Get(), bytes) || !FlushFileBuffers(file.Get())) error = GetLastError();
    if (!file.Close() && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS) {
        const bool placed = exists
                                ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                : MoveFileExW(temp.c_str(), target.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (placed) return std::nullopt;
        error = GetLastError();
    }
    DeleteFileW(temp.c_str());
    return SystemMessage(error);
}
