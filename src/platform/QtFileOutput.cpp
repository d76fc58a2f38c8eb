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
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return FromQString(reason);
    }
    if (!file.commit()) return FromQString(file.errorString());
    return std::nullopt;
}
