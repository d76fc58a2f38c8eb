// SPDX-License-Identifier: MIT
// Save on Windows: the user's profile folder, and files replaced all or nothing.
#pragma once

#include "FileOutput.h"

class Win32FileOutput : public FileOutput {
  public:
    std::u16string PathFor(const std::u16string& fileName) override;
    std::u16string HomeFolder() override;
    std::u16string FolderOf(const std::u16string& path) override;
    std::optional<std::u16string> WriteAll(const std::u16string& path,
                                           const std::string& bytes) override;
};
