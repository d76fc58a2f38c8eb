// SPDX-License-Identifier: MIT
#include "ClipboardFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Whether eight bytes are plain ASCII: none from 0x80 on, no CR, no LF.
bool IsPlain(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const auto hasZero = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
    return (w & kHighs) == 0 && !hasZero(w ^ (kOnes * '\n')) && !hasZero(w ^ (kOnes * '\r'));
}

// Whether bytes are UTF-8 throughout.
bool IsUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t k = 0, n = bytes.size(); k < n;) {
        if (p[k] < 0x80) {
            ++k;
            continue;
        }
        const Utf8Text::Lead lead = Utf8Text::LeadOf(p[k]);
        if (lead.length == 0 || n - k < lead.length) return false;
        if (p[k + 1] < lead.low || p[k + 1] > lead.high) return false;
        for (std::size_t j = 2; j < lead.length; ++j) {
            if ((p[k + j] & 0xC0) != 0x80) return false;
        }
        k += lead.length;
    }
    return true;
}

enum class Outcome { kFits, kNoByte, kIllFormed };

// How often, in bytes read, a conversion tells its caller how far it has come.
constexpr std::size_t kReleaseStep = std::size_t{8} << 20;

// Goes through the characters of bytes in coding (UTF-8, Latin-1 or Windows-1252), handing sink
// runs of plain ASCII whole (Run), each other character's Windows-1252 byte (Byte) and each line
// break (Break), and how far it has read now and then (Passed). Stops at the first character
// without a byte or the first ill-formed UTF-8.
template <typename Sink>
Outcome Walk(std::string_view bytes, Coding coding, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    bool afterCr = false;
    std::size_t k = 0, tell = kReleaseStep;
    while (k < n) {
        if (k >= tell) {
            sink.Passed(k);
            tell = k + kReleaseStep;
        }
        // A run of plain ASCII, eight bytes at a time and then to its end (a line's).
        std::size_t run = k;
        for (std::uint64_t w; n - run >= 8; run += 8) {
            std::memcpy(&w, p + run, 8);
            if (!IsPlain(w)) break;
        }
        while (run < n && p[run] < 0x80 && p[run] != '\r' && p[run] != '\n') ++run;
        if (run > k) {
            sink.Run(bytes.data() + k, run - k);
            k = run;
            afterCr = false;
            continue;
        }
        const unsigned char b = p[k];
        if (b == '\r' || b == '\n') {
            if (b == '\r' || !afterCr) sink.Break();
            afterCr = b == '\r';
            ++k;
            continue;
        }
        afterCr = false;
        char32_t c = b;
        std::size_t length = 1;
        if (b >= 0x80 && coding == Coding::Utf8) {
            const Utf8Text::Lead lead = Utf8Text::LeadOf(b);
            if (lead.length == 0 || n - k < lead.length) return Outcome::kIllFormed;
            if (p[k + 1] < lead.low || p[k + 1] > lead.high) return Outcome::kIllFormed;
            c = b & (0x7Fu >> lead.length);
            for (std::size_t j = 1; j < lead.length; ++j) {
                if (j > 1 && (p[k + j] & 0xC0) != 0x80) return Outcome::kIllFormed;
                c = c << 6 | (p[k + j] & 0x3Fu);
            }
            length = lead.length;
        } else if (coding == Coding::Windows1252) {
            c = Windows1252::ToChar(b);
        }
        if (c > 0xFFFF || Windows1252::kCharToByte[c] == Windows1252::kNoByte) {
            return Outcome::kNoByte;
        }
        sink.Byte(static_cast<char>(Windows1252::kCharToByte[c]));
        k += length;
    }
    sink.Passed(n);
    return Outcome::kFits;
}

struct Measure {
    std::size_t length = 0;
    void Run(const char*, std::size_t n) { length += n; }
    void Byte(char) { ++length; }
    void Break() { length += 2; }
    void Passed(std::size_t) {}
};

struct Write {
    std::string& out;
    const std::function<void(std::size_t)>& release;
    std::size_t offset;  // of the bytes walked within the caller's
    void Run(const char* p, std::size_t n) { out.append(p, n); }
    void Byte(char b) { out.push_back(b); }
    void Break() { out.append("\r\n", 2); }
    void Passed(std::size_t k) {
        if (release) release(offset + k);
    }
};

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

std::optional<std::string> Narrow(std::string_view bytes, Coding coding,
                                  const std::function<void(std::size_t)>& release) {
    if (coding != Coding::Utf8 && coding != Coding::Latin1 && coding != Coding::Windows1252 &&
        coding != Coding::Utf8OrWindows1252) {
        return std::nullopt;
    }
    // As Decode reads them: a C string's terminator is not text, a UTF-8 mark is a signature.
    if (!bytes.empty() && bytes.back() == 0) bytes.remove_suffix(1);
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    Coding as = coding == Coding::Utf8OrWindows1252 ? Coding::Utf8 : coding;
    std::size_t skip = as == Coding::Utf8 && marked ? 3 : 0;
    Measure measure;
    Outcome outcome = Walk(bytes.substr(skip), as, measure);
    if (coding == Coding::Utf8OrWindows1252 &&
        (outcome == Outcome::kIllFormed ||
         (outcome == Outcome::kNoByte && !IsUtf8(bytes.substr(skip))))) {
        // Not UTF-8, so Windows-1252 (whose every byte has a character), past a mark all the same.
        as = Coding::Windows1252;
        skip = marked ? 3 : 0;
        measure = {};
        outcome = Walk(bytes.substr(skip), as, measure);
    }
    if (outcome != Outcome::kFits) return std::nullopt;
    std::string out;
    out.reserve(measure.length);
    Write write{out, release, skip};
    Walk(bytes.substr(skip), as, write);
    return out;
}

std::optional<std::string> Narrow(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == u'\r' || c == u'\n') {
            out.append("\r\n", 2);
            if (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
            continue;
        }
        const std::int16_t b = Windows1252::kCharToByte[c];
        if (b == Windows1252::kNoByte) return std::nullopt;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

}  // namespace ClipboardFormats
