// SPDX-License-Identifier: MIT
// A file the user hands over (dropped on the window, chosen to encode or to open as mail), read
// whole.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <variant>

#include "FileInput.h"

namespace FileBytes {

// The bytes of the file at path (the name's own bytes, whatever their encoding), or why they
// cannot be had, for the command to say: it is no regular file (a folder, a device, a FIFO:
// nothing waits on one), it cannot be opened or read, it is larger than mostBytes, or there is
// not enough memory to hold it.
std::variant<std::string, FileFailure> Read(const std::string& path, std::size_t mostBytes);

}  // namespace FileBytes
