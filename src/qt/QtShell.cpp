// SPDX-License-Identifier: MIT
#include "QtShell.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdint>

#include "QtText.h"
#include "mShellExecute.h"

void InstallBrowserOpener() {
    mShellExecute::SetOpener(
        [](std::uintptr_t, const std::u16string& operation, const std::u16string& file) {
            if (operation != u"open") return 0;
            const QUrl url(QStringOf(file), QUrl::StrictMode);
            // Only web addresses: anything else could make the desktop run a local file.
            if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return 0;
            return QDesktopServices::openUrl(url) ? 33 : 0;
        });
}
