#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "Form1.h"
#include "OstraneFacts.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtShell.h"

namespace {

// Qt aborts with a long message when there is no display; one clear line serves better.
bool HasDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "ostrane: no display to open the window on (DISPLAY is not set); "
                     "under Xvfb run: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(OstraneFacts::kProductName);
    QApplication::setApplicationVersion(OstraneFacts::kVersion);
    QApplication::setDesktopFileName(OstraneFacts::kAppId);
    InstallBrowserOpener();

    QtFormWindow window;
    QtFileOutput files;
    Form1 form(window, files);
    window.ConnectTo(form);
    form.Form_Load();
    return QApplication::exec();
}
