// SPDX-License-Identifier: MIT
// The charset converter the front end supplies on this system (glibc's iconv on Linux, the
// system's code pages on Windows), for tests that run the form as the program does; and a
// converter for a system that converts nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CharsetConverter.h"
#include "Charsets.h"

// One for the whole run, as the program keeps one: its tables are built once.
CharsetConverter& FrontEndConverter();

// Why this system cannot read the charset through FrontEndConverter (no conversion for it here,
// or a code page Wine lacks); empty when it can.
std::string WhyNotReadHere(const Charsets::Charset& charset);

// A system with no conversion at all: only what the program reads itself (UTF-8, Windows-1252).
class NoConversions final : public CharsetConverter {
  public:
    std::optional<CharsetReading> Convert(const Charsets::Charset&, std::string_view) override {
        return std::nullopt;
    }
};
