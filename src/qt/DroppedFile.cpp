// SPDX-License-Identifier: MIT
#include "DroppedFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace DroppedFile {

std::variant<std::string, QString> Read(const QString& path) {
    // Only a regular file: a folder cannot be read, and a FIFO or a device could block forever.
    if (!QFileInfo(path).isFile())
        return QCoreApplication::translate("DroppedFile", "it is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace DroppedFile
