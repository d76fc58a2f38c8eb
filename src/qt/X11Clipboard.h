// SPDX-License-Identifier: MIT
// The text of the X11 clipboard, read straight from the X server over a connection of its own.
// Qt's own reading cannot tell "holds no text" from "the owner never answered" (both come back
// empty after five seconds), and Paste must treat the two differently.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace X11Clipboard {

// How long an owner may stay silent, answering or between two parts of a long transfer, before
// the read is given up. Each sign of life starts it afresh, so a slow but steady owner finishes.
inline constexpr std::chrono::milliseconds kStallLimit{3000};
// How long a read may take before the caller is told it is slow (see ReadText).
inline constexpr std::chrono::milliseconds kBlink{150};

// The clipboard's text with CR LF line breaks, from the best text form its owner offers.
// "" when it holds no text: no owner, or no text form among the owner's targets.
// Nothing when it holds text that could not be read: the display cannot be reached, the owner
// stays silent for kStallLimit or breaks off, or no offered form's bytes are valid in it.
// display names the X server as DISPLAY does (nullptr: DISPLAY itself). slow is called once,
// at kBlink, while the read is still waiting for the owner.
std::optional<std::u16string> ReadText(const char* display, const std::function<void()>& slow);

}  // namespace X11Clipboard
