// SPDX-License-Identifier: MIT
// Decode, and Open Mail, which decodes a saved message: what the pasted text is, which part to
// decode, its body turned into bytes, the bytes shown in the part's character set, and one
// message with what the user should know besides.
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Form1.h"
#include "MailMessages.h"
#include "MimeHeader.h"
#include "PartBody.h"
#include "PastedMail.h"
#include "Utf16.h"
#include "Utf8Text.h"
#include "Windows1252.h"
#include "mStripStr.h"

namespace {

std::size_t SpacesIn(std::u16string_view text) {
    std::size_t spaces = 0;
    for (const char16_t c : text) spaces += c == u' ' ? 1 : 0;
    return spaces;
}

std::u16string_view DataOf(std::u16string_view text, const PastedMail::Part& part) {
    return text.substr(part.data.begin, part.data.size());
}

}  // namespace

void Form1::Command1_Click() {
    // The box's text as it was, kept only while the box may show a cleaned-up text that running
    // out of memory would leave there.
    std::u16string original;
    bool kept = false;
    bool boxChanged = false;
    Notes notes;
    try {
        original = window_.Text();
        // What the pasted text is: plain Base64, a part, a message and its parts.
        const PastedMail::Mail mail = PastedMail::Read(original);
        std::u16string nothing;
        std::size_t size = 0;
        const std::optional<std::size_t> which = ChoosePart(mail, original, size, nothing, notes);
        if (!which) {
            // Nothing that could be decoded (and why), or the user took no part.
            if (!nothing.empty()) NothingDecoded(nothing);
            return;
        }
        const PastedMail::Part& part = mail.parts[*which];
        // A part that gives no bytes leaves the box as it is; an empty box is simply decoded.
        if (!original.empty() && size == 0) {
            NothingDecoded(MailMessages::EmptyPartWhy(mail, part, original));
            return;
        }
        if (part.twoEncodings) notes.Add(MailMessages::TwoEncodingsNote(part));
        if (part.unclosed) notes.Add(MailMessages::UnclosedNote());
        if (mail.tooDeep) notes.Add(MailMessages::TooDeepNote());
        if (mail.tooMany) notes.Add(MailMessages::TooManyNote());
        std::optional<std::u16string> name = part.fileName;
        const std::optional<std::u16string> charset = part.charset;
        const PartBody::Encoding encoding = part.decodeAs;

        // Each clean-up step works on the text as the box would hold it; the box itself is
        // written only where the user can see it (while a message is open, and at the end),
        // since writing a large text into it is slow. Only a part with a header to cut shows a
        // cleaned-up text before the result; then the text as it was stays, to be put back
        // should memory run out. Otherwise the text itself is worked on (stripping consumes
        // it), with no copy of many megabytes.
        std::u16string text;
        kept = mail.shape != PastedMail::Shape::kPlain;
        if (kept) {
            // From the data to where the part is over: the tail the user sees cut off.
            text.assign(original, part.data.begin, part.end - part.data.begin);
            const std::size_t dataLength = part.data.size() - SpacesIn(DataOf(original, part));
            text = mStripStr::StripStr(text, u" ", u"", false);
            // A line break alone after the data is no tail.
            const std::u16string_view after = std::u16string_view(text).substr(dataLength);
            const bool tail =
                !after.empty() && after != u"\r\n" && after != u"\n" && after != u"\r";
            window_.SetText(text);
            boxChanged = true;
            ShowMessage(u"Found MIME header and removed it");
            if (tail) {
                ShowMessage(u"Found MIME tail and removed it");
                text.erase(dataLength);
            }
        } else {
            text = mStripStr::StripStr(original, u" ", u"", false);
        }
        mStripStr::StripLeading(text, u" ");
        mStripStr::StripTrailing(text, u" ");

        std::u16string result = PartBody::Decode(text, encoding);
        text = std::u16string();
        const InCharset shown = ShowInCharset(result, charset, notes);
        // The box shows the result: the rest needs no memory.
        window_.SetUtf8Value(shown.utf8);
        ResultText.swap(result);
        DecodedName.swap(name);
        ShownDecoding = shown.fingerprint;
        Encoded = false;
        window_.SetSaveEnabled(true);
    } catch (const std::bad_alloc&) {
        // The box takes back the text as it was, where that was kept and still fits.
        bool restored = !boxChanged;
        if (boxChanged && kept) {
            try {
                window_.SetText(original);
                restored = true;
            } catch (const std::bad_alloc&) {
            }
        }
        original = std::u16string();
        ShowMessage(restored ? u"Not enough memory for decoding this text. Nothing has changed."
                             : u"Not enough memory for decoding this text. The text box shows it "
                               u"as far as it was cleaned up.",
                    u"Decode error");
        return;
    }
    if (!notes.Empty()) ShowMessage(notes.Text());
}

