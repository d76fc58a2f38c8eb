#include "QtFileOutput.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>
#include <filesystem>

#include "QtText.h"

std::u16string QtFileOutput::PathFor(const std::u16string& fileName) {
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder = home && *home ? home : ".";
    return (folder / fileName).u16string();
}

std::optional<std::u16string> QtFileOutput::WriteAll(const std::u16string& path,
                                                     const std::string& bytes) {
    const QString name = QStringOf(path);
    if (QFileInfo(name).isDir()) return u"it is a folder";
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return U16StringOf(file.errorString());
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
        return U16StringOf(reason);
    }
    if (!file.commit()) return U16StringOf(file.errorString());
    return std::nullopt;
}
