// SPDX-License-Identifier: MIT
// A desktop shell that records what it is asked to open and starts nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Shell.h"

class FakeShell : public Shell {
  public:
    struct Call {
        std::uintptr_t owner;
        std::u16string operation;
        std::u16string file;
    };
    std::vector<Call> calls;
    bool starts = false;  // whether the shell says it started something

    bool Open(std::uintptr_t owner, const std::u16string& operation,
              const std::u16string& file) override {
        calls.push_back({owner, operation, file});
        return starts;
    }
};
