// SPDX-License-Identifier: MIT
#include "Form1.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <variant>

#include "MimeFileName.h"
#include "MimeHeader.h"
#include "OstraneFacts.h"
#include "PastedPart.h"
#include "Utf16.h"
#include "Utf8Text.h"
#include "Windows1252.h"
#include "mCentreForm.h"
#include "mRadix64.h"
#include "mShellExecute.h"
#include "mStripStr.h"

namespace {

constexpr std::size_t kLineLength = 80;

std::u16string Ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<unsigned char>(*s++));
    return out;
}

// The encoding and, when wrap is set, the lines of 80 characters the box shows (each, the last
// too, followed by CR LF), made in the same pass.
mRadix64::Encoding EncodeBytesForBox(std::string_view bytes, bool wrap) {
    if (wrap) return mRadix64::EncodeBytesInLines(bytes, kLineLength);
    return {mRadix64::EncodeBytes(bytes), {}};
}

mRadix64::Encoding EncodeTextForBox(const std::u16string& text, bool wrap) {
    if (wrap) return mRadix64::EncodeTextInLines(text, kLineLength);
    return {mRadix64::EncodeText(text), {}};
}

}  // namespace

const std::u16string Form1::kAppTitle = u"Project1";
const std::u16string Form1::kCaption =
    Ascii(OstraneFacts::kProductName) + u" - v" + Ascii(OstraneFacts::kVersion) +
    u" - Base64 for text and mail, freeware, released " + u"15th August 2009";
const std::u16string Form1::kHomePage = Ascii(OstraneFacts::kHomePage);

Form1::Form1(FormWindow& window, FileOutput& files) : window_(window), files_(files) {}

void Form1::ShowMessage(const std::u16string& text, const std::u16string& title) {
    window_.ShowMessage(text, title);
}

void Form1::Form_Load() {
    window_.SetSaveEnabled(false);
    Encoded = false;
    window_.SetWrapValue(1);
    window_.SetUtf8Value(false);
    ResultText.clear();
    ShownDecoding.reset();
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
    // A character that cannot be written changes nothing: showing an older result as this
    // text's encoding would be a lie.
    const bool wrap = window_.WrapValue() == 1;
    mRadix64::Encoding encoding;
    if (window_.Utf8Value()) {
        auto bytes = Utf8Text::Write(text);
        if (const auto* unpaired = std::get_if<std::size_t>(&bytes)) {
            ShowMessage(UnencodableMessage(text, *unpaired, text[*unpaired], TextCharset::Utf8),
                        u"Encode error");
            return;
        }
        encoding = EncodeBytesForBox(std::get<std::string>(bytes), wrap);
    } else {
        try {
            encoding = EncodeTextForBox(text, wrap);
        } catch (const mRadix64::EncodeError& error) {
            ShowMessage(UnencodableMessage(text, error.Position(), error.Character()),
                        u"Encode error");
            return;
        }
    }
    EncodedFile.clear();
    ShowEncoding(std::move(encoding));
}

void Form1::ShowEncoding(mRadix64::Encoding encoding) {
    // From a temporary, so that the old result goes now rather than with encoding, before the
    // box makes room for the new one.
    ResultText = std::exchange(encoding.plain, {});
    ShownDecoding.reset();
    if (!ResultText.empty()) {
        if (!encoding.lines.empty()) {
            window_.SetText(u"Working ...");
            window_.TakeText(std::move(encoding.lines));
        } else {
            window_.SetText(ResultText);
        }
    }
    Encoded = true;
    CutHeader.clear();
    window_.SetSaveEnabled(true);
}

void Form1::EncodeFile(const std::u16string& path, const std::string& bytes) {
    mRadix64::Encoding encoding;
    try {
        encoding = EncodeBytesForBox(bytes, window_.WrapValue() == 1);
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for encoding " + path + u". Nothing has changed.",
                    u"Encode error");
        return;
    }
    EncodedFile = path.substr(path.find_last_of(u"/\\") + 1);
    ShowEncoding(std::move(encoding));
}

