// SPDX-License-Identifier: MIT
// What a pasted text is, read as mail: whole messages compared part by part with what Python's
// email package reads in them (tests/data/mail/structure), the shapes people paste, hostile
// structure, and a part's body turned into bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <random>

#include "MailParts.h"
#include "MimeFileName.h"
#include "MimeHeader.h"
#include "PartBody.h"
#include "PastedMail.h"
#include "TestText.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace {

using PastedMail::Shape;
using View = std::u16string_view;

// Folder holding both the constructed .eml fixtures and the .expected files for every case, real
// messages included; a case's name is appended to it, with ".eml" or ".expected".
const std::string kStructure = OSTRANE_TEST_DATA_DIR "/mail/structure/";

// One part as the email package reads it (see make_fixtures.py).
struct ExpectedPart {
    // Each field holds the value as the .expected file writes it, with "-" standing for none (no
    // encoding, charset or file name). The body and bytes lines are hex, turned into raw bytes by
    // FromHex when read.
    std::string type, encoding, charset, filename, fields, body, bytes;
    bool decodable = false;
};

// Two hex digits make one byte, so "414243" gives "ABC". The k + 1 < size test drops an odd last
// digit instead of reading past the end, and std::stoi throws on a pair that is not hex.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    return bytes;
}

// One "key value" line each, split at the first space. A "part" line opens a new entry and the
// lines after it fill that entry. Lines before the first "part" are skipped, and keys not listed
// here are ignored. A last line without a newline still counts, since end then falls back to the
// text's size.
std::vector<ExpectedPart> ReadExpected(const std::string& path) {
    std::vector<ExpectedPart> parts;
    const std::string text = ReadBinaryFile(path);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // Step over the newline. After the last line this passes the text's size, which ends the
        // loop.
        at = end + 1;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "part") parts.emplace_back();
        if (parts.empty()) continue;
        ExpectedPart& p = parts.back();
        if (key == "type") p.type = value;
        if (key == "encoding") p.encoding = value;
        if (key == "charset") p.charset = value;
        if (key == "filename") p.filename = value;
        if (key == "fields") p.fields = value;
        if (key == "decodable") p.decodable = value == "yes";
        if (key == "body") p.body = FromHex(value);
        if (key == "bytes") p.bytes = FromHex(value);
    }
    return parts;
}

// Turns a span of the read text back into bytes through Windows-1252, so it can be compared with
// the hex body the fixture gives. It dereferences the result and so expects every character in the
// span to have a byte.
std::string BytesOf(View text, PastedMail::Span span) {
    return *Windows1252::ToBytes(std::u16string(text.substr(span.begin, span.size())));
}

std::string FieldNames(View header) {
    std::string names;
    for (const MimeHeader::Field& field : MimeHeader::Fields(header)) {
        names += (names.empty() ? "" : "|") + U8(field.name);
    }
    return names;
}

// What Decode makes of a part: its data (with the spaces taken out, in Base64) read in its
// encoding.
std::string DecodedBytes(View text, const PastedMail::Part& part) {
    // Spaces are dropped only when the part decodes as Base64. In any other encoding a space is
    // data and stays.
    std::u16string data;
    for (const char16_t c : text.substr(part.data.begin, part.data.size())) {
        if (c != u' ' || !PartBody::IsBase64(part.decodeAs)) data += c;
    }
    return PartBody::Decode(data, part.decodeAs).bytes;
}

