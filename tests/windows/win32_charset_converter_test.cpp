// SPDX-License-Identifier: MIT
// The Windows program's charset converter, the system's code pages: every charset of the
// fixtures Windows has a code page for, and bad input.
#include <gtest/gtest.h>
#include <windows.h>

#include "SystemConverterTests.h"
#include "Win32CharsetConverter.h"

CharsetConverter& SystemConverter() {
    static Win32CharsetConverter converter;
    return converter;
}

std::set<std::string> NotConvertedHere() {
    // No Windows code page reads these.
    return {"ISO-8859-10", "ISO-8859-14", "ISO-8859-16", "ISO-2022-JP-2", "Big5-HKSCS"};
}

std::string WhyNotOnThisMachine(const Charsets::Charset& charset) {
    // Wine says who it is through an export of its ntdll that Windows does not have.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    if (!wine || charset.codePage == 0 || charset.form != Charsets::Form::None ||
        IsValidCodePage(charset.codePage)) {
        return {};
    }
    return "Wine has no code page " + std::to_string(charset.codePage) + " (" + charset.name +
           "), which Windows has";
}
