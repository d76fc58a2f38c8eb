// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "CommandLine.h"
#include "Form1.h"
#include "IconvConverter.h"
#include "NativePath.h"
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
    // Nothing is kept from one run to the next. Qt's file dialogs would keep their history and
    // last folder in a settings file of the user's (QtProject.conf); with the per-user settings
    // pointed where no file can be made, they keep nothing (Save As's folder is remembered
    // within the run by the window, not by Qt).
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/ostrane"));
    }
    std::optional<Startup::PlatformGuard> guard(std::in_place, line, argv[0]);
    QApplication app(argc, argv);
    guard.reset();
    QApplication::setApplicationName(OstraneFacts::kProductName);
    QApplication::setApplicationVersion(OstraneFacts::kVersion);
    QApplication::setDesktopFileName(OstraneFacts::kAppId);

    QtFormWindow window;
    QtFileOutput files;
    QtShell shell;
    IconvConverter converter;
    Form1 form(window, files, window, shell, converter);
    window.ConnectTo(form);
    form.Form_Load();
    Startup::CloseWhenDestroyedByOthers(window);
    // A mail file named on the command line opens once the window is up.
    if (!line.mailFile.empty()) {
        const std::u16string mail = NativePath::PathText(line.mailFile);
        QTimer::singleShot(0, &window, [&window, &form, mail] {
            window.RunCommand([&form, &mail] { form.OpenMail(mail); });
        });
    }
    return QApplication::exec();
}
