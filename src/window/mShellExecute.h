// Opens a document or address the way the desktop shell would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mShellExecute {

// Does the opening where the program has no Windows shell to call (and in tests). Gets the
// owner window, the verb and the file as Windows-1252 bytes; returns a value greater than 32
// on success, the shell's own convention.
using Opener = std::function<int(std::uintptr_t owner, const std::string& operation,
                                 const std::string& file)>;
void SetOpener(Opener opener);

// Opens file with the verb operation ("open") on behalf of owner. Returns the shell's result,
// greater than 32 on success; 0 when a string has no Windows-1252 form or nothing can open it.
int ShellOpen(std::uintptr_t owner, const std::u16string& operation, const std::u16string& file);

}  // namespace mShellExecute
