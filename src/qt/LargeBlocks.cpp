// SPDX-License-Identifier: MIT
// Program-wide operator new and delete that give every block of 1 MiB or more a mapping of its
// own in whole 2 MiB pages, asking the kernel for huge pages there.
//
// Why: a multi-megabyte paste passes through a few buffers as large as the text (the box's text,
// its copy for the command, the result, the wrapped result), each freshly allocated. With 4 KiB
// pages each buffer costs one page fault per 4 KiB on first touch, and on virtual machines a
// fault costs microseconds: touching 100 MB took 0.3 s here, against 5 ms with 2 MiB pages. glibc
// maps such blocks itself (or reuses freed heap, which it trims back after a few such buffers)
// but leaves the page size to the system setting, which is usually "only where asked". A block
// wastes less than 2 MiB of rounding; only a handful are alive at a time. The block freed last
// is kept for the next one of about its size (see `kept`).
//
// Smaller blocks go to malloc as before. Sanitizer builds keep the standard operators, so that
// every block stays checked (see LargeBlocks.h).
#include "LargeBlocks.h"

#ifdef OSTRANE_LARGE_BLOCKS

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLarge = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
// The block's record sits in front of it; 64 bytes keep the block aligned for any vector type.
constexpr std::size_t kHeader = 64;
constexpr std::uint64_t kMark = 0x4F7374724C617267u;

struct Header {
    std::uint64_t mark;
    const void* block;  // the block itself: a second check that this is a record
    std::size_t length;
};
static_assert(sizeof(Header) <= kHeader);

std::uintptr_t RoundUp(std::uintptr_t n, std::uintptr_t to) {
    return (n + to - 1) / to * to;
}

// The block freed last, kept for the next request it fits without wasting more than a third of
// it. Text passes through chains of buffers of about one size (the box's text copied, trimmed
// and copied again, then decoded), and taking the last one again spares the kernel clearing
// fresh pages, which on a virtual machine costs more than filling them. Its pages after the
// first are given back lazily (MADV_FREE): the system takes them when it runs short.
std::atomic<Header*> kept{nullptr};

void Release(Header* header) noexcept {
    const std::size_t length = header->length;
    header->mark = 0;
    munmap(header, length);
}

// A block of size bytes starting 64 bytes past a 2 MiB boundary, in whole 2 MiB pages, or nullptr.
void* MapBlock(std::size_t size) noexcept {
    if (size > SIZE_MAX / 2) return nullptr;
    const std::size_t length = RoundUp(size + kHeader, kHugePage);
    if (Header* header = kept.exchange(nullptr)) {
        if (header->length >= length && header->length - length <= length / 2) {
            return reinterpret_cast<char*>(header) + kHeader;
        }
        Release(header);
    }
    // Over-map by one huge page to find an aligned start, then give the slack back.
    const std::size_t reserved = length + kHugePage;
    void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(base, kHugePage);
    if (start > base) munmap(raw, start - base);
    if (base + reserved > start + length) {
        munmap(reinterpret_cast<void*>(start + length), base + reserved - (start + length));
    }
    // Refused, the block simply keeps small pages.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    void* block = reinterpret_cast<void*>(start + kHeader);
    *reinterpret_cast<Header*>(start) = {kMark, block, length};
    return block;
}

// Whether p came from MapBlock. Only a pointer 64 bytes past a 2 MiB boundary can have; its
// record is then in the same 4 KiB page as p, which is mapped, so reading it is safe for any p.
bool IsMapped(const void* p) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    if (address % kHugePage != kHeader) return false;
    const auto* header = reinterpret_cast<const Header*>(address - kHeader);
    return header->mark == kMark && header->block == p;
}

// Keeps the block for the next request, giving back the one kept before.
void Keep(void* p) noexcept {
    auto* header = reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(p) - kHeader);
    if (header->length > kHugePage) {
        madvise(reinterpret_cast<char*>(header) + kHugePage, header->length - kHugePage, MADV_FREE);
    }
    if (Header* before = kept.exchange(header)) Release(before);
}

void* Allocate(std::size_t size) {
    if (size >= kLarge) {
        if (void* block = MapBlock(size)) return block;
    }
    // As the standard operator does: ask the new handler for room until it gives up.
    for (;;) {
        if (void* block = std::malloc(size ? size : 1)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void Free(void* p) noexcept {
    if (!p) return;
    if (IsMapped(p)) {
        Keep(p);
    } else {
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}

#endif
