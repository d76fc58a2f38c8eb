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

// The most bytes a read takes, whatever the memory: a 512 MiB text is the Base64 of a 384 MiB
// file, far beyond anything pasted into a text box by hand, and already costs gigabytes once in
// the box.
inline constexpr std::size_t kMostBytes = std::size_t{512} << 20;
// What a pasted byte costs at the peak of Paste: the bytes as received (up to twice, as the
// buffer grows), the text decoded from them (2 bytes per character), that text with CR LF line
// breaks, and the box's text and line index. Measured on 32 MiB pastes: 5 bytes for Base64 in
// lines of 76, 14 with a line break every second byte. (Nothing but line breaks costs more; the
// commands' own handling of a failure to get memory covers texts that odd.)
inline constexpr std::size_t kMemoryPerByte = 16;

// The most bytes a read may take now: kMostBytes, or less when the memory this process can still
// get (its address-space and data limits, its control group's limit, the system's available
// memory) would not hold kMemoryPerByte bytes for each.
std::size_t BytesWithinMemory();

enum class Failure {
    kUnreadable,  // no display, an owner that stalls, breaks off, takes too long or sends no
                  // valid text in any form it offers
    kTooLarge,    // more than Limits::bytes, or an announced size beyond it
    kCancelled,   // the user pressed Escape in one of this program's windows
};

struct Limits {
    std::chrono::milliseconds stall = kStallLimit;
    std::chrono::milliseconds whole = kWholeLimit;
    std::size_t bytes = 0;  // 0: BytesWithinMemory() when the read starts
};

struct Result {
    // The clipboard's text with CR LF line breaks, from the best text form its owner offers;
    // "" when it holds no text (no owner, or no text form among the owner's targets); nothing
    // when it holds text that could not be read, for the reason in failure.
    std::optional<std::u16string> text;
    Failure failure = Failure::kUnreadable;
};

// Reads the clipboard. display names the X server as DISPLAY does (nullptr: DISPLAY itself, the
// one this program's windows are on, which then take Escape to cancel). slow is called once, at
// kBlink, while the read is still waiting for the owner; the running command's busy cursor
// meanwhile has the shape that says Escape is still taken (BusyCursor::Cancellable).
Result Read(const char* display, const std::function<void()>& slow, const Limits& limits = {});

// Read's text alone.
std::optional<std::u16string> ReadText(const char* display, const std::function<void()>& slow);

}  // namespace X11Clipboard
