// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's icon, at the sizes desktops ask for; the same picture as the installed one.
QIcon AppIcon();
