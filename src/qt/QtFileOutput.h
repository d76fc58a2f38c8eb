#pragma once

#include "FileOutput.h"

// Writes through QSaveFile: the data goes to a temporary file beside the target, which replaces
// the target only once complete, so a failure never leaves a truncated or lost file.
class QtFileOutput : public FileOutput {
  public:
    // The file name in the user's home folder.
    std::u16string PathFor(const std::u16string& fileName) override;
    std::optional<std::u16string> WriteAll(const std::u16string& path,
                                           const std::string& bytes) override;
};
