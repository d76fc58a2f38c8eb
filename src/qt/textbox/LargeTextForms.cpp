// SPDX-License-Identifier: MIT
// The two forms the text is held in, one Windows-1252 byte a character or UTF-16, and the moves
// between them and the program's UTF-16 with CR LF breaks.
#include <algorithm>
#include <cstddef>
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

namespace {

// Characters whose byte is their own value: ASCII and U+00A0-U+00FF, most of any text.
inline bool IsOwnByte(char16_t c) {
    return c < 0x80 || static_cast<char16_t>(c - 0xA0) < 0x60;
}

// Whether all of n characters are their own bytes. Without branches, so that the compiler
// turns it into vector code.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
bool AllOwnBytes(const char16_t* chars, std::size_t n) {
    unsigned own = 1;
    for (std::size_t k = 0; k < n; ++k) own &= static_cast<unsigned>(IsOwnByte(chars[k]));
    return own != 0;
}

constexpr std::size_t kBlock = 32;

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
    const char16_t* chars = text.data();
    const std::size_t n = text.size();
    std::size_t k = 0;
    for (;;) {
        while (k + kBlock <= n && AllOwnBytes(chars + k, kBlock)) k += kBlock;
        const std::size_t stop = std::min(k + kBlock, n);
        for (; k < stop; ++k) {
            if (Windows1252::kCharToByte[chars[k]] == Windows1252::kNoByte) return false;
        }
        if (k == n) return true;
    }
}

std::string LargeTextIndex::NarrowOf(std::u16string_view fitting) {
    std::string bytes(fitting.size(), '\0');
    char* out = bytes.data();
    const char16_t* chars = fitting.data();
    const std::size_t n = fitting.size();
    std::size_t k = 0;
    for (; k + kBlock <= n; k += kBlock) {
        if (AllOwnBytes(chars + k, kBlock)) {
            for (std::size_t j = k; j < k + kBlock; ++j) out[j] = static_cast<char>(chars[j]);
            continue;
        }
        for (std::size_t j = k; j < k + kBlock; ++j) {
            out[j] = static_cast<char>(Windows1252::kCharToByte[chars[j]]);
        }
    }
    for (; k < n; ++k) out[k] = static_cast<char>(Windows1252::kCharToByte[chars[k]]);
    return bytes;
}

LargeText::Store LargeText::StoreOf(std::u16string_view text) {
    Store store;
    if (Fits(text)) {
        store.bytes = LargeTextIndex::NarrowOf(text);
        BytesToLf(store.bytes);
    } else {
        store.chars = Utf16::ToLf(text);
        store.narrow = false;
    }
    return store;
}

LargeText::Store LargeText::StoreOf(std::u16string&& text) {
    Store store;
    if (Fits(text)) {
        store.bytes = LargeTextIndex::NarrowOf(text);
        std::u16string().swap(text);  // its memory goes before the pass over the bytes
        BytesToLf(store.bytes);
    } else {
        Utf16::ToLfInPlace(text);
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
    std::u16string chars = Windows1252::FromBytes(text_.bytes);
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
    const char* bytes = text_.bytes.data();
    for (std::size_t k = from; k < to; ++k) *out++ = CharOf(bytes[k]);
}

std::u16string LargeText::Slice(std::size_t from, std::size_t to) const {
    std::u16string slice(to - from, u'\0');
    CopySlice(from, to, slice.data());
    return slice;
}

std::u16string LargeText::WithCrLf() const {
    std::u16string out(Size() + lineStarts_.size() - 1, u'\0');
    char16_t* write = out.data();
    for (std::size_t line = 0; line < lineStarts_.size(); ++line) {
        if (line > 0) {
            *write++ = u'\r';
            *write++ = u'\n';
        }
        CopySlice(lineStarts_[line], LineEnd(line), write);
        write += LineEnd(line) - lineStarts_[line];
    }
    return out;
}

std::optional<std::string> LargeText::NarrowWithCrLf() const {
    if (!text_.narrow) return std::nullopt;
    std::string out(Size() + lineStarts_.size() - 1, '\0');
    char* write = out.data();
    for (std::size_t line = 0; line < lineStarts_.size(); ++line) {
        if (line > 0) {
            *write++ = '\r';
            *write++ = '\n';
        }
        const std::size_t length = LineEnd(line) - lineStarts_[line];
        std::memcpy(write, text_.bytes.data() + lineStarts_[line], length);
        write += length;
    }
    return out;
}
