// SPDX-License-Identifier: MIT
#include "FormMessages.h"

#include <cstdio>

#include "CharClass.h"
#include "Utf16.h"

namespace {

std::u16string Ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<unsigned char>(*s++));
    return out;
}

std::u16string CharsetName(TextCharset charset) {
    return charset == TextCharset::Utf8 ? u"UTF-8" : u"Windows-1252";
}

// A charset name as a header gives it, quoted when it is short and plain ASCII; anything else
// (a huge name, controls, characters that could turn the message around) is not repeated.
bool IsShowableName(std::u16string_view name) {
    if (name.empty() || name.size() > 40) return false;
    for (char16_t c : name) {
        if (c <= u' ' || c >= 0x7F || c == u'"') return false;
    }
    return true;
}

}  // namespace

std::u16string UnencodableMessage(const std::u16string& text, std::size_t position,
                                  char32_t character, TextCharset charset) {
    std::size_t line = 1, column = 1;
    for (std::size_t k = 0; k < position; ++k) {
        const char16_t c = text[k];
        if (c == u'\n' || (c == u'\r' && (k + 1 >= text.size() || text[k + 1] != u'\n'))) {
            ++line;
            column = 1;
        } else if (c == u'\r' || Utf16::IsSecondOfPair(text, k)) {
            // the CR of a CR LF, or the second half of a pair: no column of its own
        } else {
            ++column;
        }
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    char where[64];
    std::snprintf(where, sizeof where, " at line %zu, column %zu", line, column);

    // Only a character that shows as itself is quoted: a bidi override would turn the rest of
    // the message around, a line separator break it, a control or space show as nothing.
    std::u16string shown;
    if (Utf16::IsSurrogate(character)) {
        shown = u"Cannot encode an unpaired surrogate (" + Ascii(code) + u")";
    } else if (CharClass::IsVisibleAlone(character)) {
        shown = u"Cannot encode \"";
        shown.append(text, position, character >= 0x10000 ? 2 : 1);
        shown += u"\" (" + Ascii(code) + u")";
    } else {
        shown = u"Cannot encode " + Ascii(code);
    }
    shown += Ascii(where);
    if (charset == TextCharset::Utf8) return shown + u": it has no UTF-8 form.";
    shown += u": it has no Windows-1252 code.";
    // Every character but an unpaired surrogate has a UTF-8 form.
    if (!Utf16::IsSurrogate(character)) shown += u" Tick UTF-8 to encode it.";
    return shown;
}

std::u16string UnreadableBytesMessage(std::size_t badBytes, std::u16string_view charset) {
    char count[64];
    std::snprintf(count, sizeof count, "%zu %s", badBytes, badBytes == 1 ? "byte" : "bytes");
    std::u16string message = Ascii(count) + u" of the result could not be read as ";
    message += charset;
    return message + u" and show as \uFFFD. Save keeps every byte exactly.";
}

std::u16string UnknownCharsetMessage(std::u16string_view name, TextCharset shownAs) {
    std::u16string message = u"The part is in ";
    if (IsShowableName(name)) {
        message += u"the character set \"";
        message += name;
        message += u"\"";
    } else {
        message += u"a character set";
    }
    return message + u", which this program cannot show: it is shown as " + CharsetName(shownAs) +
           u". Save keeps the exact bytes.";
}

std::u16string TooLargeToPasteMessage(std::size_t limit) {
    std::u16string message = u"The clipboard's text is too large to paste";
    if (limit == 0) {
        message += u" with the memory at hand";
    } else {
        // Whole units, rounded down: the limit is never overstated.
        char most[64];
        if (limit >= std::size_t{1} << 20) {
            std::snprintf(most, sizeof most, "%zu MB", limit >> 20);
        } else if (limit >= std::size_t{1} << 10) {
            std::snprintf(most, sizeof most, "%zu KB", limit >> 10);
        } else {
            std::snprintf(most, sizeof most, "%zu bytes", limit);
        }
        message += u": this program takes at most " + Ascii(most) + u" of it just now";
    }
    return message + u". The text box is unchanged.";
}

std::u16string FileFailureText(const FileFailure& failure, std::size_t most,
                               std::u16string_view what) {
    switch (failure.kind) {
        case FileFailure::Kind::kSystem:
            break;
        case FileFailure::Kind::kFolder:
            return u"it is a folder";
        case FileFailure::Kind::kNotAFile:
            return u"it is not a regular file";
        case FileFailure::Kind::kTooLarge: {
            char size[64];
            std::snprintf(size, sizeof size, "%zu MiB", most >> 20);
            std::u16string text = u"it is larger than " + Ascii(size) + u", the most this program ";
            return text += what;
        }
        case FileFailure::Kind::kNoMemory:
            return u"there is not enough memory to hold it";
    }
    return failure.reason;
}
