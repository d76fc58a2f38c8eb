// SPDX-License-Identifier: MIT
#include "Form1.h"

#include <algorithm>
#include <cstdio>

#include "CharClass.h"
#include "MimeFileName.h"
#include "OstraneFacts.h"
#include "PastedPart.h"
#include "Utf16.h"
#include "Windows1252.h"
#include "mCentreForm.h"
#include "mRadix64.h"
#include "mShellExecute.h"
#include "mStripStr.h"

namespace {

constexpr std::size_t kLineLength = 80;
const std::u16string kLineBreak = u"\r\n";

std::u16string Ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<unsigned char>(*s++));
    return out;
}

// Lines of 80 characters, each (the last too) followed by CR LF.
std::u16string Wrap(const std::u16string& encoding) {
    std::u16string wrapped;
    const std::size_t lines = (encoding.size() + kLineLength - 1) / kLineLength;
    wrapped.reserve(encoding.size() + lines * kLineBreak.size());
    for (std::size_t p = 0; p < encoding.size(); p += kLineLength) {
        wrapped.append(encoding, p, kLineLength);
        wrapped.append(kLineBreak);
    }
    return wrapped;
}

}  // namespace

const std::u16string Form1::kAppTitle = u"Project1";
const std::u16string Form1::kCaption =
    Ascii(OstraneFacts::kProductName) + u" - v" + Ascii(OstraneFacts::kVersion) +
    u" - Base64 for text and mail, freeware, released " + u"15th August 2009";
const std::u16string Form1::kHomePage = Ascii(OstraneFacts::kHomePage);

std::u16string UnencodableMessage(const std::u16string& text, std::size_t position,
                                  char32_t character) {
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
    return shown + Ascii(where) + u": it has no Windows-1252 code.";
}

Form1::Form1(FormWindow& window, FileOutput& files) : window_(window), files_(files) {}

void Form1::ShowMessage(const std::u16string& text, const std::u16string& title) {
    window_.ShowMessage(text, title);
}

void Form1::Form_Load() {
    window_.SetSaveEnabled(false);
    Encoded = false;
    window_.SetWrapValue(1);
    ResultText.clear();
    CutHeader.clear();
    window_.SetText(u"");
    window_.SetCaption(kCaption);
    EncodedFileName = files_.PathFor(u"encoded-64.fil");
    DecodedFileName = files_.PathFor(u"decoded-64.fil");
    SaveAsFolder = files_.HomeFolder();
    mCentreForm::CentreForm(window_);
    window_.Show();
}

void Form1::Command4_Click() {
    const std::u16string text = window_.Text();
    if (text.empty()) return;
    try {
        ResultText = mRadix64::EncodeText(text);
    } catch (const mRadix64::EncodeError& error) {
        // Nothing changes: showing an older result as this text's encoding would be a lie.
        ShowMessage(UnencodableMessage(text, error.Position(), error.Character()), u"Encode error");
        return;
    }
    if (!ResultText.empty()) {
        if (window_.WrapValue() == 1) {
            window_.SetText(u"Working ...");
            window_.SetText(Wrap(ResultText));
        } else {
            window_.SetText(ResultText);
        }
    }
    Encoded = true;
    CutHeader.clear();
    window_.SetSaveEnabled(true);
}

void Form1::Command1_Click() {
    // Each clean-up step works on the text as the box would hold it; the box itself is written
    // only where the user can see it (while a message is open, and at the end), since writing
    // a large text into it is slow.
    std::u16string text = window_.Text();
    bool boxStale = false;
    auto showWithText = [&](const std::u16string& message) {
        if (boxStale) window_.SetText(text);
        boxStale = false;
        ShowMessage(message);
    };

    CutHeader = PastedPart::PastedHeader(text);
    const std::size_t before = text.size();
    text = mStripStr::StripStr(text, u" ", u"", false);
    boxStale = text.size() != before;

    if (const std::optional<std::size_t> body = PastedPart::BodyStart(text)) {
        text.erase(0, *body);
        boxStale = true;
        showWithText(u"Found MIME header and removed it");
        const std::size_t tail = PastedPart::TrailerStart(text);
        if (tail != std::u16string::npos) {
            showWithText(u"Found MIME tail and removed it");
            text.erase(tail);
        }
    }
    mStripStr::StripLeading(text, u" ");
    mStripStr::StripTrailing(text, u" ");

    ResultText = mRadix64::DecodeText(text);
    window_.SetText(ResultText);
    Encoded = false;
    window_.SetSaveEnabled(true);
}

void Form1::Command3_Click() {
    if (ResultText.empty()) {
        ShowMessage(u"Nothing decoded yet!", u"Save error");
        return;
    }
    SaveResult(Encoded ? EncodedFileName : DecodedFileName, "\r\n");
}

void Form1::SaveAs_Click() {
    // Reachable by its key even while the menu entry is greyed: say why nothing can be saved,
    // as Save does.
    if (ResultText.empty()) {
        ShowMessage(u"Nothing decoded yet!", u"Save error");
        return;
    }
    const std::optional<std::u16string> path = window_.AskSaveAsPath(SaveAsFolder, SuggestedName());
    if (!path) return;
    // The next Save As opens where this one saved.
    SaveAsFolder = files_.FolderOf(*path);
    // The attachment exactly: nothing appended.
    SaveResult(*path, "");
}

std::u16string Form1::SuggestedName() const {
    if (Encoded) return u"encoded.txt";
    return MimeFileName::FromHeader(CutHeader).value_or(u"decoded.bin");
}

void Form1::SaveResult(const std::u16string& path, const std::string& suffix) {
    // Every result comes from the codec, so every character has a byte; refuse rather than
    // write a substitute should that ever change.
    const std::optional<std::string> bytes = Windows1252::ToBytes(ResultText);
    std::optional<std::u16string> failure;
    if (!bytes) {
        failure = u"the result holds a character with no Windows-1252 code";
    } else {
        failure = files_.WriteAll(path, *bytes + suffix);
    }
    if (failure) {
        ShowMessage(u"Could not save to " + path + u": " + *failure, u"Save error");
        return;
    }
    ShowMessage(u"Saved to " + path, u"Save file");
}

void Form1::Command7_Click() {
    const std::optional<std::u16string> pasted = window_.ClipboardText();
    if (!pasted) {
        // Only a clipboard without text empties the box; one that failed to hand its text over
        // must not cost the user what the box holds.
        ShowMessage(u"Could not read the clipboard. The text box is unchanged.", u"Paste error");
        return;
    }
    ResultText.clear();
    window_.SetText(*pasted);
    window_.SetSaveEnabled(false);
}

void Form1::Command6_Click() {
    window_.ClearClipboard();
    window_.SetClipboardText(window_.Text());
}

void Form1::Command5_Click() {
    ResultText.clear();
    window_.SetText(u"");
    window_.SetSaveEnabled(false);
}

void Form1::cmdWebsite_Click() {
    // Failures are ignored: there is nothing useful to tell the user.
    (void)mShellExecute::ShellOpen(window_.Handle(), u"open", kHomePage);
}

void Form1::Command2_Click() {
    window_.CloseAndQuit();
}
