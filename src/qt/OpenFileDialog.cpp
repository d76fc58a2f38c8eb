// SPDX-License-Identifier: MIT
#include "OpenFileDialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "NativePath.h"
#include "QtText.h"

namespace {

// Ill-formed bytes all show as U+FFFD, so two different names can show the same text.
QString Shown(std::string_view native) {
    return QStringOf(NativePath::DisplayForm(native));
}

// stat follows links, so a link to a folder counts as a folder. A path that does not exist is not
// a folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The widgets are built before showFolder runs, because showFolder writes into where_, list_ and
// name_.
OpenFileDialog::OpenFileDialog(QWidget* parent, const QString& title, std::string folder)
    : QDialog(parent) {
    setWindowTitle(title);
    where_ = new QLineEdit(this);
    where_->setObjectName("folder");
    where_->setReadOnly(true);
    where_->setAccessibleName(tr("Folder"));
    auto* up = new QToolButton(this);
    up->setObjectName("up");
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(tr("Up one folder"));
    up->setAccessibleName(tr("Up one folder"));
    list_ = new QListWidget(this);
    list_->setObjectName("files");
    list_->setAccessibleName(tr("Files"));
    name_ = new QLineEdit(this);
    name_->setObjectName("fileName");
    auto* nameLabel = new QLabel(tr("File &name:"), this);
    nameLabel->setBuddy(name_);
    auto* whereLabel = new QLabel(tr("Look in:"), this);
    whereLabel->setBuddy(where_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);

    auto* top = new QHBoxLayout;
    top->addWidget(whereLabel);
    top->addWidget(where_, 1);
    top->addWidget(up);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(nameLabel);
    bottom->addWidget(name_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
    resize(560, 380);

    connect(buttons, &QDialogButtonBox::accepted, this, &OpenFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(up, &QToolButton::clicked, this,
            [this] { showFolder(NativePath::Join(folder_, "..")); });
    // The name box shows the entry picked, so that Enter and Open take it.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // row is -1 while the list is cleared. The error row sits at entries_.size(), so this
        // guard skips both.
        if (row >= 0 && static_cast<std::size_t>(row) < entries_.size()) {
            name_->setText(entries_[static_cast<std::size_t>(row)].shown);
        }
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::size_t row = static_cast<std::size_t>(list_->row(item));
        if (row < entries_.size()) {
            openEntry(NativePath::Join(folder_, entries_[row].name), entries_[row].folder);
        }
    });
    // An empty folder opens the root.
    showFolder(folder.empty() ? std::string("/") : std::move(folder));
    // Focus starts in the name box, so a name can be typed at once.
    name_->setFocus();
}

void OpenFileDialog::showFolder(std::string folder) {
    // Shown by its own name: "..", links and the program's /proc/self/fd aliases resolved.
    if (char* real = realpath(folder.c_str(), nullptr)) {
        // When realpath fails, for example on a folder that does not exist, the path stays as
        // given. The open below then fails and its error is listed.
        folder = real;
        free(real);
    }
    // Hidden files stay hidden, as in other file dialogs; a name can still be typed.
    std::vector<Entry> entries;
    // O_DIRECTORY makes open fail on anything that is not a folder. errno is kept only from a
    // failed open.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    const int error = fd < 0 ? errno : 0;
    // fdopendir did not take the descriptor, so it is closed here.
    if (fd >= 0 && !dir) ::close(fd);
    if (dir) {
        while (const dirent* entry = readdir(dir)) {
            // This also drops "." and "..". The up button stands in for "..".
            if (entry->d_name[0] == '.') continue;
            struct stat info {};
            const bool isFolder =
                fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
            entries.push_back({entry->d_name, Shown(entry->d_name), isFolder});
        }
        closedir(dir);
    }
    // Folders come first, then names in locale order by their shown text. Names that show the same
    // text are ordered by their bytes, so the order is always the same.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const int order = QString::localeAwareCompare(a.shown, b.shown);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    // Assigned only once reading is done, so entries_ and the rows added below stay index for
    // index.
    folder_ = std::move(folder);
    entries_ = std::move(entries);
    where_->setText(Shown(folder_));
    list_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& e : entries_) {
        list_->addItem(new QListWidgetItem(e.folder ? folderIcon : fileIcon, e.shown));
    }
    // The error line is appended after all entries, at row entries_.size(). With no item flags it
    // cannot be picked.
    if (error != 0) {
        auto* item = new QListWidgetItem(
            tr("This folder cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        item->setFlags(Qt::NoItemFlags);
        list_->addItem(item);
    }
    name_->clear();
}

// A folder is entered and the dialog stays open. A file's path is stored before the dialog closes,
// so chosen() holds it once exec returns.
void OpenFileDialog::openEntry(const std::string& path, bool isFolder) {
    if (isFolder) {
        showFolder(path);
        return;
    }
    chosen_ = path;
    // The base accept, because the override would read the name box again.
    QDialog::accept();
}

void OpenFileDialog::accept() {
    const QString typed = name_->text();
    // Nothing typed: the dialog stays open.
    if (typed.isEmpty()) return;
    // A name as the list shows it stands for that entry's bytes, whatever they are.
    for (const Entry& e : entries_) {
        // With names that show the same text, the first in list order is taken.
        if (e.shown == typed) {
            openEntry(NativePath::Join(folder_, e.name), e.folder);
            return;
        }
    }
    // Anything else typed is a name or a path in UTF-8, from this folder unless it starts at /.
    const QByteArray utf8 = typed.toUtf8();
    const std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // bytes is not empty here, since typed is not. For example, in /home/u "notes.txt" gives
    // "/home/u/notes.txt", while "/tmp" is used as it stands.
    const std::string path = bytes[0] == '/' ? bytes : NativePath::Join(folder_, bytes);
    // A path that does not exist is not a folder, so it is taken as the file chosen.
    openEntry(path, IsFolder(path));
}