// Each case parses one message and checks every part against Python's reading: media type,
// encoding, charset, file name, header field names, raw body and, where decodable, decoded bytes.
TEST(PastedMail, ReadsEveryPartAsPythonsEmailDoes) {
    const struct {
        const char* expected;  // in the structure folder
        const char* message;   // one folder up for the real messages
    } cases[] = {
        {"single", nullptr},
        {"multipart", nullptr},
        {"nested", nullptr},
        {"preamble_epilogue", nullptr},
        {"blank_lines", nullptr},
        {"no_blank_line", nullptr},
        {"mbox", nullptr},
        {"unclosed", nullptr},
        {"boundary_in_parameter", nullptr},
        {"two_encodings", nullptr},
        {"digest", nullptr},
        {"real_cpython_msg_10", "cpython_msg_10.txt"},
        {"real_mikel_mail_attachment_with_quoted_filename",
         "mikel_mail_attachment_with_quoted_filename.eml"},
        {"real_thunderbird_inlineBinaryAttachment", "thunderbird_inlineBinaryAttachment.eml"},
        {"real_thunderbird_sample01", "thunderbird_sample01.eml"},
        {"real_thunderbird_sample02", "thunderbird_sample02.eml"},
        {"real_thunderbird_sample04", "thunderbird_sample04.eml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A real message is named by the case and lives one folder up. A constructed one shares
        // the expected file's name with an .eml ending.
        const std::string path = c.message ? OSTRANE_TEST_DATA_DIR "/mail/" + std::string(c.message)
                                           : kStructure + c.expected + ".eml";
        const std::string message = ReadBinaryFile(path);
        // A missing file reads as empty. Stopping here keeps that from passing as a message with
        // no parts.
        ASSERT_FALSE(message.empty());
        const std::vector<ExpectedPart> expected =
            ReadExpected(kStructure + c.expected + ".expected");
        ASSERT_FALSE(expected.empty());
        const std::u16string text = PastedWholeMessage(message);
        const PastedMail::Mail mail = PastedMail::Read(text);
        // Every fixture starts with a header, so each must be read as a whole message, and none
        // comes near the nesting bound.
        EXPECT_EQ(mail.shape, Shape::kMessage);
        EXPECT_FALSE(mail.tooDeep);
        // Counts must agree before parts are paired by index, or the loop below would index past
        // the shorter list.
        ASSERT_EQ(mail.parts.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("part " + std::to_string(k + 1));
            const PastedMail::Part& part = mail.parts[k];
            const ExpectedPart& want = expected[k];
            EXPECT_EQ(U8(part.mediaType), want.type);
            const std::string encoding = U8(PartBody::NameOf(part.encoding));
            // An encoding with no name is shown as "-", the expected file's mark for none.
            EXPECT_EQ(encoding.empty() ? "-" : encoding, want.encoding);
            EXPECT_EQ(part.charset ? U8(*part.charset) : "-", want.charset);
            // Python gives the name as sent, while the reader keeps only a safe one. The expected
            // side is therefore passed through MakeSafe, and "" stands in where MakeSafe leaves
            // nothing.
            const auto safe = MimeFileName::MakeSafe(U16(want.filename));
            EXPECT_EQ(part.fileName ? U8(*part.fileName) : "-",
                      want.filename == "-" ? "-" : U8(safe.value_or(u"")));
            EXPECT_EQ(FieldNames(View(text).substr(part.header.begin, part.header.size())),
                      want.fields);
            EXPECT_EQ(BytesOf(text, part.body), want.body);
            // ASSERT, so decoded bytes are only compared when both sides agree that the part can
            // be decoded.
            ASSERT_EQ(part.decodable, want.decodable);
            if (want.decodable) {
                EXPECT_EQ(DecodedBytes(text, part), want.bytes);
            }
            // The part is over after its body, and the next starts after that.
            EXPECT_LE(part.data.end, part.body.end);
            EXPECT_LE(part.body.end, part.end);
            if (k + 1 < expected.size()) {
                EXPECT_LE(part.end, mail.parts[k + 1].body.begin);
            }
        }
    }
}

// The notes Decode gives come from these: what the structure said beside the parts.
TEST(PastedMail, SaysWhereTheStructureWasOdd) {
    // Reads a constructed fixture the way a whole pasted message is read.
    const auto read = [](const char* name) {
        return PastedMail::Read(PastedWholeMessage(ReadBinaryFile(kStructure + name + ".eml")));
    };
    // In the unclosed fixture only the second part is flagged. The first is ended by a boundary
    // line even though the multipart never closes.
    const PastedMail::Mail unclosed = read("unclosed");
    EXPECT_FALSE(unclosed.parts[0].unclosed);
    EXPECT_TRUE(unclosed.parts[1].unclosed);
    // The first part names two transfer encodings. It is flagged, and it is read as Base64, while
    // the second part stays quoted-printable.
    const PastedMail::Mail two = read("two_encodings");
    EXPECT_TRUE(two.parts[0].twoEncodings);
    EXPECT_EQ(two.parts[0].encoding, PartBody::Encoding::kBase64);
    EXPECT_EQ(two.parts[1].encoding, PartBody::Encoding::kQuotedPrintable);
    const PastedMail::Mail multipart = read("multipart");
    // The multipart flag follows the message's type: set for the multipart fixture, clear for the
    // single one. Only the second of its parts counts as an attachment.
    EXPECT_TRUE(multipart.multipart);
    EXPECT_FALSE(multipart.parts[0].attachment);
    EXPECT_TRUE(multipart.parts[1].attachment);
    EXPECT_FALSE(multipart.parts[2].attachment);  // inline, without a name
    EXPECT_FALSE(read("single").multipart);
}

// One paste and what its first part should be. The header, data and tail are the exact slices of
// the text the spans must cover, so any spaces and line breaks in them count.
struct ShapeCase {
    const char* what;
    std::u16string text;
    Shape shape;
    std::size_t parts;
    std::u16string header;  // of the first part
    std::u16string data;    // what Decode reads of it
    std::u16string tail;    // what it cuts after the data
    bool decodable;
};

// Texts as people paste them. Spaces stay in the text: Decode takes them out of the data only.
TEST(PastedMail, ReadsEachShapeAPasteTakes) {
    // Shape kPlain means the whole text is data. kPart means it starts at a boundary line.
    // kMessage means it starts with header fields followed by a blank line.
    const ShapeCase cases[] = {
        {"plain Base64", u"SGVs\r\nbG8=", Shape::kPlain, 1, u"", u"SGVs\r\nbG8=", u"", true},
        {"a boundary, a header, the body, the closing boundary",
         u"--b\r\nA: b\r\n\r\nQUJD\r\n--b--", Shape::kPart, 1, u"A: b", u"QUJD", u"\r\n--b--",
         true},
        {"the trailer at a blank line", u"--b\r\n\r\nQUJD\r\n\r\nafter", Shape::kPart, 1, u"",
         u"QUJD", u"\r\n\r\nafter", true},
        {"the nearer of blank line and dash line", u"-\r\n\r\nQQ\r\n-x\r\n\r\n", Shape::kPart, 1,
         u"", u"QQ", u"\r\n-x\r\n\r\n", true},
        {"a body that starts with a boundary", u"-\r\n\r\n--b--", Shape::kPart, 0, u"", u"", u"",
         true},
        {"no trailer", u"-a\r\n\r\nQUJD", Shape::kPart, 1, u"", u"QUJD", u"", true},
        {"a dash and no blank line is plain", u"--b\r\nQUJD", Shape::kPlain, 1, u"", u"--b\r\nQUJD",
         u"", true},
        {"several blank lines after the header", u"--b\r\nA: b\r\n\r\n  \r\n\r\nQUJD\r\n--b--",
         Shape::kPart, 1, u"A: b", u"QUJD", u"\r\n--b--", true},
        {"no blank line after the header", u"--b1\r\nContent-Type: a/b\r\nQUJD\r\n\r\n--b1--",
         Shape::kPart, 1, u"Content-Type: a/b", u"QUJD", u"\r\n\r\n--b1--", true},
        {"folded header fields", u"--b\r\nContent-Type: a/b;\r\n name=\"x y\"\r\n\r\nQUJD",
         Shape::kPart, 1, u"Content-Type: a/b;\r\n name=\"x y\"", u"QUJD", u"", true},
        {"spaces before the dash and on the blank line", u"  --b\r\nA: b \r\n   \r\nQUJD",
         Shape::kPart, 1, u"A: b ", u"QUJD", u"", true},
        {"blank lines before the boundary", u"\r\n \r\n--b\r\nA: b\r\n\r\nQUJD", Shape::kPart, 1,
         u"A: b", u"QUJD", u"", true},
        {"line feeds alone", u"--b\nA: b\n\nQUJD\n--b--\n", Shape::kPart, 1, u"A: b", u"QUJD",
         u"\n--b--\n", true},
        {"a whole message", u"From: a@b\r\nContent-Type: text/plain\r\n\r\nSGVsbG8=",
         Shape::kMessage, 1, u"From: a@b\r\nContent-Type: text/plain", u"SGVsbG8=", u"", true},
        {"a field name of letters, digits and dashes", u"X-Spam-2: no\r\n\r\nQQ==", Shape::kMessage,
         1, u"X-Spam-2: no", u"QQ==", u"", true},
        // Text shown as it is: 7bit, as RFC 2045 has it when no encoding is named.
        {"a message's text that is no Base64", u"Subject: hi\r\n\r\nHello, Bob.", Shape::kMessage,
         1, u"Subject: hi", u"Hello, Bob.", u"", true},
        {"a 7bit message", u"Content-Transfer-Encoding: 7bit\r\n\r\nQUJD", Shape::kMessage, 1,
         u"Content-Transfer-Encoding: 7bit", u"QUJD", u"", true},
        {"an mbox line first", u"From a@b Mon Jan  1 00:00:00 2024\r\nFrom: a@b\r\n\r\nQUJD",
         Shape::kMessage, 1, u"From: a@b", u"QUJD", u"", true},
        {"Base64 has no colon", u"SGVsbG8=\r\n\r\nSGVsbG8=", Shape::kPlain, 1, u"",
         u"SGVsbG8=\r\n\r\nSGVsbG8=", u"", true},
        {"no name before the colon", u":x\r\n\r\nQQ==", Shape::kPlain, 1, u"", u":x\r\n\r\nQQ==",
         u"", true},
        {"a field with no blank line after it", u"From: a@b\r\nSGVsbG8=", Shape::kPlain, 1, u"",
         u"From: a@b\r\nSGVsbG8=", u"", true},
        {"parts pasted from the first boundary line",
         u"--b\r\nContent-Type: text/plain\r\n\r\nQUJD\r\n--b\r\nContent-Type: a/b\r\n\r\nREVG\r\n"
         u"--b--\r\n",
         Shape::kPart, 2, u"Content-Type: text/plain", u"QUJD", u"\r\n--b\r\n", true},
        {"a part pasted with the next boundary line", u"--b\r\nA: b\r\n\r\nQUJD\r\n--b",
         Shape::kPart, 1, u"A: b", u"QUJD", u"\r\n--b", true},
        {"an indented part", u"  --b\r\n  Content-Type: a/b;\r\n   name=x\r\n\r\n  QUJD",
         Shape::kPart, 1, u"  Content-Type: a/b;\r\n   name=x", u"  QUJD", u"", true},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PastedMail::Mail mail = PastedMail::Read(c.text);
        EXPECT_EQ(mail.shape, c.shape);
        ASSERT_EQ(mail.parts.size(), c.parts);
        // A paste that is only a boundary and blank lines lists no part, so there is nothing to
        // slice.
        if (c.parts == 0) continue;  // nothing but a boundary line and blank lines
        const PastedMail::Part& part = mail.parts[0];
        const View text = c.text;
        // Slices are compared as UTF-8 strings, so a failure prints readable text rather than code
        // units.
        EXPECT_EQ(U8(std::u16string(text.substr(part.header.begin, part.header.size()))),
                  U8(c.header));
        EXPECT_EQ(U8(std::u16string(text.substr(part.data.begin, part.data.size()))), U8(c.data));
        // The tail is what lies between the data's end and the part's end, for example the
        // "\r\n--b--" that closes a part.
        EXPECT_EQ(U8(std::u16string(text.substr(part.data.end, part.end - part.data.end))),
                  U8(c.tail));
        EXPECT_EQ(part.decodable, c.decodable);
    }
    // An indented part's header is read without its indentation.
    const PastedMail::Mail indented = PastedMail::Read(
        u"  --b\r\n  Content-Type: text/plain;\r\n   charset=koi8-r;"
        u" name=\"a.txt\"\r\n\r\n  QUJD");
    EXPECT_EQ(indented.parts[0].mediaType, u"text/plain");
    EXPECT_EQ(indented.parts[0].charset, u"koi8-r");
    EXPECT_EQ(indented.parts[0].fileName, u"a.txt");
}

// Builds a message nested levels deep. Each multipart's boundary bk opens the next one, and the
// innermost part is Base64 "SGVsbG8=". The closing lines follow from the innermost outward. With
// levels = 2 the text is a b0 header, "--b0" opening a b1 multipart, "--b1" opening the Base64
// part, then "--b1--" and "--b0--". levels must be at least 1, since levels - 1 is used as a
// boundary number.
std::u16string Nested(std::size_t levels) {
    std::u16string text = u"Content-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (std::size_t k = 1; k < levels; ++k) {
        text += u"--b" + U16(std::to_string(k - 1)) +
                u"\r\nContent-Type: multipart/mixed; boundary=b" + U16(std::to_string(k)) +
                u"\r\n\r\n";
    }
    text += u"--b" + U16(std::to_string(levels - 1)) +
            u"\r\nContent-Transfer-Encoding: base64\r\n\r\nSGVsbG8=\r\n";
    for (std::size_t k = levels; k-- > 0;) text += u"--b" + U16(std::to_string(k)) + u"--\r\n";
    return text;
}

