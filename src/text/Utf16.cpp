// SPDX-License-Identifier: MIT
#include "Utf16.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Windows1252.h"

namespace Utf16 {

std::u16string FromCodePoint(char32_t c) {
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

LineAndColumn LineAndColumnOf(std::u16string_view text, std::size_t position) {
    LineAndColumn at{1, 1};
    for (std::size_t k = 0; k < position && k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == u'\n' || (c == u'\r' && (k + 1 >= text.size() || text[k + 1] != u'\n'))) {
            ++at.line;
            at.column = 1;
        } else if (c != u'\r' && !IsSecondOfPair(text, k)) {
            ++at.column;
        }
    }
    return at;
}

// Eight characters at a time where the processor allows: the texts are megabytes long and nearly
// all of them are not c.
std::size_t Find(const char16_t* text, std::size_t from, std::size_t n, char16_t c) {
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    for (; from + 32 <= n; from += 32) {
        const auto* p = reinterpret_cast<const __m128i*>(text + from);
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(p), needle);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), needle);
        const __m128i d = _mm_cmpeq_epi16(_mm_loadu_si128(p + 2), needle);
        const __m128i e = _mm_cmpeq_epi16(_mm_loadu_si128(p + 3), needle);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)))) break;
    }
    for (; from + 8 <= n; from += 8) {
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from)), needle));
        if (mask)
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#endif
    for (; from < n; ++from) {
        if (text[from] == c) return from;
    }
    return n;
}

std::size_t FindLineBreak(const char16_t* text, std::size_t from, std::size_t n) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
    for (; from + 16 <= n; from += 16) {
        const auto* p = reinterpret_cast<const __m128i*>(text + from);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf)),
                         _mm_or_si128(_mm_cmpeq_epi16(b, cr), _mm_cmpeq_epi16(b, lf)));
        if (_mm_movemask_epi8(hits)) break;
    }
#endif
    for (; from < n; ++from) {
        if (text[from] == u'\r' || text[from] == u'\n') return from;
    }
    return n;
}

namespace {

// A hash of a stream of code units, eight at a time in two lanes that do not wait on each other;
// a multiply and a shift per word mix every bit of it into its lane. The stream is cut into words
// from its start, whatever runs it comes in, so the hash is that of the stream alone.
class StreamHash {
  public:
    void Add(const char16_t* chars, std::size_t n) {
        length_ += n;
        for (; pending_ > 0 && n > 0; --n) Put(*chars++);
        for (; n >= 8; chars += 8, n -= 8) Mix(chars);
        for (; n > 0; --n) Put(*chars++);
    }
    CrLfDigest Result() {
        while (pending_ > 0) Put(0);  // the length tells a padded stream from a longer one
        return {Scramble(lanes_[0] ^ Scramble(lanes_[1] + length_)), length_};
    }

  private:
    static std::uint64_t Scramble(std::uint64_t h) {
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    void Mix(const char16_t* eight) {
        std::uint64_t words[2];
        std::memcpy(words, eight, sizeof words);
        lanes_[0] = Scramble(lanes_[0] ^ words[0]);
        lanes_[1] = Scramble(lanes_[1] ^ words[1]);
    }
    void Put(char16_t c) {
        buffer_[pending_++] = c;
        if (pending_ == 8) {
            Mix(buffer_);
            pending_ = 0;
        }
    }
    std::uint64_t lanes_[2] = {14695981039346656037ull, 1099511628211ull};
    char16_t buffer_[8] = {};
    std::size_t pending_ = 0;
    std::size_t length_ = 0;
};

}  // namespace

CrLfDigest DigestAsCrLf(std::u16string_view text) {
    StreamHash hash;
    const char16_t* chars = text.data();
    const std::size_t n = text.size();
    for (std::size_t from = 0; from < n;) {
        const std::size_t lineBreak = FindLineBreak(chars, from, n);
        hash.Add(chars + from, lineBreak - from);
        if (lineBreak == n) break;
        hash.Add(u"\r\n", 2);
        from = lineBreak + 1;
        if (chars[lineBreak] == u'\r' && from < n && chars[from] == u'\n') ++from;
    }
    return hash.Result();
}

namespace {

// The first position from `from` on that holds a CR or LF byte, or n.
std::size_t FindLineBreakByte(const char* text, std::size_t from, std::size_t n) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; from + 16 <= n; from += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf)));
        if (hits != 0)
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; from < n; ++from) {
        if (text[from] == '\r' || text[from] == '\n') return from;
    }
    return n;
}

}  // namespace

CrLfDigest DigestWindows1252AsCrLf(std::string_view bytes) {
    // Each line's characters widened a piece at a time into a buffer that stays in the cache.
    StreamHash hash;
    constexpr std::size_t kPiece = 2048;
    char16_t piece[kPiece];
    const char* chars = bytes.data();
    const std::size_t n = bytes.size();
    for (std::size_t from = 0; from < n;) {
        const std::size_t lineBreak = FindLineBreakByte(chars, from, n);
        for (std::size_t k = from; k < lineBreak; k += kPiece) {
            const std::size_t count = std::min(kPiece, lineBreak - k);
            // Every byte is its own character but for the 0x80-0x9F row: widened as they are
            // (which the compiler does in vector code), that row then looked up.
            const auto* in = reinterpret_cast<const unsigned char*>(chars + k);
            bool row80 = false;
            for (std::size_t j = 0; j < count; ++j) {
                piece[j] = in[j];
                row80 |= (in[j] & 0xE0) == 0x80;
            }
            if (row80) {
                for (std::size_t j = 0; j < count; ++j) piece[j] = Windows1252::ToChar(in[j]);
            }
            hash.Add(piece, count);
        }
        if (lineBreak == n) break;
        hash.Add(u"\r\n", 2);
        from = lineBreak + 1;
        if (chars[lineBreak] == '\r' && from < n && chars[from] == '\n') ++from;
    }
    return hash.Result();
}

std::u16string ToLf(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t from = 0;
    while (from < n) {
        const std::size_t cr = Find(p, from, n, u'\r');
        out.append(p + from, cr - from);
        if (cr == n) break;
        out.push_back(u'\n');
        from = cr + 1;
        if (from < n && p[from] == u'\n') ++from;  // CR LF: one break
    }
    return out;
}

void ToLfInPlace(std::u16string& text) {
    char16_t* p = text.data();
    const std::size_t n = text.size();
    // Each run between CRs moves back by the LFs dropped so far; a text without CR stays put.
    std::size_t from = Find(p, 0, n, u'\r');
    std::size_t to = from;
    while (from < n) {
        p[to++] = u'\n';
        ++from;
        if (from < n && p[from] == u'\n') ++from;  // CR LF: one break
        const std::size_t cr = Find(p, from, n, u'\r');
        if (to != from) std::memmove(p + to, p + from, (cr - from) * sizeof(char16_t));
        to += cr - from;
        from = cr;
    }
    text.resize(to);
}

std::u16string ToCrLf(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t c = text[k];
        if (c == u'\r') {
            out += u"\r\n";
            if (k + 1 < text.size() && text[k + 1] == u'\n') ++k;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace Utf16
