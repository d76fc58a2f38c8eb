// SPDX-License-Identifier: MIT
// Opens a document or address the way the desktop shell would.
#pragma once

#include <cstdint>
#include <string>

#include "Shell.h"

namespace mShellExecute {

// Opens file with the verb operation ("open") on behalf of owner, through shell. False when a
// string has no Windows-1252 form, or when the shell could start nothing.
bool ShellOpen(Shell& shell, std::uintptr_t owner, const std::u16string& operation,
               const std::u16string& file);

}  // namespace mShellExecute
