// SPDX-License-Identifier: MIT
// A file dropped on the window, read whole.
#pragma once

#include <QString>
#include <string>
#include <variant>

namespace DroppedFile {

// The file's bytes, or why it could not be read (it is no regular file, it cannot be opened,
// reading failed), for the user.
std::variant<std::string, QString> Read(const QString& path);

}  // namespace DroppedFile
