// SPDX-License-Identifier: MIT
// A file the user hands over (dropped on the window, chosen to encode or to open as mail), read
// whole.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "FileInput.h"

namespace Win32FileBytes {

// The file's bytes, or why they cannot be had, for the command to say: it is no file on a disk
// (a folder, a device such as CON or COM1, a pipe), it cannot be opened or read, it is larger
// than mostBytes, or there is not enough memory to hold it.
std::variant<std::string, FileFailure> Read(const std::u16string& path, std::size_t mostBytes);

}  // namespace Win32FileBytes
