// SPDX-License-Identifier: MIT
#include "QtShell.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdint>
#include <string>

#include "QtText.h"

bool QtShell::Open(std::uintptr_t, const std::u16string& operation, const std::u16string& file) {
    if (operation != u"open") return false;
    const QUrl url(QStringOf(file), QUrl::StrictMode);
    // Only web addresses: anything else could make the desktop run a local file.
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return false;
    return QDesktopServices::openUrl(url);
}
