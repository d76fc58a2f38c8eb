// SPDX-License-Identifier: MIT
// Files the user hands over to a command: why one could not be read, so that the command can
// say it in its own words.
#pragma once

#include <string>

struct FileFailure {
    enum class Kind {
        kSystem,    // the system's own words say why (no permission, no such file, ...)
        kFolder,    // it is a folder
        kNotAFile,  // a device, a FIFO, a socket: nothing waits on one
        kTooLarge,  // larger than the command takes
        kNoMemory,  // not enough memory to hold it
    };
    Kind kind = Kind::kSystem;
    std::u16string reason;  // kSystem: the system's words, without a full stop
};
