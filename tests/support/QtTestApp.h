// SPDX-License-Identifier: MIT
// The one QApplication of a Qt test program, made on first use and kept to the end.
#pragma once

#include <QApplication>

inline void EnsureQApplication() {
    static int argc = 1;
    static char name[] = "ostrane-test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}
