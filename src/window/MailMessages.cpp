// SPDX-License-Identifier: MIT
#include "MailMessages.h"

#include <cstdio>
#include <string>

#include "PartBody.h"

namespace MailMessages {
namespace {

using PastedMail::Part;
using PastedMail::Shape;

// Widens each byte of a NUL-terminated string to one UTF-16 unit, going through unsigned char so
// that a byte above 0x7F would become U+0080 to U+00FF rather than a negative value. Every caller
// here passes ASCII from std::to_string or snprintf.
std::u16string Ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<unsigned char>(*s++));
    return out;
}

// Plain decimal digits with no grouping: 12345 becomes u"12345".
std::u16string Number(std::size_t n) {
    return Ascii(std::to_string(n).c_str());
}

// "1 word", "2 words".
std::u16string Count(std::size_t n, const char16_t* one, const char16_t* many) {
    // Only exactly one takes the singular, so zero reads "0 words".
    return Number(n) + u" " + (n == 1 ? one : many);
}

// What the user pasted is called: a message when it is one with a single body, else a part.
std::u16string Noun(const PastedMail::Mail& mail) {
    // Only a kMessage whose body is not multipart is a "message". A multipart message, a lone
    // part, a data: URI or a token all read as "part".
    return mail.shape == Shape::kMessage && !mail.multipart ? u"message" : u"part";
}

// A part as the notes name it: its file name and type, or what kind of part it is.
std::u16string Label(const Part& part) {
    // A file name wins over the type. rfind with position 0 only matches at the start, so it is a
    // prefix test: "text/plain" counts as text, "application/text" does not.
    if (part.fileName) return u"\"" + *part.fileName + u"\" (" + part.mediaType + u")";
    if (part.mediaType.rfind(u"text/", 0) == 0) return u"the text part (" + part.mediaType + u")";
    return u"the part (" + part.mediaType + u")";
}

}  // namespace

// Expects a lowercase clause with no closing period, the form that NoPartWhy and EmptyPartWhy
// return.
std::u16string NothingDecoded(std::u16string_view why) {
    std::u16string message = u"Nothing could be decoded: ";
    message += why;
    return message + u". The text box is unchanged.";
}

// The checks run in order, and each returns. A message that is both too deep and holds several
// parts is explained by its depth, because that check comes first.
std::u16string NoPartWhy(const PastedMail::Mail& mail) {
    if (mail.parts.empty()) {
        return mail.shape == Shape::kMessage ? u"the message holds no part" : u"the part is empty";
    }
    if (mail.tooDeep) {
        return u"its parts nest more than " + Number(PastedMail::kMostDepth) +
               u" levels deep, and none of those read could be decoded";
    }
    if (mail.parts.size() > 1) {
        return u"none of the " + Number(mail.parts.size()) + u" parts of the " + Noun(mail) +
               u" is in a transfer encoding this program decodes";
    }
    // Exactly one part is left here, since both the empty case and the case of more than one have
    // returned.
    const Part& part = mail.parts.front();
    const std::u16string the = u"the " + Noun(mail);
    // A part with no encoding named is text, unless it is a multipart read as one part.
    if (part.encoding == PartBody::Encoding::kNone) {
        return the + u" holds parts that could not be read, and is not Base64";
    }
    return the + u" is in " + PartBody::NameOf(part.encoding) +
           u", which this program does not decode";
}

