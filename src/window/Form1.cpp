// SPDX-License-Identifier: MIT
#include "Form1.h"

#include <algorithm>
#include <new>
#include <utility>
#include <variant>

#include "MimeFileName.h"
#include "OstraneFacts.h"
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

// Memory ran out during an encoding, and again when the box was to take back its text.
struct BoxLost {};
const std::u16string kBoxLost =
    u"Not enough memory for encoding, nor for giving the text box back its text. The last result "
    u"is kept.";

}  // namespace

const std::u16string Form1::kAppTitle = u"Project1";
const std::u16string Form1::kCaption =
    Ascii(OstraneFacts::kProductName) + u" - v" + Ascii(OstraneFacts::kVersion) +
    u" - Base64 for text and mail, freeware, released " + u"15th August 2009";
const std::u16string Form1::kHomePage = Ascii(OstraneFacts::kHomePage);

Form1::Form1(FormWindow& window, FileOutput& files, FileInput& input, Shell& shell,
             CharsetConverter& converter)
    : window_(window), files_(files), input_(input), shell_(shell), converter_(converter) {}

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
    DecodedCharset = nullptr;
    DecodedName.reset();
    window_.SetText(u"");
    window_.SetCaption(kCaption);
    EncodedFileName = files_.PathFor(u"encoded-64.fil");
    DecodedFileName = files_.PathFor(u"decoded-64.fil");
    SaveAsFolder = files_.HomeFolder();
    mCentreForm::CentreForm(window_);
    window_.Show();
}

Form1::BoxText Form1::ReadBox() const {
    BoxText box;
    box.narrow = window_.NarrowText();
    if (!box.narrow) box.wide = window_.Text();
    return box;
}

void Form1::Command4_Click() {
    try {
        BoxText box = ReadBox();
        if (box.narrow ? box.narrow->empty() : box.wide.empty()) return;
        // A character that cannot be written changes nothing: showing an older result as this
        // text's encoding would be a lie.
        const bool wrap = window_.WrapValue() == 1;
        mRadix64::Encoding encoding;
        if (window_.Utf8Value() && box.narrow) {
            // Every character of a text in one byte a character has UTF-8, written as it is
            // encoded: the UTF-8 is never held whole.
            Utf8Text::Windows1252Writer writer(*box.narrow);
            encoding = mRadix64::EncodeByteStream(
                Utf8Text::MeasureWindows1252(*box.narrow),
                [&writer](unsigned char* out, std::size_t count) {
                    writer.Next(reinterpret_cast<char*>(out), count);
                },
                kLineLength, wrap);
        } else if (window_.Utf8Value()) {
            const std::u16string& text = box.wide;
            const auto length = Utf8Text::Measure(text);
            if (const auto* unpaired = std::get_if<Utf8Text::Unpaired>(&length)) {
                const std::size_t at = unpaired->position;
                ShowMessage(UnencodableMessage(text, at, text[at], TextCharset::Utf8),
                            u"Encode error");
                return;
            }
            Utf8Text::Writer writer(text);
            encoding = mRadix64::EncodeByteStream(
                std::get<std::size_t>(length),
                [&writer](unsigned char* out, std::size_t count) {
                    writer.Next(reinterpret_cast<char*>(out), count);
                },
                kLineLength, wrap);
        } else if (box.narrow) {
            // Its bytes are the text's Windows-1252 bytes already.
            encoding = mRadix64::EncodeBytesToAscii(*box.narrow, kLineLength, wrap);
        } else {
            try {
                encoding = mRadix64::EncodeTextToAscii(box.wide, kLineLength, wrap);
            } catch (const mRadix64::EncodeError& error) {
                ShowMessage(UnencodableMessage(box.wide, error.Position(), error.Character()),
                            u"Encode error");
                return;
            }
        }
        ShowEncoding(encoding, u"", box);
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for encoding this text. Nothing has changed.",
                    u"Encode error");
    } catch (const BoxLost&) {
        ShowMessage(kBoxLost, u"Encode error");
    }
}

void Form1::ShowEncoding(mRadix64::Encoding& encoding, std::u16string file, BoxText& before) {
    if (encoding.plain.empty()) {
        // An empty file: its encoding is empty too, and the box shows that.
        window_.SetText(u"");
    } else if (!encoding.lines.empty()) {
        window_.SetText(u"Working ...");
        try {
            window_.TakeNarrowLines(std::move(encoding.lines), kLineLength);
        } catch (const std::bad_alloc&) {
            // The box gave up its text for "Working ...": it takes it back, so that running out
            // of memory changes nothing. The encoding goes first, to make room.
            encoding = {};
            try {
                if (before.narrow) {
                    window_.TakeNarrowText(std::move(*before.narrow));
                } else {
                    window_.TakeText(std::move(before.wide));
                }
            } catch (const std::bad_alloc&) {
                throw BoxLost();
            }
            throw;
        }
    } else {
        // The box keeps its text should it fail to take the encoding: the command's copy of it
        // can go first, to lower the peak.
        before = BoxText();
        window_.TakeNarrowText(std::string(encoding.plain));
    }
    // The box shows the encoding: the rest needs no memory. The old result goes with encoding.
    before = BoxText();
    ResultText.swap(encoding.plain);
    EncodedFile.swap(file);
    ShownDecoding.reset();
    DecodedCharset = nullptr;
    Encoded = true;
    DecodedName.reset();
    window_.SetSaveEnabled(true);
}

