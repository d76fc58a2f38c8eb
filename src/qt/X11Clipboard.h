// SPDX-License-Identifier: MIT
// The text of the X11 clipboard, read straight from the X server over a connection of its own.
// Qt's own reading cannot tell "holds no text" from "the owner never answered" (both come back
// empty after five seconds), and Paste must treat the two differently.
//
// The owner is another program and may be hostile: the read takes no more than memory allows,
// never trusts an announced size, ends when the owner stalls or takes too long in all, and ends
// at once when the user presses Escape in one of this program's windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "FormWindow.h"

namespace X11Clipboard {

// How long an owner may go without handing over data, answering or between two parts of a long
// transfer, before the read is given up. Each part starts it afresh, so a slow but steady owner
// goes on; notices that bring no data do not.
inline constexpr std::chrono::milliseconds kStallLimit{3000};
// How long a whole read may take, however steadily the owner sends: a window frozen longer than
// this is worse than a paste given up. Escape ends it sooner.
inline constexpr std::chrono::milliseconds kWholeLimit{30000};
// How long a read may take before the caller is told it is slow (see Read).
inline constexpr std::chrono::milliseconds kBlink{150};

// The most bytes a read may take now, by Paste's rule (PasteLimit::MostBytes) for the memory
// this process can still get: its address-space and data limits, its control group's limit, the
// system's available memory.
std::size_t BytesWithinMemory();

// kUnreadable: no display, an owner that stalls, breaks off or sends no valid text in any form
// it offers. kTooSlow: an owner still sending when the whole limit is up. kTooLarge: more than
// Limits::bytes, an announced size beyond it, or more than the memory at hand. kCancelled: the user
// pressed Escape in one of this program's windows.
using Failure = ClipboardFailure;

struct Limits {
    std::chrono::milliseconds stall = kStallLimit;
    std::chrono::milliseconds whole = kWholeLimit;
    std::size_t bytes = 0;  // 0: BytesWithinMemory() when the read starts
};

// The clipboard's text from the best text form its owner offers; "" when it holds no text (no
// owner, or no text form among the owner's targets). With kTooLarge, limit is the read's
// Limits::bytes, or 0 when memory ran out below it.
using Result = ClipboardContent;

// Reads the clipboard. display names the X server as DISPLAY does (nullptr: DISPLAY itself, the
// one this program's windows are on, which then take Escape to cancel). slow is called once, at
// kBlink, while the read is still waiting for the owner; the running command's busy cursor
// meanwhile has the shape that says Escape is still taken (BusyCursor::Cancellable).
Result Read(const char* display, const std::function<void()>& slow, const Limits& limits = {});

}  // namespace X11Clipboard
