// SPDX-License-Identifier: MIT
// The part chooser on Qt: a small modal dialog listing the parts of a pasted message that Decode
// can decode.
#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

#include "FormWindow.h"

namespace MailPartChooser {

// The dialog over parent, the part at selected chosen at first: Up and Down move, Enter (or a
// double click) takes the part chosen, Escape none. The index of the part taken, or nothing.
std::optional<std::size_t> Ask(QWidget* parent, const std::vector<MailPartEntry>& parts,
                               std::size_t selected);

}  // namespace MailPartChooser
