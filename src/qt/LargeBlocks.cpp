// SPDX-License-Identifier: MIT
// Program-wide operator new and delete that give every block of 1 MiB or more a mapping of its
// own in whole 2 MiB pages, asking the kernel for huge pages there, and keep the blocks freed
// lately for the next requests, grown to size when none is large enough.
//
// Why: a multi-megabyte paste passes through a few buffers as large as the text (the box's text,
// its copy for the command, the result, the wrapped result). With 4 KiB pages each buffer costs
// one page fault per 4 KiB on first touch, and on virtual machines a fault costs microseconds:
// 25 600 faults for 100 MB, where 2 MiB pages take 50. glibc maps such blocks itself (or reuses
// freed heap, which it trims back after a few such buffers) but leaves the page size to the
// system setting, which is usually "only where asked". A block wastes less than 2 MiB of
// rounding.
//
// Memory given back to the kernel is worse than that on a virtual machine that hands freed pages
// to its host: each page comes back through the host, at a fraction of the speed of memory the
// process kept. So freed blocks are kept (see `Kept`), their pages marked free lazily
// (MADV_FREE): the system takes them when it runs short, and until then the next command's
// buffers come in at the speed of memory. The benchmark runs with and without these blocks
// (bench/README.md), to measure what they gain. A request no kept block fits (the result
// of a larger text, say) takes the nearest smaller one grown: growing moves the pages it has,
// so only the difference is new, and the process holds fewer blocks in all.
//
// Smaller blocks go to malloc as before. Sanitizer builds keep the standard operators, so that
// every block stays checked (see LargeBlocks.h).
#include "LargeBlocks.h"

#ifdef OSTRANE_LARGE_BLOCKS

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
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

void Release(Header* header) noexcept {
    const std::size_t length = header->length;
    header->mark = 0;
    munmap(header, length);
}

// Whether a block of have bytes serves length bytes as it is: at most half of it unused. (Cutting
// a larger block to size would only give back pages that the next larger buffer faults in again.)
bool Fits(std::size_t have, std::size_t length) noexcept {
    return have >= length && have - length <= length;
}

// The blocks freed lately, oldest first, kept for the next requests they fit. Text passes through
// chains of buffers of about one size (the box's text copied, encoded, the result copied into the
// box), and the next command asks for the same sizes again. At most kKeptBlocks blocks and
// kKeptBytes in all. A Decode of a whole message passes through buffers of two sizes (the
// message, and the part it takes, each with the box's line index): with 8 blocks, every other
// such Decode found the blocks it needed given back and faulted them in afresh.
class Kept {
  public:
    static constexpr std::size_t kKeptBlocks = 12;
    static constexpr std::size_t kKeptBytes = std::size_t{1} << 30;

