// SPDX-License-Identifier: MIT
#include "mRadix64.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "Radix64Internal.h"
#include "Utf16.h"
#include "Windows1252.h"

namespace mRadix64 {

namespace {

std::string Describe(std::size_t position, char32_t character) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "character U+%04X at index %zu has no Windows-1252 byte",
                  static_cast<unsigned>(character), position);
    return buffer;
}

const detail::Loops& FastestLoops() {
#ifdef OSTRANE_X86_KERNELS
    static const detail::Loops& fastest =
        detail::HasAvx2() ? detail::kAvx2Loops : detail::kPortableLoops;
    return fastest;
#else
    return detail::kPortableLoops;
#endif
}

// Set by SetKernels(Portable), for tests and benchmarks; null otherwise.
constinit std::atomic<const detail::Loops*> portableOnly{nullptr};

}  // namespace

const detail::Loops& detail::CurrentLoops() {
    const Loops* chosen = portableOnly.load(std::memory_order_relaxed);
    return chosen ? *chosen : FastestLoops();
}

void detail::FailAt(const std::u16string& text, std::size_t position) {
    throw EncodeError(position, Utf16::CodePointAt(text, position));
}

bool VectorKernelsInUse() {
    return &detail::CurrentLoops() != &detail::kPortableLoops;
}

EncodeError::EncodeError(std::size_t position, char32_t character)
    : std::runtime_error(Describe(position, character)),
      position_(position),
      character_(character) {}

void SetKernels(Kernels kernels) {
    portableOnly.store(kernels == Kernels::Portable ? &detail::kPortableLoops : nullptr,
                       std::memory_order_relaxed);
}

