// SPDX-License-Identifier: MIT
// What a box that keeps its text as UTF-16 only does with a text in one byte a character.
#include "FormWindow.h"

#include <utility>

#include "Windows1252.h"

void FormWindow::TakeNarrowText(std::string&& text) {
    std::u16string wide = Windows1252::FromBytes(text);
    text = std::string();
    TakeText(std::move(wide));
}

void FormWindow::TakeNarrowLines(std::string&& lines, std::size_t lineLength) {
    // Base64 characters are ASCII, the same in either form; only the breaks become CR LF.
    std::u16string wide;
    wide.reserve(lines.size() + lines.size() / (lineLength + 1) + 1);
    for (const char c : lines) {
        if (c == '\n') wide.push_back(u'\r');
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    lines = std::string();
    TakeLines(std::move(wide), lineLength);
}
