#include "QtFileOutput.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

std::u16string FromQString(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

}  // namespace

std::optional<std::u16string> QtFileOutput::WriteAll(const std::u16string& path,
                                                     const std::string& bytes) {
    const QString name(reinterpret_cast<const QChar*>(path.data()),
                       static_cast<qsizetype>(path.size()));
    if (QFileInfo(name).isDir()) return u"it is a folder";
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return FromQString(file.errorString());
    // A full disk first shows as a short write, which carries no reason; writing on brings the
    // failure with its reason. commit() would flush too, but loses the reason when that fails.
    const auto size = static_cast<qint64>(bytes.size());
    qint64 written = 0;
    while (written < size) {
        const qint64 n = file.write(bytes.data() + written, size - written);
        if (n <= 0) break;
        written += n;
    }
    if (written != size || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return FromQString(reason);
    }
    if (!file.commit()) return FromQString(file.errorString());
    return std::nullopt;
}
