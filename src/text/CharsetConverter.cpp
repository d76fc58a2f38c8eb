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

// At a pair of bytes of a double-byte charset, the character read (bits 0-15), the bytes it
// takes (bits 16-17) and whether they could not be read (bit 18): one lookup a character.
constexpr std::uint32_t Step(char16_t c, std::uint32_t length, bool bad) {
    return c | length << 16 | std::uint32_t{bad} << 18;
}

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

// The system's reading of each byte; for a double-byte charset, what to do at each pair of bytes
// (Step). Not `fits` when a reading is something a table cannot hold (two characters, one beyond
// U+FFFF or U+FFFF itself): the charset is then read whole.
struct CharsetConverter::Table {
    const Charsets::Charset* charset = nullptr;
    bool converts = true;
    bool fits = true;
    std::array<char16_t, 256> single{};
    std::vector<std::uint32_t> steps;
    // For a double-byte charset, the bytes a character starting with each byte usually takes: 2
    // for a byte that starts pairs, else 1.
    std::array<unsigned char, 256> usualLength{};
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
    }
    if (charset.kind == Kind::DoubleByte && table->converts && table->fits) {
        // A byte that is a character alone is one; one that is not is read with the next as a
        // pair; what is neither is one byte that cannot be read, and the next starts afresh (as
        // the system's converter goes on after a byte it cannot read).
        table->steps.resize(65536);
        for (unsigned first = 0; first < 256 && table->fits; ++first) {
            const char16_t alone = table->single[first];
            for (unsigned second = 0; second < 256 && table->fits; ++second) {
                std::uint32_t& step = table->steps[first << 8 | second];
                if (alone != kNone) {
                    step = Step(alone, 1, false);
                    continue;
                }
                const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
                char16_t c = kNone;
                probe(std::string_view(pair, 2), c);
                step = c != kNone ? Step(c, 2, false) : Step(kReplacement, 1, true);
                if (c != kNone) table->usualLength[first] = 2;
            }
            if (table->usualLength[first] == 0) table->usualLength[first] = 1;
        }
    }
    tables_.push_back(std::move(table));
    return tables_.back().get();
}

namespace {

// Bytes of a single-byte charset through its table: one load a byte, no branch; the bytes that
// are no character (kNone) are counted on the way and shown as U+FFFD afterwards.
CharsetReading ReadSingleBytes(const std::array<char16_t, 256>& table, std::string_view bytes) {
    // A copy of its own, which the writes below cannot touch: the compiler need not load each
    // entry again after every write.
    const std::array<char16_t, 256> single = table;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    CharsetReading out;
    out.text.resize(n);
    char16_t* o = out.text.data();
    std::size_t bad = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t c = single[in[k]];
        o[k] = c;
        bad += c == kNone;
    }
    if (bad != 0) std::replace(out.text.begin(), out.text.end(), kNone, kReplacement);
    out.badBytes = bad;
    return out;
}

// Bytes of a double-byte charset through its steps: one lookup a character, by the byte and the
// one after it; a last byte with none after it is read alone (a first byte cut off cannot be
// read). Where the next character starts is guessed from the first byte alone (a short table
// that stays in the fastest cache) and put right in the rare case the pair was none: so the
// lookups of one character need not wait for those of the one before.
CharsetReading ReadDoubleBytes(const std::array<char16_t, 256>& single,
                               const std::vector<std::uint32_t>& steps,
                               const std::array<unsigned char, 256>& usualLength,
                               std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    CharsetReading out;
    out.text.resize(n);
    char16_t* const begin = out.text.data();
    char16_t* o = begin;
    std::size_t bad = 0;
    std::size_t at = 0;
    const std::uint32_t* step = steps.data();
    const unsigned char* usual = usualLength.data();
    while (at + 1 < n) {
        const unsigned char first = in[at];
        const std::uint32_t s = step[std::size_t{first} << 8 | in[at + 1]];
        *o++ = static_cast<char16_t>(s);
        bad += s >> 18;
        const std::size_t guess = usual[first];
        const std::size_t length = s >> 16 & 3;
        at += guess;
        if (length != guess) [[unlikely]] {
#if defined(__GNUC__)
            // A branch, not a conditional move: the step must not wait for the lookup.
            asm volatile("");
#endif
            at = at - guess + length;
        }
    }
    if (at < n) {
        const char16_t alone = single[in[at]];
        *o++ = alone != kNone ? alone : kReplacement;
        bad += alone == kNone;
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
            if (table->fits && charset.kind == Kind::SingleByte) {
                return ReadSingleBytes(table->single, bytes);
            }
            if (table->fits) {
                return ReadDoubleBytes(table->single, table->steps, table->usualLength, bytes);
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
