// SPDX-License-Identifier: MIT
// The one QApplication of a Qt test program, made on first use and kept to the end.
#pragma once

#include <QApplication>
#include <cstdlib>

inline void EnsureQApplication() {
    static int argc = 1;
    static char name[] = "ostrane-test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    // No test needs a session bus. Without one, the accessibility bridge would have libdbus
    // autolaunch a daemon for each test process, and the daemon or the bus thread left behind
    // at exit can keep the test from ending (seen as a time-out after the test had passed).
    // Children the tests start (drag sources) inherit the setting.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    new QApplication(argc, argv);
}