// Python's email gives up on these (it recurses once a level); the reader stops at its bound.
TEST(PastedMail, NestingIsBounded) {
    // Ten thousand levels, far past the bound. Reading stops, and the one part listed is the
    // multipart where it stopped, which has nothing to decode.
    const PastedMail::Mail deep = PastedMail::Read(Nested(10000));
    EXPECT_TRUE(deep.tooDeep);
    ASSERT_EQ(deep.parts.size(), 1u);
    EXPECT_EQ(deep.parts[0].mediaType, u"multipart/mixed");
    EXPECT_FALSE(deep.parts[0].decodable);

    // Within the bound, the innermost part is reached.
    const std::u16string text = Nested(PastedMail::kMostDepth);
    const PastedMail::Mail within = PastedMail::Read(text);
    EXPECT_FALSE(within.tooDeep);
    ASSERT_EQ(within.parts.size(), 1u);
    EXPECT_TRUE(within.parts[0].decodable);
    EXPECT_EQ(DecodedBytes(text, within.parts[0]), "Hello");
    EXPECT_TRUE(PastedMail::Read(Nested(PastedMail::kMostDepth + 1)).tooDeep);
}

TEST(PastedMail, ManyPartsAreListedUpToTheBound) {
    // Exactly at the bound and one past it. The list is capped at kMostParts either way, and
    // tooMany is set only when there were more parts.
    for (const std::size_t count : {PastedMail::kMostParts, PastedMail::kMostParts + 1}) {
        std::u16string text = u"Content-Type: multipart/mixed; boundary=m\r\n\r\n";
        for (std::size_t k = 0; k < count; ++k) {
            text += u"--m\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n";
        }
        text += u"--m--\r\n";
        const PastedMail::Mail mail = PastedMail::Read(text);
        EXPECT_EQ(mail.parts.size(), PastedMail::kMostParts);
        EXPECT_EQ(mail.tooMany, count > PastedMail::kMostParts);
        EXPECT_TRUE(mail.parts.back().decodable);
    }
}

