// SPDX-License-Identifier: MIT
#include "Win32CharsetConverter.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "UnicodeForms.h"

namespace {

// Code pages MultiByteToWideChar refuses MB_ERR_INVALID_CHARS for.
bool RefusesStrictness(unsigned codePage) {
    return (codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011) ||
           codePage == 65000 || codePage == 42;
}

// One call of MultiByteToWideChar for the whole piece, sized by a first call; false when it
// fails, with GetLastError saying why.
bool ConvertPiece(unsigned codePage, DWORD flags, const char* data, int length,
                  std::u16string& out) {
    // The first call, with no buffer and size 0, returns the UTF-16 units needed. Zero or less
    // means failure. The loop never passes a length of 0.
    const int units = MultiByteToWideChar(codePage, flags, data, length, nullptr, 0);
    if (units <= 0) return false;
    // Appends after what out already holds, so the pieces add up into one text.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(units));
    const int written = MultiByteToWideChar(codePage, flags, data, length,
                                            reinterpret_cast<wchar_t*>(out.data() + at), units);
    // Cuts to what the second call really wrote. On failure it writes 0, and the space reserved
    // for the piece is dropped.
    out.resize(at + static_cast<std::size_t>(std::max(written, 0)));
    return written > 0;
}

}  // namespace

std::optional<CharsetReading> Win32CharsetConverter::Convert(const Charsets::Charset& charset,
                                                             std::string_view bytes) {
    if (charset.form != Charsets::Form::None) return UnicodeForms::Read(charset.form, bytes);
    const unsigned codePage = charset.codePage;
    // Code page 0 means Windows has none for the charset. IsValidCodePage also turns away pages
    // this system lacks.
    if (codePage == 0 || !IsValidCodePage(codePage)) return std::nullopt;
    CharsetReading out;
    // MultiByteToWideChar counts in int: larger inputs go in pieces (no paste comes near).
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    // Empty bytes skip the loop and give an empty reading with badBytes 0.
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const char* data = bytes.data() + at;
        // kPiece is 2^30, so each length fits in int; for example, 3 GiB of bytes go in three
        // calls.
        const int length = static_cast<int>(std::min(kPiece, bytes.size() - at));
        const bool strict = !RefusesStrictness(codePage);
        const std::size_t before = out.text.size();
        // Counts U+FFFD only in what this piece added, from before onward, not in earlier pieces.
        const auto replacements = [&] {
            return static_cast<std::size_t>(std::count(
                out.text.begin() + static_cast<std::ptrdiff_t>(before), out.text.end(), u'\uFFFD'));
        };
        if (ConvertPiece(codePage, strict ? MB_ERR_INVALID_CHARS : 0, data, length, out.text)) {
            if (!strict) out.badBytes += replacements();
            continue;
        }
        // A permissive call that fails, or a strict one that fails for any reason but unreadable
        // bytes, ends the whole conversion with nothing.
        if (!strict || GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return std::nullopt;
        // Drops any partial output of the strict attempt before converting the piece again without
        // the flag.
        out.text.resize(before);
        if (!ConvertPiece(codePage, 0, data, length, out.text)) return std::nullopt;
        // At least 1, since the strict failure proved a byte was unreadable even when the
        // permissive output holds no U+FFFD.
        out.badBytes += std::max<std::size_t>(replacements(), 1);
    }
    return out;
}
