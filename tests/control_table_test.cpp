// SPDX-License-Identifier: MIT
// The control table both front ends build the window from: a layout people can use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

#include "ControlTable.h"
#include "TestText.h"

namespace {

using ControlTable::kControls;
using ControlTable::Kind;

TEST(ControlTable, TheButtonColumnReadsFromPasteToExitWithTheCheckBoxesBelow) {
    std::vector<const ControlTable::Control*> column;
    for (const auto& c : kControls) {
        if (c.kind != Kind::TextBox) column.push_back(&c);
    }
    std::sort(column.begin(), column.end(), [](auto* a, auto* b) { return a->top < b->top; });
    std::vector<std::string> captions;
    for (auto* c : column) captions.push_back(U8(std::u16string(c->caption)));
    EXPECT_EQ(captions, (std::vector<std::string>{"&Paste", "&Encode", "&Decode", "&Clear", "&Copy",
                                                  "&Save", "&Website", "E&xit", "Wrap", "&UTF-8"}));
    // The text box fills the rest of the window, right of the column.
    const auto& box = kControls[ControlTable::kText];
    for (auto* c : column) EXPECT_LT(c->left + c->width, box.left) << c->name;
}

TEST(ControlTable, ControlsFitTheClientAreaWithoutOverlapping) {
    for (const auto& a : kControls) {
        EXPECT_GE(a.left, 0) << a.name;
        EXPECT_GE(a.top, 0) << a.name;
        EXPECT_LE(a.left + a.width, ControlTable::kClientWidth) << a.name;
        EXPECT_LE(a.top + a.height, ControlTable::kClientHeight) << a.name;
        for (const auto& b : kControls) {
            if (&a == &b) continue;
            const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                               a.top + a.height <= b.top || b.top + b.height <= a.top;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
    }
}

TEST(ControlTable, EveryButtonRunsItsOwnCommandAndHasANameForScreenReaders) {
    std::vector<void (Form1::*)()> handlers;
    std::map<char16_t, int> accessKeys;
    for (const auto& c : kControls) {
        EXPECT_FALSE(c.accessibleName.empty()) << c.name;
        // Every button runs a command; a check box may (UTF-8 shows a result again).
        if (c.kind == Kind::Button) {
            EXPECT_NE(c.click, nullptr) << c.name;
        } else if (c.kind == Kind::TextBox) {
            EXPECT_EQ(c.click, nullptr) << c.name;
        }
        if (c.click) {
            EXPECT_EQ(std::count(handlers.begin(), handlers.end(), c.click), 0) << c.name;
            handlers.push_back(c.click);
        }
        const std::size_t amp = c.caption.find(u'&');
        if (amp != std::u16string_view::npos && amp + 1 < c.caption.size()) {
            ++accessKeys[static_cast<char16_t>(c.caption[amp + 1] | 0x20)];  // ASCII letters
        }
    }
    // Only Copy and Clear share their key (Alt+C moves between them).
    for (const auto& [key, count] : accessKeys) {
        EXPECT_EQ(count, key == u'c' ? 2 : 1) << static_cast<char>(key);
    }
}

}  // namespace