// Lines starting with "--" are what costs: each is compared with the boundary of every
// multipart open. Boundaries that all differ from the lines in their last character only, and
// as long as them, still cost a line its length once, not once for each boundary.
TEST(PastedMail, NearlyMatchingBoundaryLinesDoNotMultiply) {
    // Each boundary is the 2000-character stem and a four-digit number, so all boundaries have the
    // same length. Each of the 20000 lines is "--", the stem and "abcd", as long as a boundary but
    // matching none. The loop opens kMostDepth multiparts under the top one, which goes past the
    // bound, so the test also checks that the reader stops as tooDeep with one unclosed part.
    const std::u16string stem(2000, u'x');
    const auto boundary = [&stem](std::size_t k) { return stem + U16(std::to_string(1000 + k)); };
    std::u16string text =
        u"Content-Type: multipart/mixed; boundary=\"" + boundary(0) + u"\"\r\n\r\n";
    for (std::size_t k = 0; k < PastedMail::kMostDepth; ++k) {
        text += u"--" + boundary(k) + u"\r\nContent-Type: multipart/mixed; boundary=\"" +
                boundary(k + 1) + u"\"\r\n\r\n";
    }
    for (std::size_t k = 0; k < 20000; ++k) text.append(u"--").append(stem).append(u"abcd\r\n");
    const PastedMail::Mail mail = PastedMail::Read(text);
    EXPECT_TRUE(mail.tooDeep);
    ASSERT_EQ(mail.parts.size(), 1u);
    EXPECT_TRUE(mail.parts[0].unclosed);
}

