// SPDX-License-Identifier: MIT
// The core's UTF-16 strings and the Windows API's wide strings hold the same 16-bit units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

inline std::wstring WideOf(std::u16string_view text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string U16Of(const wchar_t* text, std::size_t size) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), size);
}

inline std::u16string U16Of(std::wstring_view text) {
    return U16Of(text.data(), text.size());
}

// The system's own text for an error code, without the line break it ends with.
std::u16string SystemMessage(unsigned long error);
