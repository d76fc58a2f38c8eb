// SPDX-License-Identifier: MIT
#include "QtText.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

QString QStringOf(std::u16string_view text) {
    QString copy(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* data = reinterpret_cast<char16_t*>(copy.data());
#ifdef __linux__
    // From 32 MiB on glibc always maps a block of its own, so advising its pages touches no
    // other block.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const std::size_t bytes = text.size() * sizeof(char16_t);
    if (bytes >= (std::size_t{32} << 20)) {
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
        const std::uintptr_t last = (begin + bytes) / kHugePage * kHugePage;
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    std::copy(text.begin(), text.end(), data);
    return copy;
}