std::optional<std::size_t> Form1::ChoosePart(const PastedMail::Mail& mail, std::u16string_view text,
                                             std::size_t& size, std::u16string& nothing,
                                             Notes& notes) {
    // The parts that give bytes, and their sizes; a part Decode could read but that gives none
    // is taken only when no other can be, for Decode to say why it gives nothing.
    std::vector<std::size_t> candidates, sizes;
    std::optional<std::size_t> empty;
    for (std::size_t k = 0; k < mail.parts.size(); ++k) {
        const PastedMail::Part& part = mail.parts[k];
        if (!part.decodable) continue;
        const std::size_t bytes = PartBody::DecodedSize(DataOf(text, part), part.decodeAs);
        if (bytes == 0) {
            if (!empty) empty = k;
            continue;
        }
        candidates.push_back(k);
        sizes.push_back(bytes);
    }
    size = 0;
    if (candidates.empty()) {
        if (empty) return empty;
        nothing = MailMessages::NoPartWhy(mail);
        return std::nullopt;
    }
    if (candidates.size() == 1) {
        if (mail.parts.size() > 1) {
            notes.Add(MailMessages::OnlyPartNote(mail.parts[candidates[0]], mail.parts.size()));
        }
        size = sizes[0];
        return candidates[0];
    }
    // The first attachment is what a user pasting a whole message most likely wants.
    std::vector<MailPartEntry> entries;
    std::optional<std::size_t> attachment;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const PastedMail::Part& part = mail.parts[candidates[k]];
        if (part.attachment && !attachment) attachment = k;
        entries.push_back(MailMessages::EntryOf(part, sizes[k]));
    }
    const std::optional<std::size_t> picked =
        window_.ChooseMailPart(entries, attachment.value_or(0));
    if (!picked || *picked >= candidates.size()) return std::nullopt;
    size = sizes[*picked];
    return candidates[*picked];
}

Form1::InCharset Form1::ShowInCharset(const std::u16string& result,
                                      const std::optional<std::u16string>& charset, Notes& notes) {
    // The part's own header says how to read its text; the box then shows it so.
    bool utf8 = window_.Utf8Value();
    bool unknown = false;
    if (charset) {
        switch (MimeHeader::CharsetNamed(*charset)) {
            case MimeHeader::Charset::Utf8:
                utf8 = true;
                break;
            case MimeHeader::Charset::Windows1252:
                utf8 = false;
                break;
            case MimeHeader::Charset::Unknown:
                unknown = true;
                break;
        }
    }
    const Shown shown = ShowDecoded(result, utf8);
    if (unknown) {
        notes.Add(
            UnknownCharsetMessage(*charset, utf8 ? TextCharset::Utf8 : TextCharset::Windows1252));
    }
    if (shown.badBytes > 0) notes.Add(UnreadableBytesMessage(shown.badBytes));
    return {utf8, shown.fingerprint};
}

void Form1::NothingDecoded(const std::u16string& why) {
    ForgetResult();
    DecodedName.reset();
    Encoded = false;
    window_.SetSaveEnabled(true);
    ShowMessage(MailMessages::NothingDecoded(why));
}

// A fingerprint of the text as the box reads it back: CR LF, a lone CR and a lone LF all count
// as CR LF.
Form1::Fingerprint Form1::FingerprintOf(std::u16string_view text) {
    const Utf16::CrLfDigest digest = Utf16::DigestAsCrLf(text);
    return {digest.hash, digest.length};
}

Form1::Shown Form1::ShowDecoded(const std::u16string& result, bool utf8) {
    if (!utf8) {
        window_.SetText(result);
        return {0, FingerprintOf(result)};
    }
    Utf8Text::Reading shown = Utf8Text::ReadWindows1252(result);
    const Fingerprint fingerprint = FingerprintOf(shown.text);
    window_.TakeText(std::move(shown.text));
    return {shown.badBytes, fingerprint};
}

void Form1::PutMail(const std::u16string& path, const std::string& bytes) {
    try {
        // Every picture, archive or document format has NUL bytes; mail, being text, has none.
        if (bytes.find('\0') != std::string::npos) {
            ShowMessage(u"Could not open " + path +
                            u": it is not text (it holds NUL bytes, as pictures and archives "
                            u"do). Nothing has changed.",
                        u"Open Mail error");
            return;
        }
        // Mail is ASCII but for 8-bit parts: UTF-8 where it is that, else each byte its
        // Windows-1252 character, as the box shows bytes; with CR LF line breaks, as Paste puts
        // text in the box.
        std::u16string text;
        if (Utf8Text::Reading utf8 = Utf8Text::Read(bytes); utf8.badBytes == 0) {
            text = std::move(utf8.text);
        } else {
            text = Windows1252::FromBytes(bytes);
        }
        window_.SetText(Utf16::ToCrLf(text));
    } catch (const std::bad_alloc&) {
        ShowMessage(u"Not enough memory for opening " + path + u". Nothing has changed.",
                    u"Open Mail error");
        return;
    }
    ForgetResult();
    window_.SetSaveEnabled(false);
    Command1_Click();
}
