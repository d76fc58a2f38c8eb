#include "QtShell.h"

#include <QDesktopServices>
#include <QUrl>

#include "mShellExecute.h"

void InstallBrowserOpener() {
#ifndef _WIN32
    mShellExecute::SetOpener([](std::uintptr_t, const std::string& operation,
                                const std::string& file) {
        if (operation != "open") return 0;
        const QUrl url(QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size())),
                       QUrl::StrictMode);
        // Only web addresses: anything else could make the desktop run a local file.
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return 0;
        return QDesktopServices::openUrl(url) ? 33 : 0;
    });
#endif
}
