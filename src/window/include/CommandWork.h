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

// What a command handles, as far as is known before it runs: the work column of the control
// and command tables.
enum class Work {
    kNone,      // nothing of any size: Clear, Save As, Website, Exit; or known only once it runs
                // (Paste learns its size from the clipboard, a file command from the file)
    kBoxText,   // the box's text: Copy, Decode, a toggle of the UTF-8 box
    kEncoding,  // the box's text, encoded: four times that
    kResult,    // the latest result: Save
};

// The work of a command of that kind with boxSize code units in the text box.
std::size_t Before(Work work, const Form1& form, std::size_t boxSize);

// Encoding a file of that many bytes, which is Encode's work on as many characters.
constexpr std::size_t FileEncoding(std::size_t bytes) {
    return bytes > kLarge ? kLarge : 4 * bytes;
}

// Paste's work once it has the clipboard's text, of that many code units; opening a mail file
// of that many bytes is the same.
constexpr std::size_t Pasted(std::size_t clipboardText) {
    return clipboardText;
}

}  // namespace CommandWork