std::u16string EmptyPartWhy(const PastedMail::Mail& mail, const Part& part,
                            std::u16string_view text) {
    // The part's data range is taken as offsets into text. std::u16string_view::substr throws
    // std::out_of_range if begin lies past the end of text, and it clamps a size that runs over.
    const std::u16string_view data = text.substr(part.data.begin, part.data.size());
    std::u16string what;
    // Every shape either sets what or returns. kHeaderLines returns at once whatever its data
    // holds.
    switch (mail.shape) {
        case Shape::kPlain:
            what = u"the text";
            break;
        case Shape::kDataUri:
            what = u"the data: URI";
            if (data.empty()) return what + u" holds nothing after its comma";
            break;
        case Shape::kToken:
            what = u"the token";
            break;
        case Shape::kHeaderLines:
            return u"the header lines hold nothing once their encoded words are decoded";
        case Shape::kPart:
        case Shape::kMessage:
            what = u"the body of the " + Noun(mail);
            if (data.empty()) return what + u" is empty";
            break;
    }
    // For a decoding other than Base64, the emptiness is what is left after decoding. Only Base64
    // is explained by counting characters.
    if (!PartBody::IsBase64(part.decodeAs)) {
        return what + u" holds nothing once read as " + PartBody::NameOf(part.decodeAs);
    }
    const std::size_t characters = PartBody::Base64Characters(data);
    if (characters == 0) return what + u" holds no Base64";
    // The wording fits a count of one: a Base64 character carries 6 bits, so a byte needs at least
    // two.
    return what + u" holds only " + Number(characters) + u" Base64 character" +
           (characters == 1 ? u"" : u"s") + u", too few to make a byte";
}

// parts is the total. For example, 3 parts gives "Decoded "a.pdf" (application/pdf): of the 3
// parts, it is the only one that could be decoded."
std::u16string OnlyPartNote(const Part& part, std::size_t parts) {
    return u"Decoded " + Label(part) + u": of the " + Number(parts) +
           u" parts, it is the only one that could be decoded.";
}

// Returns an empty string when there is nothing to note. That happens for kNone, for kOther, and
// for kBase64 outside a data: URI.
std::u16string ReadNote(const PastedMail::Mail& mail, const Part& part,
                        const PartBody::Decoded& decoded) {
    using PartBody::Encoding;
    const std::u16string the = u"The " + Noun(mail);
    std::u16string note;
    switch (part.decodeAs) {
        case Encoding::kNone:
        case Encoding::kOther:
            break;
        case Encoding::kBase64:
            if (mail.shape == Shape::kDataUri) {
                note = u"The text is a data: URI (" + part.mediaType +
                       u"): the Base64 after its comma was decoded.";
            }
            break;
        case Encoding::kPercent:
            note = u"The text is a data: URI (" + part.mediaType +
                   u"): the percent-encoded text after its comma was decoded.";
            break;
        case Encoding::kUrlSafe:
            note =
                u"The text is URL-safe Base64, as web tokens (JSON Web Tokens) are written, with "
                u"\"-\" and \"_\" for \"+\" and \"/\": ";
            // With 3 segments this reads "its 3 segments between dots were decoded each on its
            // own, one to a line". With 1 segment it reads "it was decoded so."
            note += decoded.segments > 1 ? u"its " + Number(decoded.segments) +
                                               u" segments between dots were decoded each on its "
                                               u"own, one to a line."
                                         : u"it was decoded so.";
            break;
        case Encoding::kEncodedWords:
            note = u"The text is header lines with encoded words: " +
                   Count(decoded.words, u"word was", u"words were") +
                   u" decoded, the rest is as it was. Save writes the text as UTF-8.";
            if (!decoded.unreadCharsets.empty()) {
                note += u" Words in a character set this program cannot read stay as written (";
                // Each name is quoted, and every name after the first is preceded by a comma. For
                // example, {"koi8-r", "x-a"} gives ("koi8-r", "x-a").
                for (std::size_t k = 0; k < decoded.unreadCharsets.size(); ++k) {
                    note += (k > 0 ? u", \"" : u"\"") + decoded.unreadCharsets[k] + u"\"";
                }
                note += u").";
            }
            if (decoded.badBytes > 0) {
                note += u" " + Count(decoded.badBytes, u"byte", u"bytes") +
                        u" of the words could not be read and show as \uFFFD.";
            }
            break;
        case Encoding::kQuotedPrintable:
            note = the + u" is in quoted-printable, and was decoded from it.";
            if (decoded.badEscapes > 0) {
                // The singular form is the bare quoted sign, so this reads 1 "=" ... was, or 2 "="
                // signs ... were.
                note += u" " + Count(decoded.badEscapes, u"\"=\"", u"\"=\" signs") +
                        u" not followed by two hex digits " +
                        (decoded.badEscapes == 1 ? u"was" : u"were") + u" kept as written.";
            }
            if (decoded.notAscii > 0) {
                note += u" " + Count(decoded.notAscii, u"character", u"characters") +
                        u" that quoted-printable never holds " +
                        (decoded.notAscii == 1 ? u"was" : u"were") + u" taken as UTF-8.";
            }
            break;
        case Encoding::k7Bit:
        case Encoding::k8Bit:
        case Encoding::kBinary:
            // decodeAs and encoding can differ. A part whose header names no encoding is read as
            // one of these three, and the note then says it names none instead of quoting a header
            // value.
            note = the +
                   (part.encoding == Encoding::kNone ? u" names no transfer encoding"
                                                     : u" is not encoded (its header says " +
                                                           PartBody::NameOf(part.encoding) + u")") +
                   u": its text is shown as it is.";
            break;
    }
    return note;
}

