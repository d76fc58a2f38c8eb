// SPDX-License-Identifier: MIT
// The line index of a text: where its lines start, and which of them hold tabs or wide
// characters (the only characters that make a row's cells differ from its characters).
#include "LargeTextIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "LargeText.h"
#include "Utf16.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

bool LargeText::IsWide(char16_t c) {
    // East Asian Wide and Fullwidth characters of the Basic Multilingual Plane. Nearly every
    // character is below the first range or between it and the second, and leaves at once.
    if (c < 0x1100) return false;
    if (c <= 0x115F) return true;
    if (c < 0x2329) return false;
    return c == 0x2329 || c == 0x232A || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) ||
           (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

namespace {

// A tab, or a character that may be wide: the wide ones are U+1100-U+115F and from U+2329 on,
// so the Latin, Greek, Cyrillic and typographic characters of ordinary text (U+2013, U+20AC,
// U+2122 ...) are no candidates.
inline bool MaybeSpecial(char16_t c) {
    return c == u'\t' || static_cast<char16_t>(c - 0x1100) < 0x60 || c >= 0x2329;
}

// Whether any of n characters is a candidate. Without branches, so that the compiler turns it
// into vector code: ordinary text is cleared at memory speed.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
bool AnyMaybeSpecial(const char16_t* chars, std::size_t n) {
    unsigned maybe = 0;
    for (std::size_t k = 0; k < n; ++k) maybe |= static_cast<unsigned>(MaybeSpecial(chars[k]));
    return maybe != 0;
}

}  // namespace

std::size_t LargeTextIndex::NextSpecial(const char16_t* chars, std::size_t from, std::size_t end) {
    constexpr std::size_t kBlock = 32;
    for (;;) {
        while (from + kBlock <= end && !AnyMaybeSpecial(chars + from, kBlock)) from += kBlock;
        const std::size_t stop = std::min(from + kBlock, end);
        while (from < stop && !MaybeSpecial(chars[from])) ++from;
        if (from == end) return end;
        // A candidate in the block (from < stop): the first, or one that is not wide after all.
        if (chars[from] == u'\t' || LargeText::IsWide(chars[from])) return from;
        ++from;
    }
}

// The line index of the whole text in one pass: its line breaks, and the tabs and wide
// characters of each line. Sixteen characters at a time where the processor allows; ordinary
// text has neither, and a block without a break or a candidate is passed over whole.
LargeText::Lines LargeText::IndexOf(std::u16string_view text) {
    std::vector<std::size_t> starts{0};
    std::vector<std::uint32_t> specials{0};
    const char16_t* chars = text.data();
    const std::size_t n = text.size();
    const auto mark = [&](std::size_t at) {
        const char16_t c = chars[at];
        if (c == u'\n') {
            starts.push_back(at + 1);
            specials.push_back(0);
        } else if (c == u'\t' || IsWide(c)) {
            ++specials.back();
        }
    };
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n'), tab = _mm_set1_epi16(u'\t');
    const __m128i jamo = _mm_set1_epi16(0x1100), jamoLast = _mm_set1_epi16(0x5F);
    const __m128i wideFrom = _mm_set1_epi16(0x2328), zero = _mm_setzero_si128();
    // Two mask bits per character that is a line break or may be special (see MaybeSpecial; the
    // unsigned comparisons are saturating subtractions that reach zero).
    const auto marks = [&](__m128i c) {
        const __m128i some = _mm_or_si128(_mm_cmpeq_epi16(c, lf), _mm_cmpeq_epi16(c, tab));
        const __m128i inJamo =
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, jamo), jamoLast), zero);
        const __m128i high = _mm_cmpeq_epi16(_mm_subs_epu16(wideFrom, c), zero);
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(some, _mm_or_si128(inJamo, high))));
    };
    for (; k + 16 <= n; k += 16) {
        const auto* block = reinterpret_cast<const __m128i*>(chars + k);
        const unsigned found = marks(_mm_loadu_si128(block)) | marks(_mm_loadu_si128(block + 1))
                                                                   << 16;
        for (unsigned m = found & 0x55555555u; m != 0; m &= m - 1) {
            mark(k + static_cast<std::size_t>(__builtin_ctz(m)) / 2);
        }
    }
#endif
    for (; k < n; ++k) {
        if (chars[k] == u'\n' || MaybeSpecial(chars[k])) mark(k);
    }
    return {std::move(starts), std::move(specials)};
}

std::size_t LargeTextIndex::NextSpecial(const char* bytes, std::size_t from, std::size_t end) {
    if (from >= end) return end;
    const void* tab = std::memchr(bytes + from, '\t', end - from);
    return tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - bytes) : end;
}

