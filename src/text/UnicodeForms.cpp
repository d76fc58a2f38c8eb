// SPDX-License-Identifier: MIT
#include "UnicodeForms.h"

#include <cstddef>
#include <cstdint>

#include "Utf16.h"

namespace UnicodeForms {
namespace {

using Charsets::Form;

constexpr char16_t kReplacement = 0xFFFD;

// The first byte is the lowest when little, else the highest: bytes FF FE give 0xFEFF read little
// and 0xFFFE read big.
std::uint32_t UnitAt(const unsigned char* p, std::size_t size, bool little) {
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < size; ++k) {
        unit |= std::uint32_t{p[little ? k : size - 1 - k]} << (8 * k);
    }
    return unit;
}

}  // namespace

CharsetReading Read(Form form, std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const bool wide = form == Form::Utf32 || form == Form::Utf32LE || form == Form::Utf32BE;
    const std::size_t size = wide ? 4 : 2;
    bool little = form != Form::Utf16BE && form != Form::Utf32BE;
    std::size_t at = 0;
    // Only plain UTF-16 and UTF-32 look for a byte order mark; the mark is skipped, and without
    // one the text is read little-endian. The LE and BE forms keep a leading U+FEFF as a
    // character.
    if ((form == Form::Utf16 || form == Form::Utf32) && n >= size) {
        if (UnitAt(in, size, true) == 0xFEFF) {
            at = size;
        } else if (UnitAt(in, size, false) == 0xFEFF) {
            little = false;
            at = size;
        }
    }
    CharsetReading out;
    // A unit gives at most two characters (UTF-32 beyond U+FFFF), one of two bytes at most one.
    out.text.reserve((n - at) / 2 + 1);
    for (; at + size <= n; at += size) {
        const std::uint32_t unit = UnitAt(in + at, size, little);
        if (wide) {
            // A value above U+10FFFF or in the surrogate range becomes one U+FFFD, counting all
            // four of its bytes.
            if (unit > 0x10FFFF || Utf16::IsSurrogate(unit)) {
                out.text += kReplacement;
                out.badBytes += size;
            } else {
                out.text += Utf16::FromCodePoint(unit);
            }
            continue;
        }
        const auto c = static_cast<char16_t>(unit);
        if (!Utf16::IsSurrogate(c)) {
            out.text += c;
        } else if (Utf16::IsHighSurrogate(c) && at + 2 * size <= n &&
                   Utf16::IsLowSurrogate(
                       static_cast<char16_t>(UnitAt(in + at + size, 2, little)))) {
            out.text += c;
            out.text += static_cast<char16_t>(UnitAt(in + at + size, 2, little));
            at += size;
        } else if (Utf16::IsHighSurrogate(c) && at + 2 * size > n) {
            // Example: UTF-16LE bytes 41 00 00 D8 42 give 'A', then D800 at 2 has no room for a
            // partner; the code after the loop adds one U+FFFD for the last three bytes.
            break;  // its partner is cut off: what is left is one incomplete character
        } else {
            // A lone low surrogate, or a high one whose next unit is no low surrogate, becomes
            // U+FFFD; that next unit is read afresh.
            out.text += kReplacement;
            out.badBytes += size;
        }
    }
    // Bytes too few for a whole unit at the end become one U+FFFD, however many there are.
    if (at < n) {
        out.text += kReplacement;
        out.badBytes += n - at;
    }
    return out;
}

}  // namespace UnicodeForms
