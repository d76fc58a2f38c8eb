// SPDX-License-Identifier: MIT
// Whether this build replaces operator new and delete with the large-block ones of
// LargeBlocks.cpp: on Linux, except in sanitizer builds, which keep the standard operators so
// that every block stays checked. Defines OSTRANE_LARGE_BLOCKS when they are in use.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OSTRANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define OSTRANE_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(OSTRANE_SANITIZED)
#define OSTRANE_LARGE_BLOCKS 1
#endif
