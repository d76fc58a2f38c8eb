// SPDX-License-Identifier: MIT
#include "Win32BusyCursor.h"

#include <cstddef>

#include "CommandWork.h"

namespace {

HCURSOR WaitCursor() {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
}

}  // namespace

// The innermost running command. Each constructor pushes itself here and each destructor puts back
// the outer one, so nested commands form a stack.
Win32BusyCursor* Win32BusyCursor::running_ = nullptr;

Win32BusyCursor::Win32BusyCursor(std::size_t work) : outer_(running_) {
    running_ = this;
    ShowFor(work);
}

Win32BusyCursor::~Win32BusyCursor() {
    if (shown_) SetCursor(before_);
    running_ = outer_;
}

// Only the innermost command is marked. A second call finds shown_ set and returns, so before_
// never holds the wait cursor itself.
void Win32BusyCursor::ShowNow() {
    if (!running_ || running_->shown_) return;
    running_->shown_ = true;
    running_->before_ = SetCursor(WaitCursor());
}

void Win32BusyCursor::ShowFor(std::size_t work) {
    if (CommandWork::IsLarge(work)) ShowNow();
}

// The destructor sets the busy cursor again only when this Pause put the old cursor back.
Win32BusyCursor::Pause::Pause() {
    if (running_ && running_->shown_) {
        paused_ = true;
        SetCursor(running_->before_);
    }
}

Win32BusyCursor::Pause::~Pause() {
    if (paused_) SetCursor(WaitCursor());
}
