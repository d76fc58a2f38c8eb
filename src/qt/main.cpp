// SPDX-License-Identifier: MIT
#include <QApplication>
#include <cstdio>
#include <optional>

#include "CommandLine.h"
#include "Form1.h"
#include "OstraneFacts.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtShell.h"
#include "Startup.h"

int main(int argc, char* argv[]) {
    // The command line is answered before anything needs a display.
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::kHelp:
            std::fputs(HelpText(argv[0]).c_str(), stdout);
            return 0;
        case CommandLine::Action::kVersion:
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        case CommandLine::Action::kError:
            std::fprintf(stderr, "%s: %s (see %s --help)\n", argv[0], line.error.c_str(), argv[0]);
            return kExitBadCommandLine;
        case CommandLine::Action::kRun:
            break;
    }

    Startup::AvoidBusAutolaunch();
    std::optional<Startup::PlatformGuard> guard(std::in_place, line, argv[0]);
    QApplication app(argc, argv);
    guard.reset();
    QApplication::setApplicationName(OstraneFacts::kProductName);
    QApplication::setApplicationVersion(OstraneFacts::kVersion);
    QApplication::setDesktopFileName(OstraneFacts::kAppId);
    InstallBrowserOpener();

    QtFormWindow window;
    QtFileOutput files;
    Form1 form(window, files);
    window.ConnectTo(form);
    form.Form_Load();
    Startup::CloseWhenDestroyedByOthers(window);
    return QApplication::exec();
}
