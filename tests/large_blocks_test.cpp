// SPDX-License-Identifier: MIT
// The program's allocator for multi-megabyte blocks: where its blocks start, and which freed
// blocks it keeps and hands out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "LargeBlocks.h"

namespace {

TEST(LargeBlocks, LargeBlocksStartJustPastAHugePageAndFreedOnesAreReused) {
#ifndef OSTRANE_LARGE_BLOCKS
    GTEST_SKIP() << "the standard operators are in use here";
#else
    const std::size_t sizes[] = {16, 4000, (1u << 20) - 1, 1u << 20, 9u << 20};
    for (std::size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(::operator new(size));
        block[0] = 1;
        block[size - 1] = 2;
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        if (size >= (1u << 20)) {
            EXPECT_EQ(address % (2u << 20), 64u) << size;
        }
        EXPECT_EQ(address % 16, 0u) << size;
        ::operator delete(block);
    }
    // Blocks freed lately serve the next requests they fit, each the smallest that fits, every
    // page of it usable.
    auto* eight = static_cast<unsigned char*>(::operator new(8u << 20));
    auto* twenty = static_cast<unsigned char*>(::operator new(20u << 20));
    ::operator delete(eight);
    ::operator delete(twenty);
    auto* again = static_cast<unsigned char*>(::operator new((8u << 20) - 100));
    EXPECT_EQ(again, eight);
    std::fill(again, again + (8u << 20) - 100, 0x5A);
    EXPECT_EQ(again[(8u << 20) - 101], 0x5A);
    auto* large = static_cast<unsigned char*>(::operator new(18u << 20));
    EXPECT_EQ(large, twenty);
    large[(18u << 20) - 1] = 1;
    large[1000] = 0x6B;
    ::operator delete(large);
    ::operator delete(again);
    // Nothing kept holds 30 MB: the block nearest in size, if at least half as large (the 20 MB
    // one), grows to it, and the pages it had come along (what it held is still there, though it
    // moved to a new boundary).
    auto* grown = static_cast<unsigned char*>(::operator new(30u << 20));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % (2u << 20), 64u);
    EXPECT_EQ(grown[1000], 0x6B);
    std::fill(grown, grown + (30u << 20), 1);
    // A kept block up to twice the size asked for serves it as it is.
    auto* within = static_cast<unsigned char*>(::operator new(5u << 20));
    EXPECT_EQ(within, eight);
    std::fill(within, within + (5u << 20), 2);
    EXPECT_EQ(grown[(30u << 20) - 1], 1);
    ::operator delete(within);
    ::operator delete(grown);
    // A request that no kept block serves gives back smaller kept blocks only: the larger ones
    // stay for the larger buffers that come next.
    void* small = ::operator new(3u << 20);
    auto* again8 = static_cast<unsigned char*>(::operator new(8u << 20));
    EXPECT_EQ(again8, eight);
    ::operator delete(again8);
    ::operator delete(small);
    // A large string is an ordinary string.
    std::u16string big(6u << 20, u'x');
    big.back() = u'y';
    std::u16string copy = big;
    EXPECT_EQ(copy, big);
#endif
}

}  // namespace
