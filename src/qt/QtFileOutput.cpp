// SPDX-License-Identifier: MIT
#include "QtFileOutput.h"

#include "NativePath.h"
#include "PosixSave.h"

std::u16string QtFileOutput::PathFor(const std::u16string& fileName) {
    const std::optional<std::string> name = NativePath::Utf8Of(fileName);
    const std::optional<std::string> home = NativePath::HomeFolder();
    if (!name || !home) {
        natives_[fileName] = std::nullopt;
        return fileName;
    }
    std::string native = NativePath::Join(*home, *name);
    std::u16string shown = NativePath::DisplayForm(native);
    natives_[shown] = std::move(native);
    return shown;
}

std::u16string QtFileOutput::HomeFolder() {
    const std::optional<std::string> home = NativePath::HomeFolder();
    return home ? NativePath::DisplayForm(*home) : std::u16string();
}

std::u16string QtFileOutput::FolderOf(const std::u16string& path) {
    const std::optional<std::string> native = NativePath::Utf8Of(path);
    return native ? NativePath::DisplayForm(NativePath::FolderOf(*native)) : std::u16string();
}

std::optional<std::u16string> QtFileOutput::WriteAll(const std::u16string& path,
                                                     const std::string& bytes) {
    std::optional<std::string> native;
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
