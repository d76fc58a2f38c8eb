// SPDX-License-Identifier: MIT
// How much work a command does, and from how much on it takes long enough that the user should
// see the program is busy. Both front ends show their busy cursor by this one rule.
#pragma once

#include <cstddef>

class Form1;

namespace CommandWork {

// Work counts code units of text. The program has one thread, so nothing can notice a command
// overrunning while it runs; the text it is given decides instead, since a command's time grows
// linearly with it. Paste, Copy, Decode and Save pass over their text a few times (Clear not at
// all); Encode builds a third more text and wraps it, several times their work for each
// character, so it counts its text four times. kLarge, 16 Mi code units, is where that work
// stops passing unnoticed; `make bench` times the commands on texts of that order.
inline constexpr std::size_t kLarge = std::size_t{16} << 20;

constexpr bool IsLarge(std::size_t work) {
    return work >= kLarge;
}

// The work of the command behind handler, as far as it is known before the command runs, with
// boxSize code units in the text box: Copy, Decode and a toggle of the UTF-8 box handle the
// box's text, Encode four times
// that, Save the latest result. Paste learns its size only from the clipboard (Pasted); Clear,
// Save As, Website and Exit count as no work at any size.
std::size_t Before(void (Form1::*handler)(), const Form1& form, std::size_t boxSize);

// Encoding a file of that many bytes, which is Encode's work on as many characters.
constexpr std::size_t FileEncoding(std::size_t bytes) {
    return bytes > kLarge ? kLarge : 4 * bytes;
}

// Paste's work once it has the clipboard's text, of that many code units.
constexpr std::size_t Pasted(std::size_t clipboardText) {
    return clipboardText;
}

}  // namespace CommandWork
