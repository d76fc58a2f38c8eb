// SPDX-License-Identifier: MIT
// What a box that keeps its text as UTF-16 only does with a text in one byte a character.
#include "FormWindow.h"

#include <algorithm>
#include <utility>

#include "Windows1252.h"

void FormWindow::TakeNarrowText(std::string&& text) {
    std::u16string wide = Windows1252::FromBytes(text);
    text = std::string();
    TakeText(std::move(wide));
}

void FormWindow::TakeNarrowLines(std::string&& lines, std::size_t lineLength) {
    // Base64 characters are ASCII, the same in either form; only the breaks become CR LF. The
    // breaks are counted first, so that the copy is one plain loop with no growing.
    const auto breaks = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
    std::u16string wide(lines.size() + breaks, u'\0');
    char16_t* out = wide.data();
    for (const char c : lines) {
        if (c == '\n') *out++ = u'\r';
        *out++ = static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    wide.resize(static_cast<std::size_t>(out - wide.data()));
    lines = std::string();
    TakeLines(std::move(wide), lineLength);
}
