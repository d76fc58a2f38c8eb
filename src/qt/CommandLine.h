// SPDX-License-Identifier: MIT
// The command line: --help and --version answer without a window; Qt's own options (-platform,
// -display, -style, ...) pass through to Qt; one mail file may follow, to open and decode;
// anything else is a mistake worth saying so.
#pragma once

#include <string>
#include <string_view>

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kError };
    Action action = Action::kRun;
    std::string error;     // kError: what is wrong, for one line on stderr
    std::string platform;  // the value of Qt's -platform, if given
    std::string display;   // the value of Qt's -display, if given
    std::string mailFile;  // a saved message to open and decode, if given
};

// The exit statuses the program documents.
inline constexpr int kExitWindowCannotOpen = 1;
inline constexpr int kExitBadCommandLine = 2;

CommandLine ParseCommandLine(int argc, const char* const* argv);

// What --help prints; program is the name the program was started by.
std::string HelpText(std::string_view program);
// What --version prints: the product's name and version.
std::string VersionText();
