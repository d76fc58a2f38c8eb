#include "AppIcon.h"

#include <QString>

QIcon AppIcon() {
    // The PNGs that the desktop installs, compiled in, so that the window shows the same picture
    // as the launcher and needs no installed files.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QString(":/icons/org.ostrane.Ostrane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