void Form1::FileUnreadable(const std::u16string& path, const std::u16string& reason) {
    ShowMessage(u"Could not read " + path + u": " + reason + u". Nothing has changed.",
                u"Encode error");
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

    // A whole message pasted from its first header field is taken for one only while UTF-8 is
    // ticked: with the box clear, Decode reads text exactly as it always has.
    const bool wholeMessages = window_.Utf8Value();
    CutHeader = PastedPart::PastedHeader(text, wholeMessages);
    const std::size_t before = text.size();
    text = mStripStr::StripStr(text, u" ", u"", false);
    boxStale = text.size() != before;

    if (const std::optional<std::size_t> body = PastedPart::BodyStart(text, wholeMessages)) {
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
    // The part's own header says how to read its text; the box then shows it so.
    std::optional<std::u16string> unknownCharset;
    if (const auto charset = MimeHeader::ContentCharset(CutHeader)) {
        switch (MimeHeader::CharsetNamed(*charset)) {
            case MimeHeader::Charset::Utf8:
                window_.SetUtf8Value(true);
                break;
            case MimeHeader::Charset::Windows1252:
                window_.SetUtf8Value(false);
                break;
            case MimeHeader::Charset::Unknown:
                unknownCharset = charset;
                break;
        }
    }
    ShownDecoding.reset();
    const std::size_t badBytes = ShowDecoded();
    Encoded = false;
    window_.SetSaveEnabled(true);
    if (unknownCharset) {
        ShowMessage(UnknownCharsetMessage(
            *unknownCharset, window_.Utf8Value() ? TextCharset::Utf8 : TextCharset::Windows1252));
    }
    if (badBytes > 0) ShowMessage(UnreadableBytesMessage(badBytes));
}

// A fingerprint of the text as the box reads it back: CR LF, a lone CR and a lone LF all count
// as CR LF.
Form1::Fingerprint Form1::FingerprintOf(std::u16string_view text) {
    const Utf16::CrLfDigest digest = Utf16::DigestAsCrLf(text);
    return {digest.hash, digest.length};
}

std::size_t Form1::ShowDecoded() {
    if (!window_.Utf8Value()) {
        window_.SetText(ResultText);
        ShownDecoding = FingerprintOf(ResultText);
        return 0;
    }
    Utf8Text::Reading shown = Utf8Text::ReadWindows1252(ResultText);
    ShownDecoding = FingerprintOf(shown.text);
    window_.TakeText(std::move(shown.text));
    return shown.badBytes;
}

void Form1::chkUtf8_Click() {
    // Only the unedited result of the last Decode shows again; otherwise the box says how the
    // next command works.
    if (!ShownDecoding || FingerprintOf(window_.Text()) != *ShownDecoding) {
        ShownDecoding.reset();
        return;
    }
    if (const std::size_t badBytes = ShowDecoded(); badBytes > 0) {
        ShowMessage(UnreadableBytesMessage(badBytes));
    }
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
    if (Encoded && !EncodedFile.empty()) {
        return MimeFileName::MakeSafe(EncodedFile + u".b64").value_or(u"encoded.b64");
    }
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
    try {
        const ClipboardContent pasted = window_.ClipboardText();
        if (!pasted.text) {
            // Only a clipboard without text empties the box; one that failed to hand its text
            // over must not cost the user what the box holds.
            switch (pasted.failure) {
                case ClipboardFailure::kCancelled:
                    break;  // the user's own doing: nothing to tell
                case ClipboardFailure::kTooLarge:
                    ShowMessage(TooLargeToPasteMessage(pasted.limit), u"Paste error");
                    break;
                case ClipboardFailure::kUnreadable:
                    ShowMessage(u"Could not read the clipboard. The text box is unchanged.",
                                u"Paste error");
                    break;
            }
            return;
        }
        window_.SetText(*pasted.text);
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for pasting this text. The text box is unchanged.",
                    u"Paste error");
        return;
    }
    ResultText.clear();
    ShownDecoding.reset();
    window_.SetSaveEnabled(false);
}

void Form1::Command6_Click() {
    window_.ClearClipboard();
    window_.SetClipboardText(window_.Text());
}

void Form1::Command5_Click() {
    ResultText.clear();
    ShownDecoding.reset();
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
