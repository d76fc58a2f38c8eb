// SPDX-License-Identifier: MIT
#include "CommandWork.h"

#include <cstddef>
#include <limits>

#include "Form1.h"

namespace CommandWork {

std::size_t Before(Work work, const Form1& form, std::size_t boxSize) {
    switch (work) {
        case Work::kBoxText:
            return boxSize;
        case Work::kEncoding: {
            constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
            // Four times the box size, saturating at the largest size_t rather than wrapping: a
            // box of 10 gives 40, and any size above max/4 gives max.
            return boxSize > kMost / 4 ? kMost : 4 * boxSize;
        }
        case Work::kResult:
            return form.LatestBytes().size();
        case Work::kNone:
            break;
    }
    // kNone, and any value no case names, gives 0.
    return 0;
}

}  // namespace CommandWork