    // A kept block for length bytes, taken out, or nullptr: the smallest that fits; else the
    // largest smaller one, if at least half as large, for Grow (its pages go with it, so only
    // the difference is new to the process). When none is near, the oldest of the smaller ones,
    // as many bytes as asked for, are given back first: the new block takes their place in
    // memory instead of adding to it. Larger ones stay, for the larger buffers that come next (a
    // small miss giving back a result-sized block made the next command fault in a fresh one).
    Header* Take(std::size_t length) noexcept {
        Header* surplus[kKeptBlocks];
        std::size_t dropped = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            std::size_t best = count_;
            std::size_t nearest = count_;
            for (std::size_t k = 0; k < count_; ++k) {
                const std::size_t have = blocks_[k]->length;
                if (Fits(have, length) && (best == count_ || have < blocks_[best]->length)) {
                    best = k;
                }
                if (have < length && length <= 2 * have &&
                    (nearest == count_ || have > blocks_[nearest]->length)) {
                    nearest = k;
                }
            }
            if (best < count_) {
                Header* header = blocks_[best];
                Remove(best);
                return header;
            }
            if (nearest < count_) {
                Header* header = blocks_[nearest];
                Remove(nearest);
                return header;  // for Grow, outside the lock
            }
            for (std::size_t k = 0, freed = 0; k < count_ && freed < length;) {
                if (blocks_[k]->length >= length) {
                    ++k;
                    continue;
                }
                freed += blocks_[k]->length;
                surplus[dropped++] = blocks_[k];
                Remove(k);
            }
        }
        for (std::size_t k = 0; k < dropped; ++k) Release(surplus[k]);
        return nullptr;
    }

    // Keeps the block, giving back the oldest ones beyond the limits.
    void Put(Header* header) noexcept {
        if (header->length > kKeptBytes) {
            Release(header);
            return;
        }
        Header* surplus[kKeptBlocks + 1];
        std::size_t dropped = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            while (count_ == kKeptBlocks || bytes_ + header->length > kKeptBytes) {
                surplus[dropped++] = blocks_[0];
                Remove(0);
            }
            blocks_[count_++] = header;
            bytes_ += header->length;
        }
        for (std::size_t k = 0; k < dropped; ++k) Release(surplus[k]);
    }

    // Gives every kept block back; false when none was kept.
    bool ReleaseAll() noexcept {
        Header* all[kKeptBlocks];
        std::size_t n = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            while (count_ > 0) {
                all[n++] = blocks_[0];
                Remove(0);
            }
        }
        for (std::size_t k = 0; k < n; ++k) Release(all[k]);
        return n > 0;
    }

  private:
    void Remove(std::size_t k) noexcept {
        bytes_ -= blocks_[k]->length;
        for (; k + 1 < count_; ++k) blocks_[k] = blocks_[k + 1];
        --count_;
    }

    std::mutex lock_;
    Header* blocks_[kKeptBlocks] = {};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

Kept kept;

// The kept block grown to length bytes, or nullptr (the block given back) when the system
// refuses. It moves to a new 2 MiB boundary with room after it: the pages it has go along, only
// the new ones are faulted in.
Header* Grow(Header* header, std::size_t length) noexcept {
    const std::size_t have = header->length;
    const std::size_t reserved = length + kHugePage;
    void* raw =
        mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) {
        Release(header);
        return nullptr;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(base, kHugePage);
    // The move replaces the reserved pages it lands on; the reservation's slack goes back.
    if (mremap(header, have, length, MREMAP_MAYMOVE | MREMAP_FIXED,
               reinterpret_cast<void*>(start)) == MAP_FAILED) {
        munmap(raw, reserved);
        Release(header);
        return nullptr;
    }
    if (start > base) munmap(raw, start - base);
    if (base + reserved > start + length) {
        munmap(reinterpret_cast<void*>(start + length), base + reserved - (start + length));
    }
    auto* moved = reinterpret_cast<Header*>(start);
    moved->block = reinterpret_cast<char*>(start) + kHeader;
    moved->length = length;
    return moved;
}

// A block of size bytes starting 64 bytes past a 2 MiB boundary, in whole 2 MiB pages, or nullptr.
void* MapBlock(std::size_t size) noexcept {
    if (size > SIZE_MAX / 2) return nullptr;
    const std::size_t length = RoundUp(size + kHeader, kHugePage);
    if (Header* header = kept.Take(length)) {
        if (header->length < length) header = Grow(header, length);
        if (header) return reinterpret_cast<char*>(header) + kHeader;
    }
    // Over-map by one huge page to find an aligned start, then give the slack back.
    const std::size_t reserved = length + kHugePage;
    void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Memory kept for later is no reason to fail: with it given back, once more.
    if (raw == MAP_FAILED && kept.ReleaseAll()) {
        raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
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

// Keeps the block for the next requests; the system may take its pages meanwhile.
void Keep(void* p) noexcept {
    auto* header = reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(p) - kHeader);
    if (header->length > kHugePage) {
        madvise(reinterpret_cast<char*>(header) + kHugePage, header->length - kHugePage, MADV_FREE);
    }
    kept.Put(header);
}

void* Allocate(std::size_t size) {
    if (size >= kLarge) {
        if (void* block = MapBlock(size)) return block;
    }
    // As the standard operator does: ask the new handler for room until it gives up.
    for (;;) {
        if (void* block = std::malloc(size ? size : 1)) return block;
        if (kept.ReleaseAll()) continue;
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
