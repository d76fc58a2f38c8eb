// SPDX-License-Identifier: MIT
// Decode, and Open Mail, which decodes a saved message: what the pasted text is, which part to
// decode, its body turned into bytes, the bytes shown in the part's character set (through the
// system's converter), and one message with what the user should know besides.
#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CharsetConverter.h"
#include "Charsets.h"
#include "Form1.h"
#include "MailMessages.h"
#include "MimeFileName.h"
#include "PartBody.h"
#include "PastedMail.h"
#include "Utf16.h"
#include "Utf8Text.h"
#include "Windows1252.h"
#include "mRadix64.h"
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

std::u16string Ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<unsigned char>(*s++));
    return out;
}

// Nothing but the standard alphabet, "=", spaces and line breaks: such a text has no header, no
// boundary, no data: URI, no URL-safe character and no encoded word, so it can only be plain
// Base64, and nothing in it is skipped.
bool OnlyPlainBase64(std::string_view text) {
    static constexpr auto kTaken = [] {
        std::array<bool, 256> taken{};
        for (const char c : std::string_view(
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \r\n")) {
            taken[static_cast<unsigned char>(c)] = true;
        }
        return taken;
    }();
    bool all = true;
    for (const char c : text) all &= kTaken[static_cast<unsigned char>(c)];
    return all;
}

}  // namespace

bool Form1::DecodePlainNarrow() {
    std::optional<std::string> pasted = window_.NarrowText();
    if (!pasted || pasted->empty() || !OnlyPlainBase64(*pasted)) return false;
    std::string result = mRadix64::DecodeToBytes(std::string_view(*pasted));
    // A text that gives no bytes goes the long way, which says why.
    if (result.empty()) return false;
    pasted.reset();
    Reading reading = ReadAsDeclared(result, std::nullopt, false);
    const Fingerprint shown = ShowReading(reading, result);
    // The box shows the result: the rest needs no memory.
    window_.SetUtf8Value(reading.utf8);
    ResultText.swap(result);
    DecodedName.reset();
    ShownDecoding = shown;
    DecodedCharset = reading.charset;
    Encoded = false;
    window_.SetSaveEnabled(true);
    if (reading.badBytes > 0) ShowMessage(UnreadableBytesMessage(reading.badBytes, u"UTF-8"));
    return true;
}