// A paste near the largest Paste takes: read in place, its two parts where they are.
TEST(PastedMail, FiveHundredMegabytesAreReadInPlace) {
    // kHalf is 250 × 2^20 = 262,144,000 characters, one part's share of the text.
    constexpr std::size_t kHalf = std::size_t{250} << 20;
    std::u16string text;
    try {
        // Reserving the whole size up front makes a machine short of memory skip the test, instead
        // of failing partway through building the text.
        text.reserve(2 * kHalf + 1000);
    } catch (const std::bad_alloc&) {
        GTEST_SKIP() << "not enough memory here for a text of 500 million characters";
    }
    const std::u16string line = std::u16string(76, u'Q') + u"\r\n";
    text = u"Content-Type: multipart/mixed; boundary=big\r\n\r\n";
    for (std::size_t part = 0; part < 2; ++part) {
        text += u"--big\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        while (text.size() < (part + 1) * kHalf) text += line;
    }
    text += u"--big--\r\n";
    const PastedMail::Mail mail = PastedMail::Read(text);
    ASSERT_EQ(mail.parts.size(), 2u);
    EXPECT_GT(mail.parts[0].data.size(), kHalf - 1000);
    EXPECT_EQ(mail.parts[1].end, text.size());
    // Every character of its data is a "Q" or a line break: groups of four make three bytes.
    const View data = View(text).substr(mail.parts[1].data.begin, mail.parts[1].data.size());
    // There are no "=" signs, so every complete group of four "Q" gives three bytes. Integer
    // division drops a last group of fewer than four.
    EXPECT_EQ(PartBody::DecodedSize(data, PartBody::Encoding::kBase64),
              static_cast<std::size_t>(std::count(data.begin(), data.end(), u'Q')) / 4 * 3);
}

