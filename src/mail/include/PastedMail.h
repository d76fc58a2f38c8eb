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

#include "PartBody.h"

namespace PastedMail {

// How the text starts.
enum class Shape {
    kPlain,    // no header: the text itself is the data, as it always was
    kPart,     // a line starting with "-" (a boundary line) with a blank line after it somewhere
    kMessage,  // a header field first ("Name: value", or an mbox "From " line and then one),
               // with a blank line after it somewhere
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
    // What Decode reads: the body from its first line that is not blank to its trailer (the
    // next blank line, or line starting with "-"), or to its end.
    Span data;
    // Where the part is over: where the next part's header starts, or the end of the text. From
    // data.end to here is the tail Decode cuts off.
    std::size_t end = 0;

    PartBody::Encoding encoding = PartBody::Encoding::kNone;  // as its header names it
    bool twoEncodings = false;  // its header names two different ones; the first counts
    // The encoding Decode reads the body in, when decodable.
    PartBody::Encoding decodeAs = PartBody::Encoding::kNone;
    bool decodable = false;

    std::u16string mediaType;                // "type/subtype", lower case
    std::optional<std::u16string> charset;   // the Content-Type's charset, as written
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
};

// Each line starting with "--" is compared with the boundary of every multipart it may end, so
// the nesting is bounded to keep the reading linear whatever the paste: real mail nests a few
// levels (mixed, related, alternative; a forwarded message adds two), 32 leaves room for
// forwards of forwards.
inline constexpr std::size_t kMostDepth = 32;
// Enough for any real message, and a list the user can still read; it bounds the memory the
// reading takes however many parts a paste makes.
inline constexpr std::size_t kMostParts = 10000;

// Reads the text: lines may end in CR LF, LF or CR. Never fails.
Mail Read(std::u16string_view text);

}  // namespace PastedMail