void Form1::Command1_Click() {
    // The box's text as it was, kept only while the box may show a cleaned-up text that running
    // out of memory would leave there.
    std::u16string original;
    bool kept = false;
    bool boxChanged = false;
    Notes notes;
    try {
        // Plain Base64 held in one byte a character is decoded from there, with no UTF-16 copy.
        if (DecodePlainNarrow()) return;
        original = window_.Text();
        // What the pasted text is: plain Base64, a part, a message and its parts, a data: URI, a
        // web token, header lines.
        const PastedMail::Mail mail = PastedMail::Read(original, &converter_);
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
        // A data: URI names no file, but its media type says what kind of file it is.
        if (!name && mail.shape == PastedMail::Shape::kDataUri) {
            name = MimeFileName::ForMediaType(part.mediaType);
        }
        const PartBody::Encoding encoding = part.decodeAs;
        // Spaces are nothing in Base64, and Decode always took them out; anywhere else they are
        // text.
        const bool base64 = PartBody::IsBase64(encoding);
        if (encoding == PartBody::Encoding::kBase64) {
            // Where the user can find it in what they pasted.
            const mRadix64::Skipped skipped = mRadix64::CountSkipped(DataOf(original, part));
            if (skipped.MostlyNotBase64()) {
                const Utf16::LineAndColumn at =
                    Utf16::LineAndColumnOf(original, part.data.begin + skipped.first);
                notes.Add(MailMessages::SkippedNote(mail, skipped.count, skipped.nonSpace, at.line,
                                                    at.column));
            }
        }

        // Each clean-up step works on the text as the box would hold it; the box itself is
        // written only where the user can see it (while a message is open, and at the end),
        // since writing a large text into it is slow. Only a part with a header to cut shows a
        // cleaned-up text before the result; then the text as it was stays, to be put back
        // should memory run out. Otherwise the text itself is worked on (stripping consumes
        // it), with no copy of many megabytes.
        std::u16string text;
        kept = mail.shape == PastedMail::Shape::kPart || mail.shape == PastedMail::Shape::kMessage;
        if (kept) {
            // From the data to where the part is over: the tail the user sees cut off.
            text.assign(original, part.data.begin, part.end - part.data.begin);
            std::size_t dataLength = part.data.size();
            if (base64) {
                dataLength -= SpacesIn(DataOf(original, part));
                text = mStripStr::StripStr(text, u" ", u"");
            }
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
        } else if (mail.shape == PastedMail::Shape::kPlain) {
            text = mStripStr::StripStr(original, u" ", u"");
        } else {
            text.assign(original, part.data.begin, part.data.size());
            if (base64) text = mStripStr::StripStr(text, u" ", u"");
        }
        if (base64) {
            mStripStr::StripLeading(text, u" ");
            mStripStr::StripTrailing(text, u" ");
        } else if (mail.indent > 0) {
            text = PastedMail::Unindented(text, mail.indent);
        }

        // Its bytes, by how the body is encoded.
        PartBody::Decoded decoded = PartBody::Decode(text, encoding, &converter_);
        // A body that is not encoded is kept: it may have to be read again as text.
        if (!PartBody::IsUnencoded(encoding)) text = std::u16string();
        const std::u16string read = MailMessages::ReadNote(mail, part, decoded);
        if (!read.empty()) notes.Add(read);
        std::string result = std::move(decoded.bytes);

        // Its charset.
        Reading reading = ReadAsDeclared(result, part.charset, decoded.utf8);
        if (PartBody::IsUnencoded(encoding) && !decoded.utf8 && reading.badBytes > 0) {
            // Characters that are not the bytes of its charset: the text came as text (pasted
            // out of a mail program that showed it), and is shown and kept as such.
            result = PartBody::Utf8Bytes(text);
            reading = ReadAsDeclared(result, std::nullopt, true);
            decoded.utf8 = true;
        }
        text = std::u16string();
        if (PartBody::IsUnencoded(encoding) && decoded.utf8) {
            const Charsets::Charset* named = part.charset ? Charsets::Find(*part.charset) : nullptr;
            if (!named || named->kind != Charsets::Kind::Utf8) {
                notes.Add(MailMessages::PastedAsTextNote(mail));
            }
        }
        const Fingerprint shown = ShowReading(reading, result);
        // The box shows the result: the rest needs no memory.
        window_.SetUtf8Value(reading.utf8);
        if (reading.unknown) {
            notes.Add(UnknownCharsetMessage(
                *reading.unknown, reading.utf8 ? TextCharset::Utf8 : TextCharset::Windows1252));
        }
        if (reading.badBytes > 0) {
            notes.Add(UnreadableBytesMessage(
                reading.badBytes, reading.charset ? Ascii(reading.charset->name) : u"UTF-8"));
        }
        ResultText.swap(result);
        DecodedName.swap(name);
        ShownDecoding = shown;
        DecodedCharset = reading.charset;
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
        const std::u16string_view data = DataOf(text, part);
        const std::size_t bytes =
            mail.indent > 0 && !PartBody::IsBase64(part.decodeAs)
                ? PartBody::DecodedSize(PastedMail::Unindented(data, mail.indent), part.decodeAs,
                                        &converter_)
                : PartBody::DecodedSize(data, part.decodeAs, &converter_);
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

Form1::Reading Form1::ReadAsDeclared(const std::string& result,
                                     const std::optional<std::u16string>& charset, bool utf8) {
    // The part's own header says how to read its text; the box then shows it so.
    bool asUtf8 = window_.Utf8Value();
    const Charsets::Charset* named = nullptr;
    std::optional<std::u16string> unknown;
    if (utf8) {
        asUtf8 = true;
    } else if (charset) {
        const Charsets::Charset* found = Charsets::Find(*charset);
        if (!found) {
            unknown = *charset;
        } else if (found->kind == Charsets::Kind::Utf8) {
            asUtf8 = true;
        } else {
            asUtf8 = false;
            if (found->kind != Charsets::Kind::Windows1252) named = found;
        }
    }
    Reading reading = ReadResult(result, asUtf8, named);
    if (named && !reading.charset) {
        // The system has no conversion for it: shown as the box says, as it always was.
        reading = ReadResult(result, window_.Utf8Value(), nullptr);
        unknown = *charset;
    }
    reading.unknown = std::move(unknown);
    return reading;
}

Form1::Reading Form1::ReadResult(const std::string& result, bool utf8,
                                 const Charsets::Charset* charset) {
    Reading reading;
    reading.utf8 = utf8;
    if (utf8) {
        // Mostly ASCII UTF-8 shows in one byte a character; the rest in UTF-16.
        reading.narrow = Utf8Text::ReadToWindows1252(result);
        if (!reading.narrow) {
            Utf8Text::Reading shown = Utf8Text::Read(result);
            reading.text = std::move(shown.text);
            reading.badBytes = shown.badBytes;
        }
    } else if (charset) {
        std::optional<CharsetReading> shown = converter_.Read(*charset, result);
        if (shown) {
            reading.charset = charset;
            reading.badBytes = shown->badBytes;
            // Where every character has a byte, the box holds it in one byte a character.
            reading.narrow = Windows1252::ToBytes(shown->text);
            if (reading.narrow) {
                shown->text = std::u16string();
            } else {
                reading.text = std::move(shown->text);
            }
        }
    }
    return reading;
}

Form1::Fingerprint Form1::ShowReading(Reading& reading, const std::string& result) {
    if (reading.text) {
        const Fingerprint fingerprint = FingerprintOf(*reading.text);
        window_.TakeText(std::move(*reading.text));
        reading.text.reset();
        return fingerprint;
    }
    if (reading.narrow) {
        const Fingerprint fingerprint = FingerprintOfNarrow(*reading.narrow);
        window_.TakeNarrowText(std::move(*reading.narrow));
        reading.narrow.reset();
        return fingerprint;
    }
    // The result as it is, each byte its Windows-1252 character: the box takes a copy.
    const Fingerprint fingerprint = FingerprintOfNarrow(result);
    window_.TakeNarrowText(std::string(result));
    return fingerprint;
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

Form1::Fingerprint Form1::FingerprintOfNarrow(std::string_view text) {
    const Utf16::CrLfDigest digest = Utf16::DigestWindows1252AsCrLf(text);
    return {digest.hash, digest.length};
}

Form1::Fingerprint Form1::BoxFingerprint() const {
    if (const std::optional<std::string> narrow = window_.NarrowText()) {
        return FingerprintOfNarrow(*narrow);
    }
    return FingerprintOf(window_.Text());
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
