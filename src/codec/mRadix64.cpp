// SPDX-License-Identifier: MIT
#include "mRadix64.h"

#include <algorithm>
#include <cstdio>

#include "Radix64Internal.h"
#include "Utf16.h"
#include "Windows1252.h"

namespace mRadix64 {

std::array<unsigned char, 64> EncodeTable{};
std::array<std::int16_t, 256> DecodeTable{};

using detail::ForEachAlphabetChar;

namespace {

std::string Describe(std::size_t position, char32_t character) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "character U+%04X at index %zu has no Windows-1252 byte",
                  static_cast<unsigned>(character), position);
    return buffer;
}

bool& UsePortableOnly() {
    static bool portable = false;
    return portable;
}

bool UseAvx2() {
#ifdef OSTRANE_X86_KERNELS
    return !UsePortableOnly() && detail::HasAvx2();
#else
    return false;
#endif
}

}  // namespace

void detail::FailAt(const std::u16string& text, std::size_t position) {
    throw EncodeError(position, Utf16::CodePointAt(text, position));
}

bool VectorKernelsInUse() {
    return UseAvx2();
}

EncodeError::EncodeError(std::size_t position, char32_t character)
    : std::runtime_error(Describe(position, character)),
      position_(position),
      character_(character) {}

void SetKernels(Kernels kernels) {
    UsePortableOnly() = kernels == Kernels::Portable;
}

void BuildEncodeTable() {
    ForEachAlphabetChar(
        [](unsigned char c, int index) { EncodeTable[static_cast<std::size_t>(index)] = c; });
}

void BuildDecodeTable() {
    DecodeTable.fill(kNotInAlphabet);
    ForEachAlphabetChar(
        [](unsigned char c, int index) { DecodeTable[c] = static_cast<std::int16_t>(index); });
    DecodeTable[static_cast<unsigned char>('=')] = kPadValue;
}

void EncodeGroup(std::array<unsigned char, 4>& GroupBytes) {
    const unsigned char g0 = GroupBytes[0], g1 = GroupBytes[1], g2 = GroupBytes[2];
    const unsigned char e0 = ShiftRight2(g0) & 63;
    const unsigned char e1 = ShiftLeft4(g0 & 3) | (ShiftRight4(g1) & 15);
    const unsigned char e2 = ShiftLeft2(g1 & 15) | (ShiftRight6(g2) & 3);
    const unsigned char e3 = g2 & 63;
    GroupBytes = {EncodeTable[e0], EncodeTable[e1], EncodeTable[e2], EncodeTable[e3]};
}

std::u16string EncodeText(const std::u16string& text) {
    const std::size_t length = text.size();
    const std::size_t groups = length / 3;
    BuildEncodeTable();

    auto byteAt = [&text](std::size_t position) {
        const std::int16_t b = Windows1252::kCharToByte[text[position]];
        if (b == Windows1252::kNoByte) detail::FailAt(text, position);
        return static_cast<unsigned char>(b);
    };

    // Reserved once for body and tail, and filled a chunk at a time from a buffer that stays in
    // the cache: sizing the string up front would write all of it twice, once with zeros.
    std::u16string result;
    result.reserve(4 * ((length + 2) / 3));
    constexpr std::size_t kChunkGroups = 1024;
    char16_t chunk[4 * kChunkGroups + 4];
    // Whole vector blocks of eight groups in a chunk, and room for the tail's four characters.
    static_assert(kChunkGroups % 8 == 0 && sizeof chunk / sizeof *chunk >= 4 * kChunkGroups + 4);
    for (std::size_t first = 0; first < groups; first += kChunkGroups) {
        const std::size_t last = std::min(groups, first + kChunkGroups);
        std::size_t done = first;
#ifdef OSTRANE_X86_KERNELS
        if (UseAvx2()) done = detail::EncodeGroupsAvx2(text, first, last, chunk);
#endif
        detail::EncodeGroups(text, done, last, chunk + 4 * (done - first));
        result.append(chunk, 4 * (last - first));
    }

    char16_t* out = chunk;
    std::array<unsigned char, 4> group{};
    switch (length % 3) {
        case 1:
            group = {byteAt(length - 1), 0, 0, 0};
            EncodeGroup(group);
            out[0] = group[0];
            out[1] = group[1];
            out[2] = u'=';
            out[3] = u'=';
            break;
        case 2:
            group = {byteAt(length - 2), byteAt(length - 1), 0, 0};
            EncodeGroup(group);
            out[0] = group[0];
            out[1] = group[1];
            out[2] = group[2];
            out[3] = u'=';
            break;
        default:
            return result;
    }
    result.append(chunk, 4);
    return result;
}

std::u16string EncodeBytes(std::string_view bytes) {
    const std::size_t length = bytes.size();
    const std::size_t groups = length / 3;
    BuildEncodeTable();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string result;
    result.reserve(4 * ((length + 2) / 3));
    constexpr std::size_t kChunkGroups = 1024;
    char16_t chunk[4 * kChunkGroups];
    for (std::size_t first = 0; first < groups; first += kChunkGroups) {
        const std::size_t last = std::min(groups, first + kChunkGroups);
        detail::EncodeByteGroups(in, first, last, chunk);
        result.append(chunk, 4 * (last - first));
    }
    if (length % 3 == 0) return result;
    std::array<unsigned char, 4> group{in[3 * groups], 0, 0, 0};
    if (length % 3 == 2) group[1] = in[3 * groups + 1];
    EncodeGroup(group);
    result.push_back(group[0]);
    result.push_back(group[1]);
    result.push_back(length % 3 == 2 ? group[2] : u'=');
    result.push_back(u'=');
    return result;
}

std::u16string DecodeText(const std::u16string& text) {
    const std::size_t length = text.size();
    if (length < 4) return {};
    BuildDecodeTable();
    // At most length / 4 groups complete, each giving at most three bytes. The loops decode a
    // slice of the text at a time into a buffer that stays in the cache (the vector loop writes
    // up to 32 characters past what it keeps), and the result grows by what they kept.
    std::u16string result;
    result.reserve(3 * (length / 4));
    constexpr std::size_t kSlice = 4096;
    char16_t chunk[kSlice / 4 * 3 + 64];
    // A slice holds whole vector blocks, and the buffer the vector loop's overrun past the most
    // a slice can keep (its 24 bytes are stored as 32 characters).
    static_assert(kSlice % 32 == 0 && sizeof chunk / sizeof *chunk >= kSlice / 4 * 3 + 32);
    detail::DecodeState state{text.data(), 0, 0, chunk};
    while (state.pos < length) {
        state.length = std::min(length, state.pos + kSlice);
        state.out = chunk;
#ifdef OSTRANE_X86_KERNELS
        if (UseAvx2()) detail::DecodeAvx2(state);
#endif
        detail::DecodeChars(state, state.length);
        result.append(chunk, static_cast<std::size_t>(state.out - chunk));
    }
    // Values left in an incomplete quad are dropped.
    return result;
}

}  // namespace mRadix64
