// SPDX-License-Identifier: MIT
// The desktop shell, as the Website command uses it: the front end knows how the platform opens
// an address.
#pragma once

#include <cstdint>
#include <string>

class Shell {
  public:
    virtual ~Shell() = default;
    // Opens file with the verb operation ("open") on behalf of the window owner (its native
    // handle). True when the shell started something to show it, false when nothing could be.
    virtual bool Open(std::uintptr_t owner, const std::u16string& operation,
                      const std::u16string& file) = 0;
};
