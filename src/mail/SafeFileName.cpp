// SPDX-License-Identifier: MIT
// A name from a mail header as a file name that is safe to offer in a save dialog.
#include <cstddef>
#include <string>

#include "CharClass.h"
#include "MimeFileName.h"
#include "MimeWords.h"
#include "Utf16.h"

namespace MimeFileName {
namespace {

using MimeWords::EqualsNoCase;
using View = std::u16string_view;

// Longer than this after the last dot, it is not an extension worth keeping when trimming.
constexpr std::size_t kMaxExtension = 16;

// Controls, line and paragraph separators, and marks that draw nothing but can turn the name
// around or hide part of it (a right-to-left override, a zero-width space, a soft hyphen, tags).
bool IsDropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           CharClass::IsInvisibleMark(c);
}

bool IsForbidden(char16_t c) {
    return c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

bool IsDeviceName(View base) {
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    for (const char* name : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (EqualsNoCase(base, name)) return true;
    }
    if (base.size() != 4) return false;
    const char16_t digit = base[3];
    const bool numbered = (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' ||
                          digit == u'\u00B2' || digit == u'\u00B3';
    return numbered &&
           (EqualsNoCase(base.substr(0, 3), "com") || EqualsNoCase(base.substr(0, 3), "lpt"));
}

std::size_t Utf8Length(char16_t unit, bool pairFollows) {
    if (unit < 0x80) return 1;
    if (unit < 0x800) return 2;
    return pairFollows ? 4 : 3;
}

std::size_t Utf8Length(View s) {
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const bool pair = Utf16::IsHighSurrogate(s[k]) && k + 1 < s.size();
        bytes += Utf8Length(s[k], pair);
        if (pair) ++k;
    }
    return bytes;
}

void TrimEnd(std::u16string& s) {
    while (!s.empty() && (s.back() == u'.' || s.back() == u' ')) s.pop_back();
}

// Cuts the name to kMaxUnits units and kMaxUtf8Bytes bytes, keeping a short extension and
// never splitting a pair; what the cut leaves at the end of the name before the extension
// (spaces, dots) goes too. The name starts with a character that is neither a space nor a dot,
// and that character always fits.
void Shorten(std::u16string& out) {
    if (out.size() <= kMaxUnits && Utf8Length(out) <= kMaxUtf8Bytes) return;
    const std::size_t dot = out.rfind(u'.');
    std::u16string extension;
    if (dot != std::u16string::npos && dot > 0 && out.size() - dot <= kMaxExtension) {
        extension = out.substr(dot);
    }
    const std::size_t unitBudget = kMaxUnits - extension.size();
    const std::size_t byteBudget = kMaxUtf8Bytes - Utf8Length(extension);
    std::size_t units = 0, bytes = 0;
    while (units < out.size() - extension.size()) {
        const bool pair = Utf16::IsHighSurrogate(out[units]);
        const std::size_t width = pair ? 2 : 1;
        const std::size_t size = Utf8Length(out[units], pair);
        if (units + width > unitBudget || bytes + size > byteBudget) break;
        units += width;
        bytes += size;
    }
    out.erase(units);
    TrimEnd(out);
    out += extension;
}

bool IsReserved(View name) {
    return IsDeviceName(name.substr(0, name.find(u'.')));
}

}  // namespace

std::optional<std::u16string> MakeSafe(View name) {
    const std::size_t slash = name.find_last_of(u"/\\");
    if (slash != View::npos) name.remove_prefix(slash + 1);

    std::u16string out;
    out.reserve(name.size());
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char32_t c = Utf16::CodePointAt(name, k);
        const std::size_t width = c >= 0x10000 ? 2 : 1;
        if (Utf16::IsSurrogate(c) || IsDropped(c)) {
            // dropped
        } else if (IsForbidden(name[k])) {
            out += u'_';
        } else {
            out.append(name.substr(k, width));
        }
        k += width - 1;
    }
    std::size_t lead = 0;
    while (lead < out.size() && (out[lead] == u'.' || out[lead] == u' ')) ++lead;
    out.erase(0, lead);
    TrimEnd(out);
    if (out.empty()) return std::nullopt;
    // A save dialog or a shell would take "~user" for that user's home folder.
    if (out.front() == u'~') out.front() = u'_';

    // The device names are checked on the name as it will be offered: shortening can uncover
    // one ("nul" and 200 spaces), and the mark that disarms one can make the name too long.
    Shorten(out);
    if (IsReserved(out)) {
        out.insert(0, 1, u'_');
        Shorten(out);
    }
    return out;
}

}  // namespace MimeFileName
