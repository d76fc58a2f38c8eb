#pragma once

#include "FormWindow.h"

// Writes through QSaveFile: the data goes to a temporary file beside the target, which replaces
// the target only once complete, so a failure never leaves a truncated or lost file.
class QtFileOutput : public FileOutput {
public:
    std::optional<std::u16string> WriteAll(const std::u16string& path,
                                           const std::string& bytes) override;
};
