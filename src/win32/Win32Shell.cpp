// SPDX-License-Identifier: MIT
#include "Win32Shell.h"

#include <windows.h>
// windows.h first: shellapi.h builds on its types.
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "WideText.h"

bool Win32Shell::Open(std::uintptr_t owner, const std::u16string& operation,
                      const std::u16string& file) {
    // The wide call: the code-page one garbles an address outside the system's page.
    const std::wstring verb = WideOf(operation), target = WideOf(file);
    const HINSTANCE result = ShellExecuteW(reinterpret_cast<HWND>(owner), verb.c_str(),
                                           target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The shell's result is an error code (at most 32) or a value above 32.
    return reinterpret_cast<std::intptr_t>(result) > 32;
}
