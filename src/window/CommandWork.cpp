// SPDX-License-Identifier: MIT
#include "CommandWork.h"

#include <cstddef>
#include <limits>

#include "Form1.h"

namespace CommandWork {

std::size_t Before(void (Form1::*handler)(), const Form1& form, std::size_t boxSize) {
    if (handler == &Form1::Command6_Click || handler == &Form1::Command1_Click ||
        handler == &Form1::chkUtf8_Click) {
        return boxSize;
    }
    if (handler == &Form1::Command4_Click) {
        constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
        return boxSize > kMost / 4 ? kMost : 4 * boxSize;
    }
    if (handler == &Form1::Command3_Click) return form.LatestResult().size();
    return 0;
}

}  // namespace CommandWork
