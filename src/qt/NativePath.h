// SPDX-License-Identifier: MIT
// File names on Linux are bytes. The program shows them as text and writes at the exact bytes,
// converting without any locale, so that a folder named in another encoding still works.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace NativePath {

// The user's home folder: $HOME when it is set and not empty, else the password database's
// entry for this user; nothing when neither has one.
std::optional<std::string> HomeFolder();

// folder + "/" + name, without doubling a slash at the end of folder.
std::string Join(std::string_view folder, std::string_view name);

// The part before the last slash ("." when there is none, "/" for the root).
std::string FolderOf(std::string_view path);

// The bytes read as UTF-8 as the program reads all UTF-8 (Utf8Text::Read): each ill-formed
// sequence shows as one U+FFFD, so that the name stays readable and the bad spot visible. A
// byte order mark at the start is part of the name, and shows.
std::u16string DisplayForm(std::string_view native);

// A path as the program passes it around as text, and back: well-formed UTF-8 as its characters,
// each byte of an ill-formed sequence as the lone surrogate U+DC80 to U+DCFF, so that NativeOf
// gives back the very bytes PathText was given, whatever they are.
std::u16string PathText(std::string_view native);
std::string NativeOf(std::u16string_view path);

// The text as UTF-8; nothing when it holds an unpaired surrogate, which has no UTF-8 form.
std::optional<std::string> Utf8Of(std::u16string_view text);

}  // namespace NativePath