// The same for Windows-1252 bytes, where only a tab is special: 32 bytes a step, each block
// without a break or a tab passed over whole.
LargeText::Lines LargeText::IndexOf(std::string_view bytes) {
    std::vector<std::size_t> starts{0};
    std::vector<std::uint32_t> specials{0};
    const char* chars = bytes.data();
    const std::size_t n = bytes.size();
    const auto mark = [&](std::size_t at) {
        if (chars[at] == '\n') {
            starts.push_back(at + 1);
            specials.push_back(0);
        } else {
            ++specials.back();
        }
    };
    std::size_t k = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    const auto marks = [&](__m128i c) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, lf), _mm_cmpeq_epi8(c, tab))));
    };
    for (; k + 32 <= n; k += 32) {
        const auto* block = reinterpret_cast<const __m128i*>(chars + k);
        const unsigned found = marks(_mm_loadu_si128(block)) | marks(_mm_loadu_si128(block + 1))
                                                                   << 16;
        for (unsigned m = found; m != 0; m &= m - 1) {
            mark(k + static_cast<std::size_t>(__builtin_ctz(m)));
        }
    }
#endif
    for (; k < n; ++k) {
        if (chars[k] == '\n' || chars[k] == '\t') mark(k);
    }
    return {std::move(starts), std::move(specials)};
}

LargeText::Lines LargeText::IndexOf(const Store& text) {
    return text.narrow ? IndexOf(std::string_view(text.bytes)) : IndexOf(text.chars);
}

bool LargeText::IndexLines(const std::string& bytes, std::size_t lineLength, Lines& lines) {
    // Only where the breaks must be is read: lines of Base64 characters hold no tab.
    const std::size_t n = bytes.size();
    const std::size_t stride = lineLength + 1;
    if (lineLength == 0 || n == 0) return false;
    std::size_t count = 0;
    for (std::size_t read = 0; read < n; read += stride) {
        if (n - read < 2) return false;
        if (bytes[read + std::min(lineLength, n - read - 1)] != '\n') return false;
        ++count;
    }
    std::vector<std::size_t> starts;
    starts.reserve(count + 1);
    for (std::size_t read = 0; read < n; read += stride) starts.push_back(read);
    starts.push_back(n);
    lines.specials.assign(starts.size(), 0);
    lines.starts = std::move(starts);
    return true;
}

bool LargeText::IndexLines(std::u16string& text, std::size_t lineLength, Lines& lines) {
    // The shape checked first, two characters a line: the breaks where they should be, and
    // nothing after the last. A line holds only Base64 characters, which are neither tabs nor
    // wide, so its characters need not be read.
    const std::size_t n = text.size();
    const std::size_t stride = lineLength + 2;
    if (lineLength == 0 || n == 0) return false;
    for (std::size_t read = 0; read < n; read += stride) {
        if (n - read < 3) return false;
        const std::size_t breakAt = read + std::min(lineLength, n - read - 2);
        if (text[breakAt] != u'\r' || text[breakAt + 1] != u'\n') return false;
    }
    std::vector<std::size_t> starts;
    starts.reserve(n / stride + 2);
    starts.push_back(0);
    char16_t* const chars = text.data();
    std::size_t write = 0;
    for (std::size_t read = 0; read < n; read += stride) {
        const std::size_t length = std::min(lineLength, n - read - 2);
        std::memmove(chars + write, chars + read, length * sizeof(char16_t));
        write += length;
        chars[write++] = u'\n';
        starts.push_back(write);
    }
    text.resize(write);
    lines.specials.assign(starts.size(), 0);
    lines.starts = std::move(starts);
    return true;
}

std::uint32_t LargeText::CountSpecials(std::u16string_view text) {
    std::uint32_t count = 0;
    const std::size_t n = text.size();
    for (std::size_t k = LargeTextIndex::NextSpecial(text.data(), 0, n); k < n;
         k = LargeTextIndex::NextSpecial(text.data(), k + 1, n)) {
        ++count;
    }
    return count;
}

std::uint32_t LargeText::CountSpecials(std::string_view bytes) {
    return static_cast<std::uint32_t>(std::count(bytes.begin(), bytes.end(), '\t'));
}

void LargeText::CountSpecialLines(std::size_t firstLine, std::size_t lastLine) {
    WithChars([&](const auto chars) {
        for (std::size_t line = firstLine; line <= lastLine; ++line) {
            lineSpecials_[line] =
                CountSpecials(chars.substr(lineStarts_[line], LineEnd(line) - lineStarts_[line]));
        }
    });
}
