// SPDX-License-Identifier: MIT
// The two forms the text is held in, one Windows-1252 byte a character or UTF-16, and the moves
// between them and the program's UTF-16 with CR LF breaks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "LargeText.h"
#include "LargeTextIndex.h"
#include "Utf16.h"
#include "Windows1252.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The characters of n bytes. Sixteen at a time where the processor allows: a block without a
// byte of 0x80-0x9F (the only ones that are not their own character) is zero-extended whole.
void WidenBytes(const char* bytes, std::size_t n, char16_t* out) {
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i span = _mm_set1_epi8(0x20);
    for (; k + 16 <= n; k += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        // b - 0x80 below 0x20, unsigned: compared as signed after flipping the top bit.
        const __m128i offset = _mm_xor_si128(_mm_sub_epi8(b, low), low);
        const __m128i high = _mm_cmplt_epi8(offset, _mm_xor_si128(span, low));
        if (_mm_movemask_epi8(high) != 0) {
            for (std::size_t j = k; j < k + 16; ++j) {
                out[j] = Windows1252::ToChar(static_cast<unsigned char>(bytes[j]));
            }
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(b, zero));
    }
#endif
    for (; k < n; ++k) out[k] = Windows1252::ToChar(static_cast<unsigned char>(bytes[k]));
}

// The bytes of n characters to out (when out is not null), or false at the first character
// that has none. Sixteen at a time where the processor allows: a block of characters that are
// their own bytes (up to U+00FF but for U+0080-U+009F), as nearly all are, is packed whole.
bool NarrowRun(const char16_t* chars, std::size_t n, char* out) {
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(0xFF);
    const __m128i c1 = _mm_set1_epi16(0x80), c1Last = _mm_set1_epi16(0x1F);
    // All 16 bits of a lane set where the character is its own byte.
    const auto own = [&](__m128i c) {
        const __m128i small = _mm_cmpeq_epi16(_mm_subs_epu16(c, top), zero);
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, c1), c1Last), zero);
        return _mm_andnot_si128(control, small);
    };
    for (; k + 16 <= n; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + k + 8));
        if (_mm_movemask_epi8(_mm_and_si128(own(a), own(b))) == 0xFFFF) {
            if (out) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
            continue;
        }
        for (std::size_t j = k; j < k + 16; ++j) {
            const std::int16_t byte = Windows1252::kCharToByte[chars[j]];
            if (byte == Windows1252::kNoByte) return false;
            if (out) out[j] = static_cast<char>(byte);
        }
    }
#endif
    for (; k < n; ++k) {
        const std::int16_t byte = Windows1252::kCharToByte[chars[k]];
        if (byte == Windows1252::kNoByte) return false;
        if (out) out[k] = static_cast<char>(byte);
    }
    return true;
}

// Line breaks of any kind made LF, in place.
void BytesToLf(std::string& text) {
    const void* cr = std::memchr(text.data(), '\r', text.size());
    if (!cr) return;
    char* const chars = text.data();
    const std::size_t n = text.size();
    std::size_t write = static_cast<std::size_t>(static_cast<const char*>(cr) - chars);
    for (std::size_t read = write; read < n; ++read) {
        if (chars[read] == '\r') {
            chars[write++] = '\n';
            if (read + 1 < n && chars[read + 1] == '\n') ++read;
        } else {
            chars[write++] = chars[read];
        }
    }
    text.resize(write);
}

}  // namespace

bool LargeText::Fits(std::u16string_view text) {
    return NarrowRun(text.data(), text.size(), nullptr);
}

bool LargeTextIndex::Narrow(std::u16string_view text, std::string& bytes) {
    // A piece at a time, each made room for while the one before is still in the cache, rather
    // than the whole string zeroed first and written again.
    constexpr std::size_t kPiece = 4096;
    bytes.reserve(bytes.size() + text.size());
    for (std::size_t k = 0; k < text.size(); k += kPiece) {
        const std::size_t length = std::min(kPiece, text.size() - k);
        const std::size_t at = bytes.size();
        bytes.resize(at + length);
        if (!NarrowRun(text.data() + k, length, bytes.data() + at)) return false;
    }
    return true;
}

LargeText::Store LargeText::StoreOf(std::u16string_view text) {
    Store store;
    if (LargeTextIndex::Narrow(text, store.bytes)) {
        BytesToLf(store.bytes);
    } else {
        std::string().swap(store.bytes);
        store.chars = Utf16::ToLf(text);
        store.narrow = false;
    }
    return store;
}

LargeText::Store LargeText::StoreOf(std::u16string&& text, bool lf) {
    Store store;
    if (LargeTextIndex::Narrow(text, store.bytes)) {
        std::u16string().swap(text);  // its memory goes before the pass over the bytes
        if (!lf) BytesToLf(store.bytes);
    } else {
        std::string().swap(store.bytes);
        if (!lf) Utf16::ToLfInPlace(text);
        store.chars = std::move(text);
        store.narrow = false;
    }
    return store;
}

LargeText::Store LargeText::StoreOf(std::string&& bytes) {
    Store store;
    BytesToLf(bytes);
    store.bytes = std::move(bytes);
    return store;
}

bool LargeText::Store::operator==(const Store& other) const {
    if (narrow == other.narrow) return narrow ? bytes == other.bytes : chars == other.chars;
    // A text widened once may hold only characters that have bytes.
    const std::string& b = narrow ? bytes : other.bytes;
    const std::u16string& c = narrow ? other.chars : chars;
    if (b.size() != c.size()) return false;
    for (std::size_t k = 0; k < b.size(); ++k) {
        if (CharOf(b[k]) != c[k]) return false;
    }
    return true;
}

void LargeText::Widen() {
    // Made whole before the bytes go: running out leaves the narrow text as it was. The index
    // holds as it is, as positions and tabs stay where they are.
    std::u16string chars(text_.bytes.size(), u'\0');
    WidenBytes(text_.bytes.data(), text_.bytes.size(), chars.data());
    text_.chars.swap(chars);
    std::string().swap(text_.bytes);
    text_.narrow = false;
}

void LargeText::CopySlice(std::size_t from, std::size_t to, char16_t* out) const {
    if (!text_.narrow) {
        std::copy(text_.chars.begin() + static_cast<std::ptrdiff_t>(from),
                  text_.chars.begin() + static_cast<std::ptrdiff_t>(to), out);
        return;
    }
    WidenBytes(text_.bytes.data() + from, to - from, out);
}

std::u16string LargeText::Slice(std::size_t from, std::size_t to) const {
    std::u16string slice(to - from, u'\0');
    CopySlice(from, to, slice.data());
    return slice;
}

std::u16string LargeText::WithCrLf() const {
    std::u16string out;
    out.reserve(Size() + lineStarts_.size() - 1);
    for (std::size_t line = 0; line < lineStarts_.size(); ++line) {
        if (line > 0) out += u"\r\n";
        // Each line made room for and written while in the cache.
        const std::size_t at = out.size(), length = LineEnd(line) - lineStarts_[line];
        out.resize(at + length);
        CopySlice(lineStarts_[line], lineStarts_[line] + length, out.data() + at);
    }
    return out;
}

std::optional<std::string> LargeText::NarrowWithCrLf() const {
    if (!text_.narrow) return std::nullopt;
    std::string out;
    out.reserve(Size() + lineStarts_.size() - 1);
    for (std::size_t line = 0; line < lineStarts_.size(); ++line) {
        if (line > 0) out += "\r\n";
        out.append(text_.bytes, lineStarts_[line], LineEnd(line) - lineStarts_[line]);
    }
    return out;
}
