// SPDX-License-Identifier: MIT
#include "mShellExecute.h"

#include <cstdint>
#include <utility>

#include "Windows1252.h"

namespace mShellExecute {
namespace {

Opener& CurrentOpener() {
    static Opener opener;
    return opener;
}

}  // namespace

void SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

int ShellOpen(std::uintptr_t owner, const std::u16string& operation, const std::u16string& file) {
    // The shell call takes code-page text: a string without that form cannot be opened.
    if (!Windows1252::ToBytes(operation) || !Windows1252::ToBytes(file)) return 0;
    if (!CurrentOpener()) return 0;
    return CurrentOpener()(owner, operation, file);
}

}  // namespace mShellExecute
