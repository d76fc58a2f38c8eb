// SPDX-License-Identifier: MIT
#include "CharsetConverter.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Utf8Text.h"
#include "Windows1252.h"

namespace {

using Charsets::Kind;

// In a table: the bytes are no character (alone, or as that pair).
constexpr char16_t kNone = 0xFFFF;
constexpr char16_t kReplacement = 0xFFFD;

// The charsets the program reads itself, whatever the system has.
std::optional<CharsetReading> ReadHere(const Charsets::Charset& charset, std::string_view bytes) {
    if (charset.kind == Kind::Utf8) {
        Utf8Text::Reading reading = Utf8Text::Read(bytes);
        return CharsetReading{std::move(reading.text), reading.badBytes};
    }
    if (charset.kind == Kind::Windows1252) return CharsetReading{Windows1252::FromBytes(bytes), 0};
    return std::nullopt;
}

}  // namespace

// The system's reading of each byte, and for a double-byte charset of each pair whose first
// byte is no character alone. Not `fits` when a reading is something a table cannot hold (two
// characters, one beyond U+FFFF or U+FFFF itself): the charset is then read whole.
struct CharsetConverter::Table {
    const Charsets::Charset* charset = nullptr;
    bool converts = true;
    bool fits = true;
    bool asciiIsAscii = true;
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs;
};

CharsetConverter::CharsetConverter() = default;
CharsetConverter::~CharsetConverter() = default;

const CharsetConverter::Table* CharsetConverter::TableFor(const Charsets::Charset& charset) {
    for (const auto& table : tables_) {
        if (table->charset == &charset) return table.get();
    }
    auto table = std::make_unique<Table>();
    table->charset = &charset;
    // The one character the bytes stand for, or kNone; false when the system cannot convert.
    const auto probe = [&](std::string_view bytes, char16_t& c) {
        const std::optional<CharsetReading> reading = Convert(charset, bytes);
        if (!reading) return false;
        c = kNone;
        if (reading->badBytes != 0) return true;
        if (reading->text.size() == 1 && reading->text[0] != kNone) {
            c = reading->text[0];
        } else {
            table->fits = false;
        }
        return true;
    };
    for (unsigned b = 0; b < 256 && table->converts && table->fits; ++b) {
        const char byte = static_cast<char>(b);
        table->converts = probe(std::string_view(&byte, 1), table->single[b]);
        if (b < 0x80 && table->single[b] != b) table->asciiIsAscii = false;
    }
    if (charset.kind == Kind::DoubleByte && table->converts && table->fits) {
        table->pairs.assign(65536, kNone);
        for (unsigned first = 0; first < 256 && table->fits; ++first) {
            if (table->single[first] != kNone) continue;
            for (unsigned second = 0; second < 256 && table->fits; ++second) {
                const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
                probe(std::string_view(pair, 2), table->pairs[first << 8 | second]);
            }
        }
    }
    tables_.push_back(std::move(table));
    return tables_.back().get();
}

namespace {

// Bytes through a table: each byte that is a character alone is that character; for a
// double-byte charset, a byte that is not is read with the next as a pair; what is neither is
// one byte that cannot be read, shown as U+FFFD, and the next byte starts afresh (as the
// system's converter goes on after a byte it cannot read).
CharsetReading ReadByTable(const std::array<char16_t, 256>& single,
                           const std::vector<char16_t>& pairs, bool asciiIsAscii,
                           std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    CharsetReading out;
    out.text.resize(n);
    char16_t* const begin = out.text.data();
    char16_t* o = begin;
    std::size_t bad = 0;
    const bool withPairs = !pairs.empty();
    std::size_t at = 0;
    while (at < n) {
        // Mail text is mostly ASCII: eight bytes at a time while it lasts.
        if (asciiIsAscii && n - at >= 8) {
            unsigned any = 0;
            for (std::size_t k = 0; k < 8; ++k) any |= in[at + k];
            if (any < 0x80) {
                for (std::size_t k = 0; k < 8; ++k) o[k] = in[at + k];
                o += 8;
                at += 8;
                continue;
            }
        }
        const std::size_t stop = std::min(n, at + 8);
        while (at < stop) {
            const unsigned char b = in[at];
            char16_t c = single[b];
            std::size_t length = 1;
            if (c == kNone && withPairs && at + 1 < n) {
                c = pairs[static_cast<std::size_t>(b) << 8 | in[at + 1]];
                length = 2;
            }
            if (c == kNone) {
                c = kReplacement;
                length = 1;
                ++bad;
            }
            *o++ = c;
            at += length;
        }
    }
    out.text.resize(static_cast<std::size_t>(o - begin));
    out.badBytes = bad;
    return out;
}

}  // namespace

std::optional<CharsetReading> CharsetConverter::Read(const Charsets::Charset& charset,
                                                     std::string_view bytes) {
    switch (charset.kind) {
        case Kind::Utf8:
        case Kind::Windows1252:
            return ReadHere(charset, bytes);
        case Kind::SingleByte:
        case Kind::DoubleByte: {
            const Table* table = TableFor(charset);
            if (!table->converts) return std::nullopt;
            if (table->fits) {
                return ReadByTable(table->single, table->pairs, table->asciiIsAscii, bytes);
            }
            break;
        }
        case Kind::Whole:
            break;
    }
    return Convert(charset, bytes);
}

namespace Charsets {

std::optional<CharsetReading> Read(std::u16string_view label, std::string_view bytes,
                                   CharsetConverter* converter) {
    const Charset* charset = Find(label);
    if (!charset) return std::nullopt;
    return Read(*charset, bytes, converter);
}

std::optional<CharsetReading> Read(const Charset& charset, std::string_view bytes,
                                   CharsetConverter* converter) {
    if (converter) return converter->Read(charset, bytes);
    return ReadHere(charset, bytes);
}

}  // namespace Charsets
