// SPDX-License-Identifier: MIT
// Start-up on Linux desktops as they come: without a display, without a session bus, and with
// other X clients that may destroy the window.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "CommandLine.h"

namespace Startup {

// Keeps Qt's D-Bus library from starting a session bus of its own (dbus-launch and a
// dbus-daemon that outlive the program) when the environment names none.
void AvoidBusAutolaunch();

// While alive, a failure of Qt to open its platform (no display, no compositor) ends the
// program with one line on stderr saying why, and exit status 1, instead of Qt's abort. Qt's
// other messages meanwhile are held back and passed on once the platform is up.
class PlatformGuard {
  public:
    PlatformGuard(const CommandLine& line, const char* program);
    ~PlatformGuard();
    PlatformGuard(const PlatformGuard&) = delete;
    PlatformGuard& operator=(const PlatformGuard&) = delete;
};

// Why the window cannot open on the platform the command line and environment choose, from
// the program's own look at it; qtSaid is Qt's account, for when this finds nothing wrong.
std::string WhyNoWindow(const CommandLine& line, const std::string& qtSaid);

// Closes the window, ending the program as a close by the user does, when another X client
// destroys its X window.
void CloseWhenDestroyedByOthers(QWidget& window);

}  // namespace Startup
