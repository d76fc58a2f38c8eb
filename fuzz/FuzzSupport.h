// SPDX-License-Identifier: MIT
// Shared by the fuzz targets: turning the fuzzer's bytes into text, and failing loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReferenceCodec.h"

// Aborts with the failed condition, so that libFuzzer (or the replay runner) reports the input.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : FuzzFail(#condition, __FILE__, __LINE__))

[[noreturn]] inline void FuzzFail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

// The text a fuzzer input stands for. A byte stands for the character of the same code, so that
// letters, "=", "-", spaces and line breaks are one mutation away; two escapes reach the rest:
//   0xFE b     the Windows-1252 character of byte b (the euro sign for 0x80, ...)
//   0xFF h l   the code unit h * 256 + l, surrogates included
// An escape cut short by the end of the input is dropped.
inline std::u16string FuzzText(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size);
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == 0xFE && k + 1 < size) {
            text.push_back(Reference::CharOf(data[++k]));
        } else if (data[k] == 0xFF && k + 2 < size) {
            text.push_back(static_cast<char16_t>(data[k + 1] << 8 | data[k + 2]));
            k += 2;
        } else if (data[k] < 0xFE) {
            text.push_back(data[k]);
        }
    }
    return text;
}

// The Windows-1252 bytes of a text every character of which has one. The reference's bytes,
// looked up once: its own search is slow on purpose.
inline std::string ReferenceBytes(const std::u16string& text) {
    static const std::vector<int> byteOf = [] {
        std::vector<int> table(65536, -1);
        for (unsigned c = 0; c < 65536; ++c) {
            if (const auto b = Reference::ByteOf(static_cast<char16_t>(c))) table[c] = *b;
        }
        return table;
    }();
    std::string bytes;
    for (char16_t c : text) {
        FUZZ_CHECK(byteOf[c] >= 0);
        bytes.push_back(static_cast<char>(byteOf[c]));
    }
    return bytes;
}
