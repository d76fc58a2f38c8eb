// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "FileOutput.h"

// Saves into the user's home folder through PosixSave: a temporary file beside the target
// replaces it only once complete, so a failure never leaves a truncated or lost file.
class QtFileOutput : public FileOutput {
  public:
    QtFileOutput() = default;
    ~QtFileOutput() override;
    QtFileOutput(const QtFileOutput&) = delete;
    QtFileOutput& operator=(const QtFileOutput&) = delete;

    // The file name in the user's home folder, shown with any undecodable byte of the folder's
    // name as U+FFFD; Save writes at the folder's exact name.
    std::u16string PathFor(const std::u16string& fileName) override;
    // The home folder for dialogs, which take a folder as text: a folder whose name is not UTF-8
    // is named by the program's own handle on it (/proc/self/fd/N), which leads to the folder
    // itself, rather than by a look-alike name that does not exist.
    std::u16string HomeFolder() override;
    std::u16string FolderOf(const std::u16string& path) override;
    // Writes at a path PathFor handed out, or at any other path, as UTF-8.
    std::optional<std::u16string> WriteAll(const std::u16string& path,
                                           const std::string& bytes) override;

  private:
    // The native path behind each path PathFor handed out; nothing where there is no home
    // folder to save in.
    std::map<std::u16string, std::optional<std::string>> natives_;
    // Open on the home folder once a dialog needed it named so; -1 before.
    int homeHandle_ = -1;
};
