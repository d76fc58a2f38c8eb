// SPDX-License-Identifier: MIT
// Opens a document or address the way the desktop shell would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mShellExecute {

// Does the opening; each front end registers one at start-up (and tests a fake). Gets the owner
// window, the verb and the file; returns a value greater than 32 on success, the shell's own
// convention.
using Opener = std::function<int(std::uintptr_t owner, const std::u16string& operation,
                                 const std::u16string& file)>;
void SetOpener(Opener opener);

// Opens file with the verb operation ("open") on behalf of owner. Returns the opener's result,
// greater than 32 on success; 0 when a string has no Windows-1252 form or no opener is set.
int ShellOpen(std::uintptr_t owner, const std::u16string& operation, const std::u16string& file);

}  // namespace mShellExecute
