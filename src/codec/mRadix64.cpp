#include "mRadix64.h"

#include <cstdio>

#include "Windows1252.h"

namespace mRadix64 {

std::array<unsigned char, 64> EncodeTable{};
std::array<std::int16_t, 256> DecodeTable{};

namespace {

// Appends the code range first..last to a table, continuing a running index.
template <typename Store>
void AddRange(char first, char last, int& index, Store store) {
    for (char c = first; c <= last; ++c) store(static_cast<unsigned char>(c), index++);
}

template <typename Store>
void ForEachAlphabetChar(Store store) {
    int index = 0;
    AddRange('A', 'Z', index, store);
    AddRange('a', 'z', index, store);
    AddRange('0', '9', index, store);
    AddRange('+', '+', index, store);
    AddRange('/', '/', index, store);
}

std::string Describe(std::size_t position, char32_t character) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "character U+%04X at index %zu has no Windows-1252 byte",
                  static_cast<unsigned>(character), position);
    return buffer;
}

// The character starting at position, as a code point when it is a well-formed surrogate pair.
char32_t CharacterAt(const std::u16string& text, std::size_t position) {
    const char16_t c = text[position];
    if (c >= 0xD800 && c <= 0xDBFF && position + 1 < text.size()) {
        const char16_t low = text[position + 1];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

[[noreturn]] void FailAt(const std::u16string& text, std::size_t position) {
    throw EncodeError(position, CharacterAt(text, position));
}

}  // namespace

EncodeError::EncodeError(std::size_t position, char32_t character)
    : std::runtime_error(Describe(position, character)),
      position_(position),
      character_(character) {}

void BuildEncodeTable() {
    ForEachAlphabetChar([](unsigned char c, int index) {
        EncodeTable[static_cast<std::size_t>(index)] = c;
    });
}

void BuildDecodeTable() {
    DecodeTable.fill(kNotInAlphabet);
    ForEachAlphabetChar([](unsigned char c, int index) {
        DecodeTable[c] = static_cast<std::int16_t>(index);
    });
    DecodeTable[static_cast<unsigned char>('=')] = kPadValue;
}

// Three bytes hold four 6-bit values:
//
//   byte:   aaaaaabb bbbbcccc ccdddddd
//   value:  aaaaaa bbbbbb cccccc dddddd
//
// The encoder cuts bytes into values and the decoder glues values into bytes, both with these.
unsigned char ShiftLeft2(unsigned char b) { return static_cast<unsigned char>((b * 4) & 255); }
unsigned char ShiftLeft4(unsigned char b) { return static_cast<unsigned char>((b * 16) & 255); }
unsigned char ShiftLeft6(unsigned char b) { return static_cast<unsigned char>((b * 64) & 255); }
unsigned char ShiftRight2(unsigned char b) { return static_cast<unsigned char>(b / 4); }
unsigned char ShiftRight4(unsigned char b) { return static_cast<unsigned char>(b / 16); }
unsigned char ShiftRight6(unsigned char b) { return static_cast<unsigned char>(b / 64); }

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
        if (b == Windows1252::kNoByte) FailAt(text, position);
        return static_cast<unsigned char>(b);
    };

    // Sized once for body and tail; the group loop writes straight into it.
    std::u16string result(4 * ((length + 2) / 3), u'=');
    std::array<unsigned char, 4> group{};
    char16_t* out = result.data();
    for (std::size_t i = 0; i < groups; ++i) {
        group = {byteAt(3 * i), byteAt(3 * i + 1), byteAt(3 * i + 2), 0};
        EncodeGroup(group);
        for (unsigned char c : group) *out++ = c;
    }
    switch (length % 3) {
        case 1:
            group = {byteAt(length - 1), 0, 0, 0};
            EncodeGroup(group);
            out[0] = group[0];
            out[1] = group[1];  // out[2], out[3] stay "="
            break;
        case 2:
            group = {byteAt(length - 2), byteAt(length - 1), 0, 0};
            EncodeGroup(group);
            out[0] = group[0];
            out[1] = group[1];
            out[2] = group[2];  // out[3] stays "="
            break;
        default:
            break;
    }
    return result;
}

std::u16string DecodeText(const std::u16string& text) {
    const std::size_t length = text.size();
    if (length < 4) return {};
    // At most length / 4 groups complete, each giving at most three bytes.
    std::u16string result(3 * (length / 4), u'\0');
    BuildDecodeTable();

    std::size_t i = 0;
    std::array<unsigned char, 4> quad{};
    std::size_t j = 0;
    for (const char16_t c : text) {
        const std::int16_t b = Windows1252::kCharToByte[c];
        if (b == Windows1252::kNoByte) continue;
        const std::int16_t v = DecodeTable[static_cast<std::size_t>(b)];
        if (v < 0) continue;
        quad[j++] = static_cast<unsigned char>(v);
        if (j < 4) continue;
        const unsigned char q0 = quad[0], q1 = quad[1], q2 = quad[2], q3 = quad[3];
        result[i++] = Windows1252::ToChar(ShiftLeft2(q0) | (ShiftRight4(q1) & 3));
        result[i++] = Windows1252::ToChar(ShiftLeft4(q1 & 15) | (ShiftRight2(q2) & 15));
        result[i++] = Windows1252::ToChar(ShiftLeft6(q2 & 3) | q3);
        // "=" shortens the group; the count moves back so the next group leaves no hole.
        if (q3 == kPadValue) result[--i] = u'\0';
        if (q2 == kPadValue) result[--i] = u'\0';
        j = 0;
    }
    result.resize(i);
    return result;
}

}  // namespace mRadix64
