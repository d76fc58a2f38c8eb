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
    // An empty $HOME counts as unset and falls through to the password database.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // sysconf gives -1 when the system sets no limit; 16384 bytes are tried then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer was too small: it doubles and the lookup runs again. Any other
    // error, or no entry for this user, leaves found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found && found->pw_dir && *found->pw_dir) return std::string(found->pw_dir);
    return std::nullopt;
}

// For example, ("/home/u", "a") and ("/home/u/", "a") both give "/home/u/a". An empty folder gives
// "/a", under the root.
std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// For example, "a/b/c" gives "a/b", "name" gives ".", and "/etc" gives "/". A trailing slash
// counts as the last one, so "a/b/" gives "a/b".
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::u16string DisplayForm(std::string_view native) {
    return std::move(Utf8Text::Read(native, Utf8Text::Mark::Kept).text);
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is none.
std::size_t WellFormedAt(std::string_view bytes) {
    // bytes must not be empty: byte 0 is read unchecked.
    const auto at = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // C0 and C1 are left out because they would only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte below A0 would be an overlong form.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs 90 or above to rule out overlong forms. F4 stops at 8F so the code point stays
        // at or below U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes 80 to BF, and F5 and above, cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the path is ill-formed too.
    if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (at(k) < 0x80 || at(k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

// Every ill-formed byte is 80 or above, since ASCII is always well-formed, so each escape lands in
// U+DC80 to U+DCFF. For example, "a" FF "b" gives a, U+DCFF, b. E2 82 followed by "x" gives
// U+DCE2, U+DC82, x.
std::u16string PathText(std::string_view native) {
    std::u16string text;
    text.reserve(native.size());
    while (!native.empty()) {
        const std::size_t length = WellFormedAt(native);
        if (length == 0) {
            text.push_back(static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(native[0])));
            native.remove_prefix(1);
            continue;
        }
        // Each well-formed sequence is read on its own, so an escape never merges with its
        // neighbours.
        text += Utf8Text::Read(native.substr(0, length), Utf8Text::Mark::Kept).text;
        native.remove_prefix(length);
    }
    return text;
}

std::string NativeOf(std::u16string_view path) {
    std::string native;
    native.reserve(path.size());
    std::size_t from = 0;
    // The characters between escaped bytes have UTF-8: PathText made them from it.
    const auto flush = [&](std::size_t to) {
        const std::variant<std::string, std::size_t> bytes =
            Utf8Text::Write(path.substr(from, to - from));
        if (const auto* written = std::get_if<std::string>(&bytes)) native += *written;
    };
    for (std::size_t k = 0; k < path.size(); ++k) {
        const char16_t c = path[k];
        const bool paired = c >= 0xD800 && c <= 0xDBFF && k + 1 < path.size() &&
                            path[k + 1] >= 0xDC00 && path[k + 1] <= 0xDFFF;
        if (paired) {
            // Skipping the low half keeps a real pair from being read as an escape. D800 DC80 is
            // U+10080, and without the skip DC80 would turn into byte 80.
            ++k;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // The run before the escape is written first, so the bytes keep their order.
            flush(k);
            native.push_back(static_cast<char>(c & 0xFF));
            from = k + 1;
        }
    }
    flush(path.size());
    return native;
}

std::optional<std::string> Utf8Of(std::u16string_view text) {
    std::variant<std::string, std::size_t> bytes = Utf8Text::Write(text);
    if (auto* written = std::get_if<std::string>(&bytes)) return std::move(*written);
    return std::nullopt;
}

}  // namespace NativePath
