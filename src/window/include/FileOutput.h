// SPDX-License-Identifier: MIT
// Where and how Save writes: the front end knows the platform's folders and files.
#pragma once

#include <optional>
#include <string>

// The file output Save uses.
class FileOutput {
  public:
    virtual ~FileOutput() = default;
    // The full path Save uses for a file name (the user's home folder, for example).
    virtual std::u16string PathFor(const std::u16string& fileName) = 0;
    // The user's home folder, where Save As opens at first.
    virtual std::u16string HomeFolder() = 0;
    // The folder a path (as the save dialog gave it) names its file in.
    virtual std::u16string FolderOf(const std::u16string& path) = 0;
    // Replaces the file at path with bytes, all or nothing: on failure the previous file, if
    // any, is left as it was. Returns nothing on success, else the reason, for the user.
    virtual std::optional<std::u16string> WriteAll(const std::u16string& path,
                                                   const std::string& bytes) = 0;
};
