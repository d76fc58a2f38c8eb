// SPDX-License-Identifier: MIT
// How much Paste takes from the clipboard, the same on every platform: a clear limit, so that a
// huge or endless text is refused with a message rather than running the program out of memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace PasteLimit {

// The most bytes a paste takes, whatever the memory: a 512 MiB text is the Base64 of a 384 MiB
// file, far beyond anything pasted into a text box by hand, and already costs gigabytes once in
// the box.
inline constexpr std::size_t kMostBytes = std::size_t{512} << 20;
// What a pasted byte costs at the peak of Paste: the bytes as received (up to twice, as the
// buffer grows), the text decoded from them (2 bytes per character), that text with CR LF line
// breaks, and the box's text and line index. Measured on 32 MiB pastes on X11: 5 bytes for
// Base64 in lines of 76, 14 with a line break every second byte. (Nothing but line breaks costs
// more; the commands' own handling of a failure to get memory covers texts that odd.)
inline constexpr std::size_t kMemoryPerByte = 16;

// The most bytes of the clipboard's text, in the form the clipboard holds it (UTF-8 and the
// like on X11, UTF-16 on Windows), that a paste may take when the process can still get
// memoryLeft bytes: kMostBytes, or less when memoryLeft would not hold kMemoryPerByte for each.
constexpr std::size_t MostBytes(std::uint64_t memoryLeft) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(kMostBytes, memoryLeft / kMemoryPerByte));
}

}  // namespace PasteLimit
