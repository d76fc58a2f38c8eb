// SPDX-License-Identifier: MIT
// The text box's menu entries and the window's shortcuts as data (CommandTable.def holds the
// rows): what each front end adds to the menu and which keys run what.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "CommandWork.h"
#include "Form1.h"

namespace CommandTable {

struct Command {
    std::string_view name;  // the entry's name in code, tests and the object tree
    std::u16string_view caption;
    bool shift;  // the shortcut is Ctrl+Shift+key, else Ctrl+key
    char key;    // an upper-case letter
    void (Form1::*handler)();
    bool greyedWithSave;
    CommandWork::Work work;
};

// Every command, in menu order.
inline constexpr Command kCommands[] = {
#define OSTRANE_COMMAND(name, caption, shift, key, handler, greyed, work) \
    {#name, caption, shift, key, handler, greyed, CommandWork::Work::work},
#include "CommandTable.def"
#undef OSTRANE_COMMAND
};
inline constexpr std::size_t kCount = std::size(kCommands);

// The shortcut as a menu shows it: "Ctrl+Shift+S".
inline std::u16string ShortcutText(const Command& command) {
    std::u16string text = command.shift ? u"Ctrl+Shift+" : u"Ctrl+";
    text.push_back(static_cast<char16_t>(command.key));
    return text;
}

}  // namespace CommandTable
