// SPDX-License-Identifier: MIT
// What a pasted text is, read as mail programs read mail (RFC 2045, RFC 2046): plain Base64, a
// part pasted from its boundary line (a part of a multipart message, or several of them), or a
// whole message, single-part or multipart, nested, with a preamble and an epilogue, an mbox
// "From " line first or not. Every part is given as places in the text: nothing of its body is
// copied, so that a paste of hundreds of megabytes is read in one pass over it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CharsetConverter.h"
#include "PartBody.h"

namespace PastedMail {

// How the text starts.
enum class Shape {
    kPlain,    // no header: the text itself is the data, as it always was
    kPart,     // a line starting with "-" (a boundary line) with a blank line after it somewhere
    kMessage,  // a header field first ("Name: value", or an mbox "From " line and then one),
               // with a blank line after it somewhere
    // Texts with no header that are no plain Base64 either:
    kDataUri,      // a data: URI (DataUri::Find), alone or in a snippet of HTML, CSS or JSON
    kToken,        // URL-safe Base64 on one line, in segments between dots (a web token)
    kHeaderLines,  // header lines whose encoded words hide their text
};

// From begin up to, not including, end: places in the text.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    bool operator==(const Span&) const = default;
};

// A part that holds no parts of its own: what can be decoded.
struct Part {
    // Its header fields as pasted (the boundary line above them not included); empty when it
    // has none.
    Span header;
    // Everything after the header and the blank line that ends it, up to the line break before
    // the boundary line that ends the part, or the end of the text.
    Span body;
    // What Decode reads. In Base64: the body from its first line that is not blank to its
    // trailer (the next blank line, or line starting with "-"), or to its end. In any other
    // encoding, where blank lines and dashes are text: the whole body. For a data: URI, what
    // follows its comma; for a token, the token; for header lines, the text.
    Span data;
    // Where the part is over: where the next part's header starts, or the end of the text. From
    // data.end to here is the tail Decode cuts off.
    std::size_t end = 0;

    // As its header names it (kNone for the shapes without a header).
    PartBody::Encoding encoding = PartBody::Encoding::kNone;
    bool twoEncodings = false;  // its header names two different ones; the first counts
    // The encoding Decode reads the data in, when decodable: the one named (kNone and kOther
    // are not decodable); with none named, Base64 for a pasted part or message whose data is
    // Base64 throughout, else 7bit (RFC 2045's default); for the shapes without a header, what
    // the text is written in.
    PartBody::Encoding decodeAs = PartBody::Encoding::kNone;
    bool decodable = false;

    std::u16string mediaType;  // "type/subtype", lower case
    // The Content-Type's charset, as written (a data: URI's, when it names one).
    std::optional<std::u16string> charset;
    std::optional<std::u16string> fileName;  // MimeFileName::FromHeader: made safe
    bool attachment = false;                 // a file name, or Content-Disposition: attachment
    // The multipart it belongs to never closed: the text ends inside it, maybe cut short.
    bool unclosed = false;
};

struct Mail {
    Shape shape = Shape::kPlain;
    // Every part that holds no parts, in the order they come: at least one, the whole text with
    // no header for kPlain.
    std::vector<Part> parts;
    // A header declared a multipart; false for a part or a message with a single body (a part
    // pasted from its boundary line with others after it counts as several, not as declared).
    bool multipart = false;
    bool tooDeep = false;  // parts nested deeper than kMostDepth were read as single parts
    bool tooMany = false;  // the parts after the first kMostParts were not listed
    // The spaces the paste is indented by as a whole (copied out of a quoting or indenting
    // view): no part of a text body's lines (Unindented).
    std::size_t indent = 0;
};

// Each line starting with "--" is compared with the boundary of every multipart it may end, so
// the nesting is bounded to keep the reading linear whatever the paste: real mail nests a few
// levels (mixed, related, alternative; a forwarded message adds two), 32 leaves room for
// forwards of forwards.
inline constexpr std::size_t kMostDepth = 32;
// Enough for any real message, and a list the user can still read; it bounds the memory the
// reading takes however many parts a paste makes.
inline constexpr std::size_t kMostParts = 10000;

// Reads the text: lines may end in CR LF, LF or CR. Never fails. The converter, when given,
// reads file names written in charsets other than UTF-8 and Windows-1252.
Mail Read(std::u16string_view text, CharsetConverter* converter = nullptr);

// A text with up to indent spaces taken from the start of each of its lines.
std::u16string Unindented(std::u16string_view text, std::size_t indent);

}  // namespace PastedMail
