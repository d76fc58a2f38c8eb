// SPDX-License-Identifier: MIT
#include "mStripStr.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "Utf16.h"

namespace mStripStr {

std::u16string StripStr(std::u16string& text, const std::u16string& find,
                        const std::u16string& replacement, const std::function<void()>& yield) {
    if (find.empty()) return std::move(text);
    const char16_t target = find.front();
    // Found eight characters at a time: most pasted texts hold none at all.
    const auto next = [&](std::size_t from) {
        const std::size_t at = Utf16::Find(text.data(), from, text.size(), target);
        return at < text.size() ? at : std::u16string::npos;
    };
    std::size_t p = next(0);
    if (p == std::u16string::npos) return std::move(text);

    if (replacement.empty() && !yield) {
        // The common case, removal: compact in place.
        text.erase(std::remove(text.begin() + static_cast<std::ptrdiff_t>(p), text.end(), target),
                   text.end());
        return std::move(text);
    }

    // Walk the occurrences with a moving start instead of cutting the text after each one,
    // which would copy the rest of the text every time.
    const std::size_t hits = static_cast<std::size_t>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(p), text.end(), target));
    std::u16string result;
    result.reserve(text.size() - hits + hits * replacement.size());
    std::size_t start = 0;
    while (p != std::u16string::npos) {
        result.append(text, start, p - start);
        result.append(replacement);
        start = p + 1;
        p = next(start);
        if (yield) yield();
    }
    result.append(text, start, std::u16string::npos);
    return result;
}

std::u16string& StripLeading(std::u16string& text, const std::u16string& ch) {
    if (!ch.empty()) {
        const std::size_t first = text.find_first_not_of(ch.front());
        text.erase(0, first == std::u16string::npos ? text.size() : first);
    }
    return text;
}

std::u16string& StripTrailing(std::u16string& text, const std::u16string& ch) {
    if (!ch.empty()) {
        const std::size_t last = text.find_last_not_of(ch.front());
        text.erase(last == std::u16string::npos ? 0 : last + 1);
    }
    return text;
}

}  // namespace mStripStr
