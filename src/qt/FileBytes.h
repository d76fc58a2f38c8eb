// SPDX-License-Identifier: MIT
// A file the user hands over (dropped on the window, or chosen to encode), read whole.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <variant>

namespace FileBytes {

// The file's bytes, or why they cannot be had, for the user: it is no regular file (a folder, a
// device, a FIFO: nothing waits on one), it cannot be opened or read, it is larger than
// mostBytes, or there is not enough memory to hold it.
std::variant<std::string, QString> Read(const QString& path, std::size_t mostBytes);

}  // namespace FileBytes
