// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "Shell.h"

// Opens web addresses in the desktop's default browser, with no shell command line in between.
class QtShell : public Shell {
  public:
    bool Open(std::uintptr_t owner, const std::u16string& operation,
              const std::u16string& file) override;
};
