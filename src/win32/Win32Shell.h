// SPDX-License-Identifier: MIT
// Opens the home page through the Windows shell.
#pragma once

// Registers ShellExecuteW as mShellExecute's opener.
void InstallShellOpener();
