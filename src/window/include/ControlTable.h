// SPDX-License-Identifier: MIT
// The main window's controls as data (ControlTable.def holds the rows): what each front end
// creates, where, in which tab order, and what a click on it runs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "CommandWork.h"
#include "Form1.h"

namespace ControlTable {

enum class Kind { TextBox, Button, CheckBox };

struct Control {
    std::string_view name;  // the control's name in code, tests and the object tree
    Kind kind;
    std::u16string_view caption;   // "&" marks the access key
    int left, top, width, height;  // twips, in the client area
    std::u16string_view accessibleName;
    void (Form1::*click)();  // nullptr: a click runs no command
    CommandWork::Work work;  // what the command handles, for the busy cursor
};

#define OSTRANE_CLIENT(width, height) \
    inline constexpr int kClientWidth = width, kClientHeight = height;
#define OSTRANE_CONTROL(...)
#include "ControlTable.def"
#undef OSTRANE_CLIENT
#undef OSTRANE_CONTROL

// Every control, in tab order.
inline constexpr Control kControls[] = {
#define OSTRANE_CLIENT(width, height)
#define OSTRANE_CONTROL(name, kind, caption, left, top, width, height, accessible, click, work) \
    {#name, Kind::kind, caption,    left,  top,                                                 \
     width, height,     accessible, click, CommandWork::Work::work},
#include "ControlTable.def"
#undef OSTRANE_CLIENT
#undef OSTRANE_CONTROL
};
inline constexpr std::size_t kCount = std::size(kControls);

// The row of the control with that name; a name not in the table does not compile where a
// constant is needed.
consteval std::size_t IndexOf(std::string_view name) {
    for (std::size_t k = 0; k < kCount; ++k) {
        if (kControls[k].name == name) return k;
    }
    throw "no control of that name";
}

// Where a control goes in a client area of width x height twips, which is never smaller than
// the designed one: the text box takes whatever the window has beyond that, so that a larger
// window shows a larger box; the buttons and check boxes stay where they are.
struct Place {
    int left, top, width, height;
};
constexpr Place PlaceIn(const Control& c, int width, int height) {
    if (c.kind != Kind::TextBox) return {c.left, c.top, c.width, c.height};
    const int extraWidth = width > kClientWidth ? width - kClientWidth : 0;
    const int extraHeight = height > kClientHeight ? height - kClientHeight : 0;
    return {c.left, c.top, c.width + extraWidth, c.height + extraHeight};
}

// The rows the window layer names.
inline constexpr std::size_t kText = IndexOf("text1");
inline constexpr std::size_t kSave = IndexOf("Command3");
inline constexpr std::size_t kWrap = IndexOf("chkWrap");
inline constexpr std::size_t kUtf8 = IndexOf("chkUtf8");

}  // namespace ControlTable