TEST(PartBody, DecodedSizeIsWhatTheDecoderGives) {
    // A fixed seed makes every round the same on each run, so a failure can be repeated. The
    // printed text shows which input it was.
    std::mt19937 random(27);
    // Besides the 64 Base64 characters, the alphabet holds extra "=" signs, whitespace, characters
    // outside Base64 and two non-ASCII characters. DecodedSize must skip or stop on these exactly
    // as mRadix64::DecodeText does.
    const std::u16string alphabet =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=== \r\n-:!\u00E9\u20AC";
    for (int round = 0; round < 2000; ++round) {
        std::u16string text(random() % 40, u' ');
        for (char16_t& c : text) c = alphabet[random() % alphabet.size()];
        EXPECT_EQ(PartBody::DecodedSize(text, PartBody::Encoding::kBase64),
                  mRadix64::DecodeText(text).size())
            << U8(text);
    }
    // Long runs without "=", read eight at a time, then an "=" somewhere.
    for (int round = 0; round < 200; ++round) {
        std::u16string text(8 + random() % 400, u' ');
        // Draws only from the front of the alphabet and then inserts one "=" at a random place.
        // The text has at least 8 characters, so the modulo is never by zero.
        for (char16_t& c : text) c = alphabet[random() % (alphabet.size() - 9)];
        text.insert(random() % text.size(), u"=");
        EXPECT_EQ(PartBody::DecodedSize(text, PartBody::Encoding::kBase64),
                  mRadix64::DecodeText(text).size())
            << U8(text);
    }
    // Every other encoding counts what its decoder gives, spaces and line breaks being text.
    using PartBody::Encoding;
    // Escapes well and badly formed ("=3D", "=0=", "%41", "%g", a lone "%"), a soft line break,
    // non-ASCII characters, a lone surrogate and a tab. DecodedSize must agree with Decode on
    // each.
    const std::u16string others = u"AB=3D=0=\r\n%41%g %\u00E9\u20AC\xD800 \r\n\t-_.";
    for (const Encoding encoding : {Encoding::kQuotedPrintable, Encoding::kPercent, Encoding::k7Bit,
                                    Encoding::k8Bit, Encoding::kBinary}) {
        for (int round = 0; round < 500; ++round) {
            std::u16string text(random() % 40, u' ');
            for (char16_t& c : text) c = others[random() % others.size()];
            EXPECT_EQ(PartBody::DecodedSize(text, encoding),
                      PartBody::Decode(text, encoding).bytes.size())
                << U8(text) << " in " << U8(PartBody::NameOf(encoding));
        }
    }
    // Fixed points: quoted-printable letters are one byte each, a soft line break gives no byte,
    // and an encoding DecodedSize does not handle counts nothing.
    EXPECT_EQ(PartBody::DecodedSize(u"QUJD", Encoding::kQuotedPrintable), 4u);
    EXPECT_EQ(PartBody::DecodedSize(u"=\r\n", Encoding::kQuotedPrintable), 0u);
    EXPECT_EQ(PartBody::DecodedSize(u"QUJD", Encoding::kOther), 0u);
}