std::u16string SkippedNote(const PastedMail::Mail& mail, std::size_t count, std::size_t nonSpace,
                           std::size_t line, std::size_t column) {
    std::u16string what;
    // The default covers kPlain, kToken and kHeaderLines, which are all called "The text".
    switch (mail.shape) {
        case Shape::kPart:
        case Shape::kMessage:
            what = u"The body of the " + Noun(mail);
            break;
        case Shape::kDataUri:
            what = u"The data: URI's Base64";
            break;
        default:
            what = u"The text";
            break;
    }
    return what + u" is not all Base64: " + Number(count) + u" of its " +
           Count(nonSpace, u"character", u"characters") + u" (white space aside) " +
           (count == 1 ? u"was" : u"were") +
           u" skipped as outside the Base64 alphabet, the first at line " + Number(line) +
           u", column " + Number(column) + u". What was decoded may make no sense.";
}

std::u16string PastedAsTextNote(const PastedMail::Mail& mail) {
    return u"The " + Noun(mail) +
           u"'s text came as characters, not as the bytes its header describes: it is shown as "
           u"it is, and Save writes it as UTF-8.";
}

std::u16string TwoEncodingsNote(const Part& part) {
    // part.encoding holds the first encoding, the one the part was actually read in.
    return u"The part's header names two transfer encodings; it was read in the first, " +
           PartBody::NameOf(part.encoding) + u".";
}

std::u16string UnclosedNote() {
    return u"The message ends before the part's closing boundary line: it may have been cut "
           u"short.";
}

std::u16string TooDeepNote() {
    // Uses the same depth limit that NoPartWhy reports.
    return u"The message nests parts more than " + Number(PastedMail::kMostDepth) +
           u" levels deep: those deeper were not read.";
}

std::u16string TooManyNote() {
    return u"The message holds more than " + Number(PastedMail::kMostParts) +
           u" parts: only the first " + Number(PastedMail::kMostParts) + u" were read.";
}

MailPartEntry EntryOf(const Part& part, std::size_t size) {
    std::u16string name;
    if (part.fileName) {
        name = *part.fileName;
    } else {
        name = part.mediaType.rfind(u"text/", 0) == 0 ? u"(text)" : u"(no name)";
    }
    return {name, part.mediaType, SizeText(size)};
}

// Up to 1023 the exact count is shown. Below 1 MiB it is shown in KB of 1024 with one decimal, so
// 1536 gives "1.5 KB". %.1f rounds, so 1048575 gives "1024.0 KB". From 1 MiB up it is MB: 3145728
// gives "3.0 MB".
std::u16string SizeText(std::size_t bytes) {
    char text[64];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%zu %s", bytes, bytes == 1 ? "byte" : "bytes");
    } else if (bytes < std::size_t{1} << 20) {
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    }
    return Ascii(text);
}

}  // namespace MailMessages
