// SPDX-License-Identifier: MIT
#include "MailMessages.h"

#include <cstdio>
#include <string>

#include "PartBody.h"

namespace MailMessages {
namespace {

using PastedMail::Part;
using PastedMail::Shape;

std::u16string Ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<unsigned char>(*s++));
    return out;
}

std::u16string Number(std::size_t n) {
    return Ascii(std::to_string(n).c_str());
}

// What the user pasted is called: a message when it is one with a single body, else a part.
std::u16string Noun(const PastedMail::Mail& mail) {
    return mail.shape == Shape::kMessage && !mail.multipart ? u"message" : u"part";
}

// A part as the notes name it: its file name and type, or what kind of part it is.
std::u16string Label(const Part& part) {
    if (part.fileName) return u"\"" + *part.fileName + u"\" (" + part.mediaType + u")";
    if (part.mediaType.rfind(u"text/", 0) == 0) return u"the text part (" + part.mediaType + u")";
    return u"the part (" + part.mediaType + u")";
}

}  // namespace

std::u16string NothingDecoded(std::u16string_view why) {
    std::u16string message = u"Nothing could be decoded: ";
    message += why;
    return message + u". The text box is unchanged.";
}

std::u16string NoPartWhy(const PastedMail::Mail& mail) {
    if (mail.parts.empty()) {
        return mail.shape == Shape::kMessage ? u"the message holds no part" : u"the part is empty";
    }
    if (mail.tooDeep) {
        return u"its parts nest more than " + Number(PastedMail::kMostDepth) +
               u" levels deep, and none of those read is in Base64";
    }
    if (mail.parts.size() > 1) {
        return u"none of the " + Number(mail.parts.size()) + u" parts of the " + Noun(mail) +
               u" is in Base64";
    }
    const Part& part = mail.parts.front();
    const std::u16string the = u"the " + Noun(mail);
    switch (part.encoding) {
        case PartBody::Encoding::kNone:
            return the + u" names no transfer encoding, and its text is not Base64";
        case PartBody::Encoding::k7Bit:
        case PartBody::Encoding::k8Bit:
        case PartBody::Encoding::kBinary:
            return the + u" is not encoded (its header says " + PartBody::NameOf(part.encoding) +
                   u"): there is nothing to decode";
        default:
            return the + u" is in " + PartBody::NameOf(part.encoding) +
                   u", which this program does not decode";
    }
}

std::u16string EmptyPartWhy(const PastedMail::Mail& mail, const Part& part,
                            std::u16string_view text) {
    const std::u16string_view data = text.substr(part.data.begin, part.data.size());
    const std::size_t characters = PartBody::Base64Characters(data);
    const std::u16string what =
        mail.shape == Shape::kPlain ? u"the text" : u"the body of the " + Noun(mail);
    if (mail.shape != Shape::kPlain && data.empty()) return what + u" is empty";
    if (characters == 0) return what + u" holds no Base64";
    return what + u" holds only " + Number(characters) + u" Base64 character" +
           (characters == 1 ? u"" : u"s") + u", too few to make a byte";
}

std::u16string OnlyPartNote(const Part& part, std::size_t parts) {
    return u"Decoded " + Label(part) + u": of the " + Number(parts) +
           u" parts, it is the only one in Base64.";
}

std::u16string TwoEncodingsNote(const Part& part) {
    return u"The part's header names two transfer encodings; it was read in the first, " +
           PartBody::NameOf(part.encoding) + u".";
}

std::u16string UnclosedNote() {
    return u"The message ends before the part's closing boundary line: it may have been cut "
           u"short.";
}

std::u16string TooDeepNote() {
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
