// SPDX-License-Identifier: MIT
#include "QtFileOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NativePath.h"
#include "PosixSave.h"

// Joins the name to the home folder; the shown form may differ from the native bytes when the
// folder's name is not UTF-8, so natives_ keeps the exact native path under the shown text for
// WriteAll.
std::u16string QtFileOutput::PathFor(const std::u16string& fileName) {
    const std::optional<std::string> name = NativePath::Utf8Of(fileName);
    const std::optional<std::string> home = NativePath::HomeFolder();
    if (!name || !home) {
        // Recorded as nothing, so WriteAll on this name refuses instead of writing relative to the
        // current folder.
        natives_[fileName] = std::nullopt;
        return fileName;
    }
    std::string native = NativePath::Join(*home, *name);
    std::u16string shown = NativePath::DisplayForm(native);
    natives_[shown] = std::move(native);
    return shown;
}

QtFileOutput::~QtFileOutput() {
    if (homeHandle_ >= 0) close(homeHandle_);
}

std::u16string QtFileOutput::HomeFolder() {
    const std::optional<std::string> home = NativePath::HomeFolder();
    if (!home) return {};
    std::u16string shown = NativePath::DisplayForm(*home);
    // The shown text converts back to the same bytes, so it names the folder exactly and needs no
    // handle.
    if (NativePath::Utf8Of(shown) == *home) return shown;
    // Opened once and kept until the destructor, so the alias keeps leading to this folder.
    if (homeHandle_ < 0) homeHandle_ = open(home->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (homeHandle_ < 0) return shown;
    const std::string alias = "/proc/self/fd/" + std::to_string(homeHandle_);
    // Only where the system has the folders that lead to open files.
    struct stat viaAlias {
    }, direct{};
    // The alias is used only if it and the home path are the same inode on the same device.
    if (stat(alias.c_str(), &viaAlias) != 0 || stat(home->c_str(), &direct) != 0 ||
        viaAlias.st_ino != direct.st_ino || viaAlias.st_dev != direct.st_dev) {
        return shown;
    }
    return NativePath::DisplayForm(alias);
}

std::u16string QtFileOutput::FolderOf(const std::u16string& path) {
    const std::optional<std::string> native = NativePath::Utf8Of(path);
    return native ? NativePath::DisplayForm(NativePath::FolderOf(*native)) : std::u16string();
}

std::optional<std::u16string> QtFileOutput::WriteAll(const std::u16string& path,
                                                     const std::string& bytes) {
    std::optional<std::string> native;
    // A path from PathFor uses the native bytes recorded then; any other path is taken as UTF-8.
    if (const auto known = natives_.find(path); known != natives_.end()) {
        if (!known->second) {
            return u"there is no home folder to save in (HOME is not set and the user has none "
                   u"in the password database)";
        }
        native = known->second;
    } else {
        native = NativePath::Utf8Of(path);
        if (!native) return u"the file name holds a character that cannot be written";
    }
    const std::optional<std::string> failure = PosixSave::Replace(*native, bytes);
    if (failure) return NativePath::DisplayForm(*failure);
    return std::nullopt;
}