TEST(PartBody, NamesAndShapesOfBodies) {
    using PartBody::Encoding;
    // Names are matched without regard to case or surrounding spaces, and a trailing comment is
    // ignored. An unknown name is kOther, while an empty one is kNone, meaning none was given.
    const struct {
        const char16_t* value;
        Encoding encoding;
    } names[] = {{u"base64", Encoding::kBase64},
                 {u" Base64 ", Encoding::kBase64},
                 {u"BASE64 (sent so)", Encoding::kBase64},
                 {u"Quoted-Printable", Encoding::kQuotedPrintable},
                 {u"7bit", Encoding::k7Bit},
                 {u"8BIT", Encoding::k8Bit},
                 {u"binary", Encoding::kBinary},
                 {u"x-uuencode", Encoding::kOther},
                 {u"", Encoding::kNone}};
    for (const auto& n : names)
        EXPECT_EQ(PartBody::EncodingNamed(n.value), n.encoding) << U8(n.value);
    // Whitespace of any kind may separate Base64 groups, and an empty text passes. A comma or a
    // non-ASCII letter rules a text out.
    EXPECT_TRUE(PartBody::LooksLikeBase64(u"SGVs bG8=\r\n\tQQ==\n"));
    EXPECT_TRUE(PartBody::LooksLikeBase64(u""));
    EXPECT_FALSE(PartBody::LooksLikeBase64(u"Hello, Bob"));
    EXPECT_FALSE(PartBody::LooksLikeBase64(u"SGVs\u00E9"));
    // Only S, G, V and "=" count, which is 4. The dash, space, line break and é do not.
    EXPECT_EQ(PartBody::Base64Characters(u"S G-V=\r\n\u00E9"), 4u);
}

// A body that is not encoded is its characters' bytes; one that came as text (a character with
// no Windows-1252 byte) is its UTF-8.
TEST(PartBody, AnUnencodedBodyIsItsBytesOrItsUtf8) {
    // The flag is an output. Here every character has a Windows-1252 byte (é is E9, € is 80), so
    // it comes back false and the bytes are Windows-1252.
    bool utf8 = true;
    EXPECT_EQ(PartBody::UnencodedBytes(u"caf\u00E9 \u20AC", utf8), "caf\xE9 \x80");
    EXPECT_FALSE(utf8);
    // П has no Windows-1252 byte, so the flag turns true and the whole text, € included, is given
    // as UTF-8.
    const std::string bytes = PartBody::UnencodedBytes(u"\u20AC \u041F", utf8);
    EXPECT_TRUE(utf8);
    EXPECT_EQ(bytes, "\xE2\x82\xAC \xD0\x9F");
    // A lone surrogate cannot be UTF-8 and becomes U+FFFD, written EF BF BD.
    EXPECT_EQ(PartBody::Utf8Bytes(u"a" + std::u16string(1, u'\xD800')), "a\xEF\xBF\xBD");
}

}  // namespace
