// SPDX-License-Identifier: MIT
// Opens the home page through the Windows shell.
#pragma once

#include <cstdint>
#include <string>

#include "Shell.h"

class Win32Shell : public Shell {
  public:
    // ShellExecuteW: true when its result says it started something (above 32).
    bool Open(std::uintptr_t owner, const std::u16string& operation,
              const std::u16string& file) override;
};
