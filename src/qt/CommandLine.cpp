// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <array>
#include <cstddef>

#include "OstraneFacts.h"

namespace {

// Qt's own options, which QApplication takes off the command line. Those that take a value
// take it as the next argument (-style and -stylesheet also after "=").
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title"};
// Qt's options that take no value; like the options with a value, they are accepted and then
// ignored here.
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

// Linear search that returns true at the first entry equal to name, false when the list has none.
template <typename List>
bool Contains(const List& list, std::string_view name) {
    for (std::string_view entry : list)
        if (entry == name) return true;
    return false;
}

}  // namespace

// Arguments are read in order from argv[1]. The first problem returns at once with kError, so a
// bad option after --help still fails.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Sets the error state and returns a copy of line, so each failure site can return the
    // lambda's result directly.
    auto fail = [&](std::string error) {
        line.action = CommandLine::Action::kError;
        line.error = std::move(error);
        return line;
    };
    bool optionsEnded = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        // After "--", and for a lone "-" or an empty argument, the argument is a file name. Only
        // the first non-empty one is kept: "a.eml b.eml" fails at b.eml, and an empty argument
        // fails as well.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (line.mailFile.empty() && !argument.empty()) {
                line.mailFile = argument;
                continue;
            }
            return fail("unexpected argument '" + std::string(argument) +
                        "': the program opens one mail file at a time");
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help" || argument == "-?" ||
            argument == "--help-all") {
            // Only the first of help and version counts: "-v -h" prints the version.
            if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kHelp;
            continue;
        }
        if (argument == "-v" || argument == "--version") {
            if (line.action == CommandLine::Action::kRun) {
                line.action = CommandLine::Action::kVersion;
            }
            continue;
        }
        // One or two leading dashes are removed, so "-platform" and "--platform" are the same
        // option.
        std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
        std::string_view value;
        const std::size_t equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        if (hasValue) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // Only style and stylesheet may take "=value". For example, "-platform=xcb" is rejected as
        // unknown.
        if (hasValue && name != "style" && name != "stylesheet") {
            return fail("unknown option '" + std::string(argument) + "'");
        }
        if (Contains(kQtOptionsWithValue, name)) {
            if (!hasValue) {
                if (k + 1 == argc) {
                    return fail("option '" + std::string(argument) + "' needs a value");
                }
                // The next argument is taken as the value even if it starts with '-'.
                value = argv[++k];
            }
            // Only platform and display are recorded; the other Qt options are checked for a value
            // and then skipped.
            if (name == "platform") line.platform = value;
            if (name == "display") line.display = value;
            continue;
        }
        if (!hasValue && Contains(kQtFlags, name)) continue;
        return fail("unknown option '" + std::string(argument) + "'");
    }
    return line;
}

std::string HelpText(std::string_view program) {
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole name is kept.
    // For example, "/usr/bin/b64" gives "b64".
    const std::string name(program.substr(program.rfind('/') + 1));
    return "Usage: " + name +
           " [options] [mail-file]\n"
           "Converts text to Base64 and back, in one window. Given a mail file (a saved message,\n"
           ".eml, or an mbox holding one message), opens it and decodes it.\n"
           "\n"
           "Options:\n"
           "  -h, --help     Displays help on commandline options.\n"
           "  -v, --version  Displays version information.\n"
           "\n"
           "Qt's own options, such as -platform and -display, are accepted too.\n"
           "Exit status: 0 normally, 1 when the window cannot open, 2 for a bad command line.\n";
}

std::string VersionText() {
    // The product name, a space, the version, then a newline.
    return std::string(OstraneFacts::kProductName) + " " + OstraneFacts::kVersion + "\n";
}
