// SPDX-License-Identifier: MIT
#include "mShellExecute.h"

#include <cstdint>
#include <string>

#include "Windows1252.h"

namespace mShellExecute {

bool ShellOpen(Shell& shell, std::uintptr_t owner, const std::u16string& operation,
               const std::u16string& file) {
    // The shell call takes code-page text: a string without that form cannot be opened.
    if (!Windows1252::ToBytes(operation) || !Windows1252::ToBytes(file)) return false;
    return shell.Open(owner, operation, file);
}

}  // namespace mShellExecute
