#include "NativePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "Utf16.h"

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

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when there is none.
std::size_t SequenceAt(std::string_view text, std::size_t at, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, c = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(k) & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || Utf16::IsSurrogate(c)) return 0;
    return length;
}

}  // namespace

std::u16string DisplayForm(std::string_view native) {
    std::u16string shown;
    shown.reserve(native.size());
    for (std::size_t at = 0; at < native.size();) {
        char32_t c = 0;
        const std::size_t length = SequenceAt(native, at, c);
        if (length == 0) {
            shown += u'\uFFFD';
            ++at;
        } else {
            shown += Utf16::FromCodePoint(c);
            at += length;
        }
    }
    return shown;
}

std::optional<std::string> Utf8Of(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t c = text[at];
        if (Utf16::IsSurrogate(c)) {
            if (!Utf16::IsHighSurrogate(text[at]) || at + 1 == text.size() ||
                !Utf16::IsLowSurrogate(text[at + 1])) {
                return std::nullopt;
            }
            c = Utf16::CombineSurrogates(text[at], text[at + 1]);
            ++at;
        }
        const auto put = [&](char32_t bits) { bytes += static_cast<char>(bits); };
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

}  // namespace NativePath
