// SPDX-License-Identifier: MIT
#include "SystemConverter.h"

#ifdef _WIN32
#include <windows.h>

#include "Win32CharsetConverter.h"
#else
#include "IconvConverter.h"
#endif

CharsetConverter& FrontEndConverter() {
#ifdef _WIN32
    static Win32CharsetConverter converter;
#else
    static IconvConverter converter;
#endif
    return converter;
}

std::string WhyNotReadHere(const Charsets::Charset& charset) {
    if (FrontEndConverter().Convert(charset, "A")) return {};
    std::string why = std::string("this system has no conversion for ") + charset.name;
#ifdef _WIN32
    // Wine says who it is through an export of its ntdll that Windows does not have.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version") && charset.codePage != 0 &&
        !IsValidCodePage(charset.codePage)) {
        why +=
            " (Wine has no code page " + std::to_string(charset.codePage) + ", which Windows has)";
    }
#endif
    return why;
}
