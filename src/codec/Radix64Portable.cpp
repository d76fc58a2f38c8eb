// SPDX-License-Identifier: MIT
// The portable loops: one group or one character at a time, through lookup tables.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Radix64Internal.h"
#include "Windows1252.h"

namespace mRadix64::detail {

namespace {

// Fills each entry v of the pairs table with two alphabet characters: the one for the high six
// bits (v >> 6) and the one for the low six bits (v & 63). The bit_cast keeps the two characters
// in memory order, so a 2-byte memcpy of an entry writes them in order on any byte order.
// GroupChars indexes the table with 12-bit values, so it must hold 4096 entries.
constexpr FastTables BuildFastTables() {
    FastTables t{};
    for (std::size_t v = 0; v < t.pairs.size(); ++v) {
        const std::array<unsigned char, 2> chars = {EncodeTable[v >> 6], EncodeTable[v & 63]};
        t.pairs[v] = std::bit_cast<std::uint16_t>(chars);
    }
    return t;
}

}  // namespace

// Built once at compile time and only read afterwards.
constinit const FastTables kFastTables = BuildFastTables();

namespace {

// The four characters of the 24 bits of a group, through the table of pairs (its entries'
// bytes are already in memory order).
inline void GroupChars(const std::uint16_t* pairs, std::uint32_t bits, char (&four)[4]) {
    // The top 12 bits of the group give the first two characters and the low 12 bits give the last
    // two. For example, bits 0x123456 copy pairs[0x123] and then pairs[0x456].
    std::memcpy(four, &pairs[bits >> 12], 2);
    std::memcpy(four + 2, &pairs[bits & 0xFFF], 2);
}

// Encodes the whole groups first to last - 1, each made of the three UTF-16 units starting at 3 *
// g. The text must hold at least 3 * last units.
void EncodeGroups(const std::u16string& text, std::size_t first, std::size_t last, EncodeOut& out) {
    const std::int16_t* byteOf = Windows1252::kCharToByte.data();
    const std::uint16_t* pairs = kFastTables.pairs.data();
    const char16_t* in = text.data();
    char four[4];
    for (std::size_t g = first; g < last; ++g) {
        const char16_t* s = in + 3 * g;
        const int b0 = byteOf[s[0]], b1 = byteOf[s[1]], b2 = byteOf[s[2]];
        // ORing the three values gives a negative result exactly when one of them has no byte, so
        // the common case costs a single test. FailAt throws an EncodeError naming the first bad
        // unit of the group.
        if ((b0 | b1 | b2) < 0) FailAt(text, 3 * g + (b0 < 0 ? 0 : b1 < 0 ? 1 : 2));
        GroupChars(pairs, static_cast<std::uint32_t>(b0 << 16 | b1 << 8 | b2), four);
        PutGroup(out, four);
    }
}

// Same as EncodeGroups, but for raw bytes; every byte value is valid, so nothing can fail.
void EncodeByteGroups(const unsigned char* bytes, std::size_t first, std::size_t last,
                      EncodeOut& out) {
    const std::uint16_t* pairs = kFastTables.pairs.data();
    char four[4];
    for (std::size_t g = first; g < last; ++g) {
        const unsigned char* s = bytes + 3 * g;
        GroupChars(pairs, static_cast<std::uint32_t>(s[0] << 16 | s[1] << 8 | s[2]), four);
        PutGroup(out, four);
    }
}

}  // namespace

namespace {

// How a decoding sees each ASCII character; every other character is skipped.
enum CharKind : unsigned char { kSkipped, kInAlphabet, kWhiteSpace };

// Entries start as kSkipped, since it is the zero enumerator. "=" is marked as in the alphabet
// because decoding reads it as a value rather than skipping it.
constexpr std::array<CharKind, 128> KindsOf(Alphabet alphabet) {
    std::array<CharKind, 128> kinds{};
    ForEachAlphabetChar([&](unsigned char c, int) { kinds[c] = kInAlphabet; }, alphabet);
    kinds['='] = kInAlphabet;
    for (char c : {' ', '\t', '\r', '\n', '\v', '\f'})
        kinds[static_cast<unsigned char>(c)] = kWhiteSpace;
    return kinds;
}

constexpr std::array<CharKind, 128> kStandardKinds = KindsOf(Alphabet::Standard);
constexpr std::array<CharKind, 128> kUrlSafeKinds = KindsOf(Alphabet::UrlSafe);

// Adds to skipped instead of resetting it, and sets firstAt only while it is still npos, so calls
// over consecutive ranges give the totals and the earliest index. Any unit of 128 or above is
// skipped. Example: " a!\n" gives count 1, nonSpace 2 and firstAt 2.
void CountSkippedChars(const char16_t* text, std::size_t from, std::size_t to, Alphabet alphabet,
                       Skipped& skipped, std::size_t& firstAt) {
    const CharKind* kinds = (alphabet == Alphabet::UrlSafe ? kUrlSafeKinds : kStandardKinds).data();
    std::size_t count = 0, spaces = 0;
    for (std::size_t k = from; k < to; ++k) {
        const char16_t c = text[k];
        const CharKind kind = c < 128 ? kinds[c] : kSkipped;
        if (kind == kSkipped) {
            if (firstAt == std::u16string::npos) firstAt = k;
            ++count;
        }
        spaces += kind == kWhiteSpace;
    }
    skipped.count += count;
    skipped.nonSpace += to - from - spaces;
}

// Decode sets s.length to the end of the current slice (at most 4096 units) before each call.
void DecodeSlice(DecodeState<char16_t>& s) {
    DecodeChars(s, s.length);
}

void DecodeNarrowSlice(DecodeState<char>& s) {
    DecodeChars(s, s.length);
}

}  // namespace

// VectorKernelsInUse compares addresses with this object.
constinit const Loops kPortableLoops = {EncodeGroups, EncodeByteGroups, DecodeSlice,
                                        DecodeNarrowSlice, CountSkippedChars};

}  // namespace mRadix64::detail