namespace {

// Groups a chunk at a time, written to buffers that stay in the cache and appended from there:
// sizing the strings up front would write all of them twice, once with zeros.
constexpr std::size_t kChunkGroups = 1024;
static_assert(kChunkGroups % 8 == 0);  // whole vector blocks

// What encodeGroups(first, last, out) leaves to do: the last one or two bytes (byteAt gives
// those), and the breaks of the lines.
template <typename EncodeGroups, typename ByteAt>
Encoding Encode(std::size_t length, std::size_t lineLength, bool withLines,
                EncodeGroups encodeGroups, ByteAt byteAt) {
    if (lineLength % 4 != 0) throw std::invalid_argument("lines must hold whole groups");
    const std::size_t groups = length / 3;
    const std::size_t chars = 4 * ((length + 2) / 3);
    Encoding result;
    result.plain.reserve(chars);
    if (withLines) {
        const std::size_t lines = lineLength == 0 ? 0 : (chars + lineLength - 1) / lineLength;
        result.lines.reserve(chars + lines);
    }
    // Room for a chunk's groups, and in lines of 4 for a break after each, and for the tail.
    char plainChunk[4 * kChunkGroups + 4];
    char lineChunk[5 * kChunkGroups + 5];
    detail::EncodeOut out{plainChunk, withLines ? lineChunk : nullptr, lineLength, 0};
    const auto flush = [&] {
        result.plain.append(plainChunk, static_cast<std::size_t>(out.plain - plainChunk));
        out.plain = plainChunk;
        if (!withLines) return;
        result.lines.append(lineChunk, static_cast<std::size_t>(out.lines - lineChunk));
        out.lines = lineChunk;
    };
    for (std::size_t first = 0; first < groups; first += kChunkGroups) {
        encodeGroups(first, std::min(groups, first + kChunkGroups), out);
        flush();
    }
    if (length % 3 != 0) {
        std::array<unsigned char, 4> group{byteAt(3 * groups), 0, 0, 0};
        if (length % 3 == 2) group[1] = byteAt(3 * groups + 1);
        EncodeGroup(group);
        const char third = length % 3 == 2 ? static_cast<char>(group[2]) : '=';
        const char four[4] = {static_cast<char>(group[0]), static_cast<char>(group[1]), third, '='};
        detail::PutGroup(out, four);
    }
    // The last line ends in a break too, unless it has just been given one.
    if (withLines && lineLength != 0 && out.column != 0) *out.lines++ = '\n';
    flush();
    return result;
}

std::u16string Widened(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

Encoding EncodeTextToAscii(const std::u16string& text, std::size_t lineLength, bool withLines) {
    const detail::Loops& loops = detail::CurrentLoops();
    return Encode(
        text.size(), lineLength, withLines,
        [&](std::size_t first, std::size_t last, detail::EncodeOut& out) {
            loops.encodeGroups(text, first, last, out);
        },
        [&text](std::size_t position) {
            const std::int16_t b = Windows1252::kCharToByte[text[position]];
            if (b == Windows1252::kNoByte) detail::FailAt(text, position);
            return static_cast<unsigned char>(b);
        });
}

Encoding EncodeBytesToAscii(std::string_view bytes, std::size_t lineLength, bool withLines) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const detail::Loops& loops = detail::CurrentLoops();
    return Encode(
        bytes.size(), lineLength, withLines,
        [&](std::size_t first, std::size_t last, detail::EncodeOut& out) {
            loops.encodeByteGroups(in, first, last, out);
        },
        [in](std::size_t position) { return in[position]; });
}

Encoding EncodeByteStream(std::size_t length, const ByteSource& next, std::size_t lineLength,
                          bool withLines) {
    // Each chunk's bytes into a buffer that stays in the cache, then encoded from there.
    unsigned char piece[3 * kChunkGroups];
    const detail::Loops& loops = detail::CurrentLoops();
    return Encode(
        length, lineLength, withLines,
        [&](std::size_t first, std::size_t last, detail::EncodeOut& out) {
            next(piece, 3 * (last - first));
            loops.encodeByteGroups(piece, 0, last - first, out);
        },
        // Encode asks for the last one or two bytes in order, once the groups are done.
        [&](std::size_t) {
            unsigned char byte = 0;
            next(&byte, 1);
            return byte;
        });
}

std::u16string EncodeText(const std::u16string& text) {
    return Widened(EncodeTextToAscii(text, 0, false).plain);
}

std::u16string EncodeBytes(std::string_view bytes) {
    return Widened(EncodeBytesToAscii(bytes, 0, false).plain);
}

namespace {

template <typename Char, typename Slice>
std::string Decode(const Char* text, std::size_t length, Alphabet alphabet, Slice decodeSlice) {
    // At most length / 4 groups complete, each giving at most three bytes, and a last one of two
    // or three characters gives one or two more. The loops decode a slice of the text at a time
    // into a buffer that stays in the cache (the vector loop writes up to 32 bytes past what it
    // keeps), and the result grows by what they kept.
    std::string result;
    result.reserve(3 * (length / 4) + 2);
    constexpr std::size_t kSlice = 4096;
    char chunk[kSlice / 4 * 3 + 64];
    // A slice holds whole vector blocks, and the buffer the vector loop's overrun past the most
    // a slice can keep (its 24 bytes are stored as 32).
    static_assert(kSlice % 32 == 0 && sizeof chunk >= kSlice / 4 * 3 + 32);
    const std::int16_t* values =
        (alphabet == Alphabet::UrlSafe ? UrlSafeDecodeTable : DecodeTable).data();
    detail::DecodeState<Char> state{values, text, 0, 0, chunk};
    while (state.pos < length) {
        state.length = std::min(length, state.pos + kSlice);
        state.out = chunk;
        decodeSlice(state);
        result.append(chunk, static_cast<std::size_t>(state.out - chunk));
    }
    state.out = chunk;
    detail::DecodeTail(state);
    result.append(chunk, static_cast<std::size_t>(state.out - chunk));
    return result;
}

std::string Decode16(std::u16string_view text, Alphabet alphabet) {
    return Decode(text.data(), text.size(), alphabet, detail::CurrentLoops().decodeSlice);
}

}  // namespace

std::string DecodeToBytes(std::u16string_view text) {
    return Decode16(text, Alphabet::Standard);
}

std::string DecodeToBytes(std::string_view text) {
    return Decode(text.data(), text.size(), Alphabet::Standard,
                  detail::CurrentLoops().decodeNarrowSlice);
}

std::u16string DecodeText(const std::u16string& text) {
    return Windows1252::FromBytes(Decode16(text, Alphabet::Standard));
}

std::u16string DecodeUrlSafe(const std::u16string& text) {
    return Windows1252::FromBytes(Decode16(text, Alphabet::UrlSafe));
}

Skipped CountSkipped(std::u16string_view text, Alphabet alphabet) {
    Skipped skipped;
    detail::CurrentLoops().countSkipped(text.data(), 0, text.size(), alphabet, skipped,
                                        skipped.first);
    if (skipped.count > 0) {
        const Utf16::LineAndColumn at = Utf16::LineAndColumnOf(text, skipped.first);
        skipped.line = at.line;
        skipped.column = at.column;
    }
    return skipped;
}

}  // namespace mRadix64
