// SPDX-License-Identifier: MIT
#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <cstddef>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "CommandWork.h"

namespace {

Qt::CursorShape Shape(bool cancellable) {
    return cancellable ? Qt::BusyCursor : Qt::WaitCursor;
}

// The cursor change must reach the X server now: the command holds the event loop, which would
// otherwise send it only when the command is over.
void Flush() {
#if QT_CONFIG(xcb)
    // (Other platforms may answer for X11 too, without a connection.)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == u"xcb" && x11 && x11->connection()) {
        xcb_flush(x11->connection());
    }
#endif
}

void SetBusy(bool cancellable) {
    QGuiApplication::setOverrideCursor(Shape(cancellable));
    Flush();
}

}  // namespace

BusyCursor* BusyCursor::running_ = nullptr;

BusyCursor::BusyCursor(std::size_t work) : outer_(running_) {
    running_ = this;
    ShowFor(work);
}

BusyCursor::~BusyCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
    running_ = outer_;
}

void BusyCursor::ShowNow() {
    if (!running_ || running_->shown_) return;
    running_->shown_ = true;
    SetBusy(running_->cancellable_);
}

void BusyCursor::ShowFor(std::size_t work) {
    if (CommandWork::IsLarge(work)) ShowNow();
}

BusyCursor::Cancellable::Cancellable() {
    if (!running_ || running_->cancellable_) return;
    command_ = running_;
    command_->cancellable_ = true;
    if (command_->shown_) {
        QGuiApplication::changeOverrideCursor(Shape(true));
        Flush();
    }
}

BusyCursor::Cancellable::~Cancellable() {
    if (!command_) return;
    command_->cancellable_ = false;
    if (command_->shown_) {
        QGuiApplication::changeOverrideCursor(Shape(false));
        Flush();
    }
}

BusyCursor::Pause::Pause() {
    if (running_ && running_->shown_) {
        paused_ = true;
        QGuiApplication::restoreOverrideCursor();
    }
}

BusyCursor::Pause::~Pause() {
    if (paused_) SetBusy(running_->cancellable_);
}
