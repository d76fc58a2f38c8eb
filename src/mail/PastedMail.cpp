// SPDX-License-Identifier: MIT
#include "PastedMail.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "DataUri.h"
#include "HeaderLines.h"
#include "MimeFileName.h"
#include "MimeHeader.h"
#include "MimeWords.h"
#include "UrlSafeBase64.h"
#include "Utf16.h"

namespace PastedMail {
namespace {

using View = std::u16string_view;
using PartBody::Encoding;

struct Line {
    std::size_t begin = 0;  // its first character, as pasted
    std::size_t start = 0;  // past the paste's indentation
    std::size_t end = 0;    // its line break, or the end of the text
    std::size_t next = 0;   // past its line break
};

// A boundary line of one of the multiparts being read: which (its place among them, the
// outermost first), and whether it closes it.
struct Delimiter {
    std::size_t level = 0;
    bool close = false;
};

// Where a part ends: at a boundary line of a multipart being read, or at the end of the text.
struct Stop {
    Line line;  // the boundary line
    std::optional<Delimiter> delimiter;
};

// What a part's header says of it.
struct Facts {
    std::u16string mediaType;
    std::u16string boundary;
    Encoding encoding = Encoding::kNone;
    bool twoEncodings = false;
    bool attachment = false;
};

bool IsNameCharacter(char16_t c) {
    return c > u' ' && c < 0x7F && c != u':';
}

bool IsBlankCharacter(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string Lowered(View v) {
    std::u16string out(v);
    for (char16_t& c : out) c = MimeWords::Lower(c);
    return out;
}

class Reader {
  public:
    Reader(View text, CharsetConverter* converter)
        : text_(text), n_(text.size()), converter_(converter) {}

    Mail Read() {
        // Blank lines before the text are no part of it.
        std::size_t at = 0;
        while (at < n_) {
            const Line line = LineAt(at);
            if (!IsBlank(line)) break;
            at = line.next;
        }
        if (at == n_) return Plain();
        Line first = LineAt(at);
        // A paste indented as a whole (copied out of a quoting or indenting view) is read
        // without its indentation: that of its first line, when the second line has it too.
        std::size_t indent = first.end - first.begin;
        for (std::size_t k = first.begin; k < first.end; ++k) {
            if (text_[k] != u' ') {
                indent = k - first.begin;
                break;
            }
        }
        if (first.next < n_) {
            const View second = text_.substr(first.next, indent);
            if (second.size() == indent && second.find_first_not_of(u' ') == View::npos) {
                indent_ = indent;
            }
        }
        first = LineAt(at);
        // Spaces before its first character never mattered: Decode took them out first.
        View lead = text_.substr(first.begin, first.end - first.begin);
        lead.remove_prefix(std::min(lead.find_first_not_of(u' '), lead.size()));

        if (lead.substr(0, 5) == u"From " && first.next < n_ && IsField(LineAt(first.next))) {
            // An mbox holding one message: its envelope line first.
            mail_.shape = Shape::kMessage;
            ReadEntity(first.next, 0, false, true);
        } else if (!lead.empty() && lead[0] == u'-' && BlankLineFrom(first.next)) {
            mail_.shape = Shape::kPart;
            std::u16string boundary(lead.substr(std::min<std::size_t>(2, lead.size())));
            while (!boundary.empty() && IsBlankCharacter(boundary.back())) boundary.pop_back();
            if (lead.substr(0, 2) == u"--" && !boundary.empty()) {
                // A boundary line: the part, and any that follow it under the same boundary.
                ReadMultipart(first, std::move(boundary), 1, false, false);
            } else {
                ReadEntity(first.next, 1, false, true);
            }
        } else if (IsField(first) && BlankLineFrom(first.next)) {
            mail_.shape = Shape::kMessage;
            ReadEntity(at, 0, false, true);
        } else {
            return Plain();
        }
        // A message of header lines alone, with a blank line after them and nothing else.
        if (mail_.shape == Shape::kMessage && mail_.parts.size() == 1 &&
            mail_.parts[0].data.size() == 0 && MayHoldEncodedWords() &&
            HeaderLines::HoldsEncodedWords(text_)) {
            mail_ = Mail();
            return Plain();
        }
        mail_.indent = indent_;
        // Each part is over where the next one starts.
        for (std::size_t k = 0; k < mail_.parts.size(); ++k) {
            mail_.parts[k].end = k + 1 < mail_.parts.size() ? starts_[k + 1] : afterLast_;
        }
        return std::move(mail_);
    }

  private:
    // A text with no header: a data: URI, a web token, header lines with encoded words, or else
    // Base64, as such a text always was.
    Mail Plain() {
        Part part;
        part.body = part.data = {0, n_};
        part.end = n_;
        part.decodeAs = Encoding::kBase64;
        mail_.shape = Shape::kPlain;
        if (const std::optional<DataUri::Found> uri = DataUri::Find(text_)) {
            mail_.shape = Shape::kDataUri;
            part.data = {uri->payloadStart, uri->payloadEnd};
            part.decodeAs = uri->base64 ? Encoding::kBase64 : Encoding::kPercent;
            part.mediaType = uri->mediaType;
            if (uri->charsetNamed) part.charset = uri->charset;
        } else if (const auto segments = UrlSafeBase64::Recognise(text_);
                   segments && GivesBytes(*segments)) {
            mail_.shape = Shape::kToken;
            part.data = {segments->front().start, segments->back().start + segments->back().length};
            part.decodeAs = Encoding::kUrlSafe;
        } else if (MayHoldEncodedWords() && HeaderLines::HoldsEncodedWords(text_)) {
            mail_.shape = Shape::kHeaderLines;
            part.decodeAs = Encoding::kEncodedWords;
        }
        part.decodable = true;
        mail_.parts.push_back(std::move(part));
        return std::move(mail_);
    }

    // A token whose segments are too short to make a byte (a lone "-") is no token: read as
    // Base64, it says it holds none.
    bool GivesBytes(const std::vector<UrlSafeBase64::Segment>& segments) const {
        for (const UrlSafeBase64::Segment& segment : segments) {
            std::size_t length = segment.length;
            while (length > 0 && text_[segment.start + length - 1] == u'=') --length;
            if (length >= 2) return true;
        }
        return false;
    }

    // An encoded word has a "?" (Base64 never has): a paste of many megabytes of Base64 is
    // passed over at the speed of a search for that.
    bool MayHoldEncodedWords() const { return Utf16::Find(text_.data(), 0, n_, u'?') < n_; }

    Line LineAt(std::size_t at) const {
        Line line;
        line.begin = line.start = at;
        line.end = line.next = Utf16::FindLineBreak(text_.data(), at, n_);
        if (line.end < n_) {
            line.next = line.end + 1;
            if (text_[line.end] == u'\r' && line.next < n_ && text_[line.next] == u'\n') {
                ++line.next;
            }
        }
        while (line.start < line.end && line.start - line.begin < indent_ &&
               text_[line.start] == u' ') {
            ++line.start;
        }
        return line;
    }

    View Content(const Line& line) const { return text_.substr(line.start, line.end - line.start); }

    // Nothing but spaces, and a line break after them: a blank line once Decode has taken the
    // spaces out, as it always took them.
    bool IsBlank(const Line& line) const {
        if (line.end == n_) return false;
        const View v = text_.substr(line.begin, line.end - line.begin);
        return v.find_first_not_of(u' ') == View::npos;
    }

    // "Name: value", the name of printable ASCII without ":" (Python's email reads the same).
    bool IsField(const Line& line) const {
        const View v = Content(line);
        std::size_t k = 0;
        while (k < v.size() && IsNameCharacter(v[k])) ++k;
        if (k == 0) return false;
        while (k < v.size() && IsBlankCharacter(v[k])) ++k;
        return k < v.size() && v[k] == u':';
    }

    bool IsContinuation(const Line& line) const {
        const View v = Content(line);
        return !v.empty() && IsBlankCharacter(v[0]);
    }

    // Its first character that is no space is "-": a boundary line ends a part's data, as Base64
    // never holds "-".
    bool StartsWithDash(const Line& line) const {
        const View v = text_.substr(line.begin, line.end - line.begin);
        const std::size_t k = v.find_first_not_of(u' ');
        return k != View::npos && v[k] == u'-';
    }

    // "--" and the boundary of a multipart being read, then "--" when it closes it, and nothing
    // else but blanks. The innermost multipart is tried first. A line is hashed once and each
    // boundary's hash compared with it, so that no boundary line costs more than its length and
    // the number of boundaries, however alike the boundaries are.
    std::optional<Delimiter> DelimiterOf(const Line& line) const {
        View v = Content(line);
        if (v.size() < 2 || v[0] != u'-' || v[1] != u'-') return std::nullopt;
        while (!v.empty() && IsBlankCharacter(v.back())) v.remove_suffix(1);
        const View open = v.substr(2);
        const bool closes = open.size() >= 2 && open.substr(open.size() - 2) == u"--";
        const View close = closes ? open.substr(0, open.size() - 2) : View();
        std::optional<std::size_t> openHash, closeHash;
        for (std::size_t level = boundaries_.size(); level-- > 0;) {
            const std::u16string& boundary = boundaries_[level];
            if (boundary.size() == open.size()) {
                if (!openHash) openHash = std::hash<View>()(open);
                if (*openHash == hashes_[level] && open == boundary) return Delimiter{level, false};
            }
            if (closes && boundary.size() == close.size()) {
                if (!closeHash) closeHash = std::hash<View>()(close);
                if (*closeHash == hashes_[level] && close == boundary)
                    return Delimiter{level, true};
            }
        }
        return std::nullopt;
    }

    bool BlankLineFrom(std::size_t at) const {
        while (at < n_) {
            const Line line = LineAt(at);
            if (IsBlank(line)) return true;
            at = line.next;
        }
        return false;
    }

    // The first boundary line of a multipart being read from at on.
    Stop NextDelimiter(std::size_t at) const {
        if (!boundaries_.empty()) {
            while (at < n_) {
                const Line line = LineAt(at);
                if (const std::optional<Delimiter> delimiter = DelimiterOf(line)) {
                    return {line, delimiter};
                }
                at = line.next;
            }
        }
        return End();
    }

    Stop End() const {
        Stop stop;
        stop.line.begin = stop.line.start = stop.line.end = stop.line.next = n_;
        return stop;
    }

    // The header's text, without the paste's indentation: what its fields are read from.
    std::u16string HeaderText(Span header) const {
        if (indent_ == 0) return std::u16string(text_.substr(header.begin, header.size()));
        std::u16string out;
        for (std::size_t at = header.begin; at < header.end;) {
            const Line line = LineAt(at);
            out.append(text_.substr(line.start, std::min(line.next, header.end) - line.start));
            at = line.next;
        }
        return out;
    }

    static Facts FactsOf(const std::u16string& header, bool inDigest) {
        Facts facts;
        const std::vector<MimeHeader::Field> fields = MimeHeader::Fields(header);
        // As Python's email reads it: a type that is no "type/subtype" is text/plain; a digest's
        // parts are messages unless they say otherwise.
        facts.mediaType = inDigest ? u"message/rfc822" : u"text/plain";
        if (const auto type = MimeHeader::FieldValue(fields, "content-type")) {
            const View value = *type;
            const std::u16string named =
                Lowered(MimeWords::Trim(value.substr(0, std::min(value.find(u';'), value.size()))));
            if (std::count(named.begin(), named.end(), u'/') == 1) facts.mediaType = named;
            for (const MimeHeader::Parameter& p : MimeHeader::Parameters(value)) {
                if (p.attribute != u"boundary") continue;
                facts.boundary = p.value;
                while (!facts.boundary.empty() && MimeWords::IsSpace(facts.boundary.back())) {
                    facts.boundary.pop_back();
                }
                break;
            }
        }
        bool first = true;
        for (const MimeHeader::Field& field : fields) {
            if (!MimeWords::EqualsNoCase(field.name, "content-transfer-encoding")) continue;
            const Encoding encoding = PartBody::EncodingNamed(field.value);
            if (first) facts.encoding = encoding;
            facts.twoEncodings = facts.twoEncodings || encoding != facts.encoding;
            first = false;
        }
        if (const auto disposition = MimeHeader::FieldValue(fields, "content-disposition")) {
            const View value = *disposition;
            facts.attachment = MimeWords::EqualsNoCase(
                MimeWords::Trim(value.substr(0, std::min(value.find(u';'), value.size()))),
                "attachment");
        }
        return facts;
    }

    // A part's header from at: its fields and their continuation lines, up to a blank line
    // (passed) or the first line that is neither (where the body then starts, as Python's email
    // reads a header with no blank line after it).
    struct Header {
        Span span;
        std::size_t bodyStart = 0;
        std::optional<Stop> stop;  // a boundary line came first: the part has no body
    };
    Header ReadHeader(std::size_t at) const {
        Header header;
        header.span = {at, at};
        while (at < n_) {
            const Line line = LineAt(at);
            if (!boundaries_.empty()) {
                if (const std::optional<Delimiter> delimiter = DelimiterOf(line)) {
                    header.stop = Stop{line, delimiter};
                    break;
                }
            }
            if (IsBlank(line)) {
                header.bodyStart = line.next;
                return header;
            }
            if (!IsField(line) && !IsContinuation(line)) break;
            header.span.end = line.end;
            at = line.next;
        }
        header.bodyStart = at;
        return header;
    }

    // A part whose header starts at at: a multipart's parts, a message inside it, or a single
    // body. bare: a body that names no transfer encoding may be Base64 (the pasted part or
    // message itself, not one a multipart declares).
    Stop ReadEntity(std::size_t at, std::size_t depth, bool inDigest, bool bare) {
        const Header header = ReadHeader(at);
        const std::u16string headerText = HeaderText(header.span);
        const Facts facts = FactsOf(headerText, inDigest);
        if (!header.stop) {
            const bool multipart = facts.mediaType.rfind(u"multipart/", 0) == 0;
            // A message encoded as a whole is decoded as one; otherwise it is read inside.
            const bool message = facts.mediaType == u"message/rfc822" &&
                                 facts.encoding != Encoding::kBase64 &&
                                 facts.encoding != Encoding::kQuotedPrintable;
            if ((multipart && !facts.boundary.empty()) || message) {
                if (depth >= kMostDepth) {
                    mail_.tooDeep = true;
                } else if (message) {
                    return ReadEntity(header.bodyStart, depth + 1, false, false);
                } else {
                    const auto [stop, found] =
                        ReadMultipart(header.bodyStart, facts.boundary, depth + 1, true,
                                      facts.mediaType == u"multipart/digest");
                    // Without a boundary line of its own, it is read as a single body.
                    if (found) return stop;
                }
            }
        }
        return ReadLeaf(header, headerText, facts, bare);
    }

    // The parts of a multipart whose body starts at at (its preamble, or its first boundary
    // line), up to its closing boundary line and its epilogue; and whether it had any.
    std::pair<Stop, bool> ReadMultipart(std::size_t at, std::u16string boundary, std::size_t depth,
                                        bool declared, bool digest) {
        return ReadMultipart(at, std::nullopt, std::move(boundary), depth, declared, digest);
    }
    // The same from its first boundary line (a paste's first line, which may be indented
    // otherwise than the rest).
    std::pair<Stop, bool> ReadMultipart(const Line& opening, std::u16string boundary,
                                        std::size_t depth, bool declared, bool digest) {
        return ReadMultipart(opening.begin, opening, std::move(boundary), depth, declared, digest);
    }
    std::pair<Stop, bool> ReadMultipart(std::size_t at, const std::optional<Line>& opening,
                                        std::u16string boundary, std::size_t depth, bool declared,
                                        bool digest) {
        hashes_.push_back(std::hash<View>()(boundary));
        boundaries_.push_back(std::move(boundary));
        declaredOpen_ += declared ? 1 : 0;
        const std::size_t level = boundaries_.size() - 1;
        bool found = false;
        Stop stop = opening ? Stop{*opening, Delimiter{level, false}} : NextDelimiter(at);
        while (stop.delimiter && stop.delimiter->level == level && !stop.delimiter->close) {
            found = true;
            if (!regionStart_) regionStart_ = stop.line.next;
            stop = ReadEntity(stop.line.next, depth, digest, !declared);
        }
        boundaries_.pop_back();
        hashes_.pop_back();
        declaredOpen_ -= declared ? 1 : 0;
        mail_.multipart = mail_.multipart || (declared && found);
        // Closed: the epilogue runs to a boundary line of a multipart around it.
        if (stop.delimiter && stop.delimiter->level == level) {
            return {NextDelimiter(stop.line.next), found};
        }
        return {stop, found};
    }

    // A part with a single body: the body runs to the line break before the next boundary line
    // of a multipart being read, or to the end of the text.
    Stop ReadLeaf(const Header& header, const std::u16string& headerText, const Facts& facts,
                  bool bare) {
        Part part;
        part.header = header.span;
        Stop stop = header.stop ? *header.stop : End();
        std::size_t bodyEnd = header.bodyStart;
        std::optional<std::size_t> dataBegin, dataEnd;
        for (std::size_t at = header.bodyStart; !header.stop && at < n_;) {
            const Line line = LineAt(at);
            if (!boundaries_.empty()) {
                if (const std::optional<Delimiter> delimiter = DelimiterOf(line)) {
                    stop = Stop{line, delimiter};
                    break;
                }
            }
            // The data: from the first line that is not blank to the next blank one or one
            // starting with "-".
            if (!dataBegin) {
                if (!IsBlank(line)) {
                    dataBegin = line.begin;
                    if (StartsWithDash(line)) dataEnd = line.begin;
                }
            } else if (!dataEnd && (IsBlank(line) || StartsWithDash(line))) {
                dataEnd = bodyEnd;
            }
            bodyEnd = line.end;
            at = line.next;
            // With no boundary to look for, the body runs to the end of the text.
            if (dataEnd && boundaries_.empty()) break;
        }
        // At the end of the text the body keeps its last line break, unless a multipart is being
        // read: then, as before a boundary line, the break is the boundary's (Python's email
        // reads a multipart that never closes so).
        if (stop.line.begin == n_ && !header.stop && boundaries_.empty()) bodyEnd = n_;
        part.body = {header.bodyStart, std::max(header.bodyStart, bodyEnd)};
        part.data.begin = dataBegin.value_or(part.body.end);
        part.data.end = std::max(part.data.begin, dataEnd.value_or(part.body.end));
        part.encoding = facts.encoding;
        part.twoEncodings = facts.twoEncodings;
        part.mediaType = facts.mediaType;
        part.unclosed = stop.line.begin == n_ && declaredOpen_ > 0;
        if (facts.encoding == Encoding::kNone) {
            // Named by no header, but Base64 all the same: a part as Decode always read one.
            // Otherwise, and always inside a multipart, 7bit.
            const bool base64 =
                bare && PartBody::LooksLikeBase64(text_.substr(part.data.begin, part.data.size()));
            part.decodeAs = base64 ? Encoding::kBase64 : Encoding::k7Bit;
        } else if (PartBody::CanDecode(facts.encoding)) {
            part.decodeAs = facts.encoding;
        }
        // A multipart read as one part (nested too deep, or without a boundary line) holds
        // parts, not text: decoded only when it was encoded whole.
        if (facts.mediaType.rfind(u"multipart/", 0) == 0 && PartBody::IsUnencoded(part.decodeAs)) {
            part.decodeAs = Encoding::kNone;
        }
        part.decodable = part.decodeAs != Encoding::kNone;
        // A part with neither a header nor data (what follows a boundary line at the end of a
        // paste, or between two boundary lines) holds nothing: no part to list. The part before
        // it then runs on to the next one.
        if (part.header.size() == 0 && part.data.size() == 0) return stop;
        // Blank lines and dashes are text in anything but Base64: the data is the whole body.
        if (part.decodable && part.decodeAs != Encoding::kBase64) part.data = part.body;
        part.charset = MimeHeader::ContentCharset(headerText);
        part.fileName = MimeFileName::FromHeader(headerText, converter_);
        part.attachment = facts.attachment || part.fileName.has_value();
        const std::size_t start = regionStart_.value_or(header.span.begin);
        regionStart_.reset();
        if (mail_.parts.size() < kMostParts) {
            mail_.parts.push_back(std::move(part));
            starts_.push_back(start);
        } else if (!mail_.tooMany) {
            mail_.tooMany = true;
            afterLast_ = start;
        }
        return stop;
    }

    View text_;
    std::size_t n_;
    CharsetConverter* converter_;
    std::size_t indent_ = 0;
    // The boundaries of the multiparts being read, the outermost first, and how many of them a
    // header declared.
    std::vector<std::u16string> boundaries_;
    std::vector<std::size_t> hashes_;
    std::size_t declaredOpen_ = 0;
    Mail mail_;
    // Where each part listed starts, and where the next part starts after the boundary line
    // last passed (the whole text for the first).
    std::vector<std::size_t> starts_;
    std::optional<std::size_t> regionStart_ = 0;
    std::size_t afterLast_ = n_;
};

}  // namespace

Mail Read(std::u16string_view text, CharsetConverter* converter) {
    return Reader(text, converter).Read();
}

std::u16string Unindented(std::u16string_view text, std::size_t indent) {
    std::u16string out;
    out.reserve(text.size());
    bool lineStart = true;
    std::size_t taken = 0;
    for (const char16_t c : text) {
        if (lineStart && c == u' ' && taken < indent) {
            ++taken;
            continue;
        }
        lineStart = c == u'\r' || c == u'\n';
        taken = 0;
        out += c;
    }
    return out;
}

}  // namespace PastedMail
