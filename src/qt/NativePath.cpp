// SPDX-License-Identifier: MIT
#include "NativePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <variant>
#include <vector>

#include "Utf8Text.h"

namespace NativePath {

std::optional<std::string> HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found && found->pw_dir && *found->pw_dir) return std::string(found->pw_dir);
    return std::nullopt;
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::u16string DisplayForm(std::string_view native) {
    return std::move(Utf8Text::Read(native, Utf8Text::Mark::Kept).text);
}

std::optional<std::string> Utf8Of(std::u16string_view text) {
    std::variant<std::string, std::size_t> bytes = Utf8Text::Write(text);
    if (auto* written = std::get_if<std::string>(&bytes)) return std::move(*written);
    return std::nullopt;
}

}  // namespace NativePath
