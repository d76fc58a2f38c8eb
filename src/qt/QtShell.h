// SPDX-License-Identifier: MIT
#pragma once

// Lets the Website button open addresses in the desktop's default browser, with no shell
// command line in between.
void InstallBrowserOpener();
