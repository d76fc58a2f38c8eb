// SPDX-License-Identifier: MIT
#include "ClipboardFormats.h"

#include <cstddef>
#include <utility>

#include "Utf8Text.h"
#include "Windows1252.h"

namespace ClipboardFormats {
namespace {

std::optional<std::u16string> FromUtf16(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    bool bigEndian = false;
    std::size_t k = 0;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) bigEndian = true, k = 2;
        if (b0 == 0xFF && b1 == 0xFE) k = 2;
    }
    std::u16string out;
    out.reserve((bytes.size() - k) / 2);
    for (; k < bytes.size(); k += 2) {
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? k + 1 : k]);
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? k : k + 1]);
        out.push_back(static_cast<char16_t>(hi << 8 | lo));
    }
    return out;
}

// X11 compound text: ISO 2022 with ASCII in GL and the right half of Latin-1 in GR at the start,
// and UTF-8 segments between ESC % G and ESC % @. Other character sets are refused rather than
// shown as something else.
std::optional<Text> FromCompoundText(std::string_view bytes) {
    enum class Set { Ascii, Latin1Right, Other };
    Set gl = Set::Ascii, gr = Set::Latin1Right;
    Text result;
    std::u16string& out = result.text;
    out.reserve(bytes.size());
    std::size_t k = 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    while (k < bytes.size()) {
        const unsigned char b = at(k);
        if (b == 0x1B) {
            // ESC, its intermediate bytes (0x20 to 0x2F), its final byte.
            std::size_t end = k + 1;
            while (end < bytes.size() && at(end) >= 0x20 && at(end) <= 0x2F) ++end;
            if (end >= bytes.size()) return std::nullopt;
            const std::string_view escape = bytes.substr(k + 1, end + 1 - (k + 1));
            k = end + 1;
            if (escape == "(B") {
                gl = Set::Ascii;
            } else if (escape == "-A") {
                gr = Set::Latin1Right;
            } else if (escape == "%G") {
                const std::size_t stop = bytes.find("\x1B%@", k);
                const std::size_t segmentEnd = stop == std::string_view::npos ? bytes.size() : stop;
                const Utf8Text::Reading segment =
                    Utf8Text::Read(bytes.substr(k, segmentEnd - k), Utf8Text::Mark::Kept);
                out += segment.text;
                result.badBytes += segment.badBytes;
                k = stop == std::string_view::npos ? bytes.size() : stop + 3;
            } else if (escape.size() >= 2 && (escape[0] == '(' || escape[0] == '$')) {
                // Another character set into G0 (ESC $ F, ESC $ ( F included): fine until one
                // of its characters is used.
                const bool intoG1 = escape[0] == '$' && (escape[1] == ')' || escape[1] == '-');
                (intoG1 ? gr : gl) = Set::Other;
            } else if (escape.size() >= 2 && (escape[0] == ')' || escape[0] == '-')) {
                gr = Set::Other;
            } else {
                return std::nullopt;
            }
        } else if (b == 0x9B) {
            // CSI: only the direction marks (CSI 1 ], CSI 2 ], CSI ]), which carry no text.
            std::size_t end = k + 1;
            while (end < bytes.size() && at(end) >= 0x30 && at(end) <= 0x3F) ++end;
            if (end >= bytes.size() || at(end) != ']') return std::nullopt;
            k = end + 1;
        } else if (b == '\t' || b == '\n' || b == '\r') {
            out.push_back(b);
            ++k;
        } else if (b >= 0x20 && b <= 0x7F) {
            if (gl != Set::Ascii) return std::nullopt;
            out.push_back(b);
            ++k;
        } else if (b >= 0xA0) {
            if (gr != Set::Latin1Right) return std::nullopt;
            out.push_back(b);
            ++k;
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace

std::optional<Coding> CodingOfType(std::string_view type) {
    for (const Form& form : kForms) {
        if (type == form.target && form.coding != Coding::ByType) return form.coding;
    }
    return std::nullopt;
}

std::optional<Text> Decode(std::string_view bytes, Coding coding) {
    // Some owners end their text with a NUL, as a C string: a terminator, not text.
    if (coding == Coding::Utf16) {
        if (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0) {
            bytes.remove_suffix(2);
        }
    } else if (!bytes.empty() && bytes.back() == 0) {
        bytes.remove_suffix(1);
    }
    switch (coding) {
        case Coding::Utf8: {
            Utf8Text::Reading reading = Utf8Text::Read(bytes);
            return Text{std::move(reading.text), reading.badBytes};
        }
        case Coding::Utf16:
            if (std::optional<std::u16string> text = FromUtf16(bytes)) return Text{*text};
            return std::nullopt;
        case Coding::CompoundText:
            return FromCompoundText(bytes);
        case Coding::Latin1: {
            std::u16string out;
            out.reserve(bytes.size());
            for (const char b : bytes) out.push_back(static_cast<unsigned char>(b));
            return Text{std::move(out)};
        }
        case Coding::Windows1252:
            return Text{Windows1252::FromBytes(bytes)};
        case Coding::Utf8OrWindows1252: {
            Utf8Text::Reading reading = Utf8Text::Read(bytes);
            if (reading.badBytes == 0) return Text{std::move(reading.text)};
            if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
            return Text{Windows1252::FromBytes(bytes)};
        }
        case Coding::ByType:
            break;
    }
    return std::nullopt;
}

}  // namespace ClipboardFormats
