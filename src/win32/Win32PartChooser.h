// SPDX-License-Identifier: MIT
// The part chooser on Windows: a small modal dialog with a list box of the parts of a pasted
// message that Decode can decode.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "FormWindow.h"

namespace Win32PartChooser {

// The dialog over owner, the part at selected chosen at first: Up and Down move, Enter (or a
// double click) takes the part chosen, Escape none. The index of the part taken, or nothing.
std::optional<std::size_t> Ask(HWND owner, const std::vector<MailPartEntry>& parts,
                               std::size_t selected);

}  // namespace Win32PartChooser
