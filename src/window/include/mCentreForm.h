// SPDX-License-Identifier: MIT
// Places a window in the middle of the screen.
#pragma once

#include <cstdint>
#include <optional>

#include "FormWindow.h"

namespace mCentreForm {

// value rounded to the nearest whole number, halves to even, if that fits a signed 16-bit
// integer; nothing otherwise (also for NaN).
std::optional<std::int16_t> ToInt16(double value);

// Moves a normal (not minimised or maximised) window so that it is centred on the screen,
// when both offsets come out greater than 0; an offset that does not fit counts as 0.
void CentreForm(FormWindow& window);

}  // namespace mCentreForm
