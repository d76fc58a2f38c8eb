// SPDX-License-Identifier: MIT
#include "mCentreForm.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace mCentreForm {

std::optional<std::int16_t> ToInt16(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // rint rounds in the current mode, which is to nearest with halves to even unless changed.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::rint(value);
    std::fesetround(saved);
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

void CentreForm(FormWindow& window) {
    if (window.State() != WindowState::Normal) return;
    const std::int16_t top =
        ToInt16((window.ScreenHeight() - window.Height()) / 2).value_or(std::int16_t{0});
    const std::int16_t left =
        ToInt16((window.ScreenWidth() - window.Width()) / 2).value_or(std::int16_t{0});
    // A window larger than the screen would get a negative offset and lose its title bar.
    if (left > 0 && top > 0) window.Move(left, top);
}

}  // namespace mCentreForm
