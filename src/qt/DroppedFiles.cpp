// SPDX-License-Identifier: MIT
#include "DroppedFiles.h"

#include <QByteArray>

namespace DroppedFiles {

Drop Examine(const QList<QUrl>& urls) {
    Drop drop;
    drop.count = static_cast<std::size_t>(urls.size());
    if (urls.size() != 1) return drop;
    const QUrl& url = urls.constFirst();
    // A file: URL that names another host (file://server/...) is no file of this computer.
    const bool local = url.scheme() == QLatin1String("file") &&
                       (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
    if (!local) {
        drop.kind = Drop::Kind::kRemote;
        drop.address = url.toDisplayString(QUrl::RemovePassword | QUrl::PreferLocalFile);
        return drop;
    }
    // The escapes as sent, undone byte by byte: QUrl's own reading takes them for UTF-8 and
    // would turn any other byte into U+FFFD, naming a file that does not exist.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    drop.kind = Drop::Kind::kLocalFile;
    drop.path.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return drop;
}

}  // namespace DroppedFiles