void Form1::EncodeBytes(const std::u16string& path, const std::string& bytes) {
    try {
        const bool wrap = window_.WrapValue() == 1;
        mRadix64::Encoding encoding = mRadix64::EncodeBytesToAscii(bytes, kLineLength, wrap);
        // What goes back into the box should it not take the lines after "Working ...".
        BoxText before = encoding.lines.empty() ? BoxText() : ReadBox();
        ShowEncoding(encoding, path.substr(path.find_last_of(u"/\\") + 1), before);
        if (bytes.empty()) ShowMessage(u"The file " + path + u" is empty, and so is its encoding.");
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for encoding " + path + u". Nothing has changed.",
                    u"Encode error");
    } catch (const BoxLost&) {
        ShowMessage(kBoxLost, u"Encode error");
    }
}

void Form1::chkUtf8_Click() {
    Reading reading;
    try {
        // Only the unedited result of the last Decode shows again; otherwise the box says how
        // the next command works.
        if (!ShownDecoding || BoxFingerprint() != *ShownDecoding) {
            ShownDecoding.reset();
            return;
        }
        reading = ReadResult(ResultText, window_.Utf8Value(), DecodedCharset);
        ShownDecoding = ShowReading(reading, ResultText);
    } catch (const std::bad_alloc&) {
        // The box shows the result as before, and the tick goes back to say so.
        const bool utf8 = window_.Utf8Value();
        window_.SetUtf8Value(!utf8);
        const std::u16string as = utf8             ? u"UTF-8"
                                  : DecodedCharset ? Ascii(DecodedCharset->name)
                                                   : u"Windows-1252";
        ShowMessage(u"Not enough memory for showing the result as " + as +
                    u". Nothing has changed.");
        return;
    }
    if (reading.badBytes > 0) {
        ShowMessage(UnreadableBytesMessage(
            reading.badBytes, reading.charset ? Ascii(reading.charset->name) : u"UTF-8"));
    }
}

void Form1::Command3_Click() {
    if (ResultText.empty()) {
        ShowMessage(NothingToSaveMessage(), u"Save error");
        return;
    }
    SaveResult(Encoded ? EncodedFileName : DecodedFileName, "\r\n");
}

void Form1::SaveAs_Click() {
    // Reachable by its key even while the menu entry is greyed: say why nothing can be saved,
    // as Save does.
    if (ResultText.empty()) {
        ShowMessage(NothingToSaveMessage(), u"Save error");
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
    return DecodedName.value_or(u"decoded.bin");
}

void Form1::SaveResult(const std::u16string& path, const std::string& suffix) {
    // The result is the bytes themselves: written as they are.
    std::optional<std::u16string> failure;
    try {
        failure = files_.WriteAll(path, suffix.empty() ? ResultText : ResultText + suffix);
    } catch (const std::bad_alloc&) {
        failure = u"there is not enough memory for it";
    }
    if (failure) {
        ShowMessage(u"Could not save to " + path + u": " + *failure, u"Save error");
        return;
    }
    ShowMessage(u"Saved to " + path, u"Save file");
}

// clear() would keep the result's storage, as large as the result, for as long as the program runs.
void Form1::ForgetResult() {
    std::string().swap(ResultText);
    EncodedFile.clear();
    ShownDecoding.reset();
    DecodedCharset = nullptr;
}

std::u16string Form1::NothingToSaveMessage() const {
    // Only an empty file's encoding is an empty result that is there: anything else empty was
    // never made, or was forgotten.
    if (Encoded && !EncodedFile.empty()) return u"The encoding is empty: there is nothing to save.";
    return u"Nothing decoded yet!";
}

void Form1::Command7_Click() {
    try {
        ClipboardContent pasted = window_.ClipboardText();
        if (!pasted.text && !pasted.narrow) {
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
                case ClipboardFailure::kTooSlow:
                    ShowMessage(
                        u"Could not read the clipboard: the program that holds it sent its "
                        u"text too slowly, and the paste was given up after 30 seconds. "
                        u"The text box is unchanged.",
                        u"Paste error");
                    break;
            }
            return;
        }
        if (pasted.narrow) {
            window_.TakeNarrowText(std::move(*pasted.narrow));
        } else {
            window_.SetText(*pasted.text);
        }
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for pasting this text. The text box is unchanged.",
                    u"Paste error");
        return;
    }
    ForgetResult();
    window_.SetSaveEnabled(false);
}

void Form1::Command6_Click() {
    // Putting the text there replaces what the clipboard held, and only once the window has the
    // text ready: clearing it first would lose that should memory run out on the way.
    try {
        const std::u16string text = window_.Text();
        window_.SetClipboardText(text);
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for copying this text. The clipboard is unchanged.",
                    u"Copy error");
    }
}

void Form1::Command5_Click() {
    ForgetResult();
    window_.SetText(u"");
    window_.SetSaveEnabled(false);
}

void Form1::cmdWebsite_Click() {
    // Said when no browser starts: otherwise the user would wait for one that never comes.
    if (mShellExecute::ShellOpen(shell_, window_.Handle(), u"open", kHomePage)) return;
    ShowMessage(u"Could not open " + kHomePage + u": no web browser could be started.",
                u"Website error");
}

void Form1::Command2_Click() {
    window_.CloseAndQuit();
}
