// SPDX-License-Identifier: MIT
#include "AppIcon.h"

#include <QDir>

#include "OstraneFacts.h"

QIcon AppIcon() {
    // The PNGs that the desktop installs, compiled in, so that the window shows the same picture
    // as the launcher and needs no installed files. Each is drawn for its size, which beats
    // scaling one picture; QIcon reads the sizes from the files.
    QIcon icon;
    const QDir icons(":/icons", QString(OstraneFacts::kAppId) + "-*.png");
    for (const QString& name : icons.entryList()) icon.addFile(icons.filePath(name));
    return icon;
}
