// SPDX-License-Identifier: MIT
// The mail layer's header reading: the file name offered for a decoded attachment, found in the
// part's header and made safe, and the charset a part names. (What a pasted text is, and where
// Decode cuts a part, are in mail_structure_test.)
#include <gtest/gtest.h>

#include <cstddef>

#include "CharClass.h"
#include "MimeFileName.h"
#include "MimeHeader.h"
#include "TestText.h"

namespace {

// Concatenates piece times over. Zero times gives an empty string.
std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t k = 0; k < times; ++k) out += piece;
    return out;
}

// The field start most cases share, ready for one parameter to be appended.
const std::string kDisposition = "Content-Disposition: attachment; ";

struct Case {
    const char* what;
    std::string header;  // UTF-8, CR LF lines
    // An empty name here means FromHeader gave nothing. The loop below prints a missing name as
    // "".
    std::string name;    // UTF-8; empty: no name
};

TEST(MimeFileName, FindsTheNameAndMakesItSafe) {
    // Grouped as the comments inside mark: plain and quoted parameters, RFC 2231 and RFC 2047
    // forms, real part headers, hostile names, and length cuts that keep the extension and whole
    // UTF-8 characters within the limits the comments give.
    const Case cases[] = {
        // Plain parameters, quoted strings, comments and folding.
        {"quoted filename", kDisposition + "filename=\"report.pdf\"", "report.pdf"},
        {"names in any case", "CONTENT-disposition: ATTACHMENT; FileName=\"Report.PDF\"",
         "Report.PDF"},
        {"filename wins over name",
         "Content-Type: image/png; name=\"type.png\"\r\n" + kDisposition + "filename=disp.png",
         "disp.png"},
        {"name when the disposition has none",
         "Content-Type: image/png; name=\"type.png\"\r\nContent-Disposition: attachment",
         "type.png"},
        {"an empty filename gives way to name",
         "Content-Type: image/png; name=type.png\r\n" + kDisposition + "filename=\"\"", "type.png"},
        {"no name at all", "Content-Type: text/plain; charset=\"us-ascii\"", ""},
        {"escapes and a semicolon in quotes",
         kDisposition + "filename=\"semi;colon \\\"quoted\\\".txt\"; size=3",
         "semi;colon _quoted_.txt"},
        {"a comment before the parameter",
         "Content-Disposition: attachment (inline is nicer); filename=c.txt", "c.txt"},
        {"an unquoted name with spaces", kDisposition + "filename=my report.pdf; size=4",
         "my report.pdf"},
        {"a quoted string folded with a space",
         "Content-Disposition: attachment;\r\n filename=\"my\r\n report.pdf\"", "my report.pdf"},
        {"LF line breaks", "Content-Type: text/plain;\n\tname=\"lf.txt\"\n", "lf.txt"},
        // RFC 2231: charsets, languages, numbered sections.
        {"extended UTF-8", kDisposition + "filename*=UTF-8''%E2%82%AC%20rates.pdf",
         "\u20ac rates.pdf"},
        {"extended windows-1252", kDisposition + "filename*=windows-1252''%80%20rates.pdf",
         "\u20ac rates.pdf"},
        {"extended us-ascii with a language",
         kDisposition + "filename*=us-ascii'en-us'This%20is%20%2A%2A%2Afun%2A%2A%2A.txt",
         "This is ___fun___.txt"},
        {"extended wins over plain",
         kDisposition + "filename=\"plain.pdf\"; filename*=utf-8''%C3%A9t%C3%A9.pdf",
         "\u00e9t\u00e9.pdf"},
        {"an unknown charset gives way to plain",
         kDisposition + "filename*=x-martian''abc.pdf; filename=\"plain.pdf\"", "plain.pdf"},
        {"broken UTF-8 gives way to the type's name",
         "Content-Type: application/pdf; name=\"type.pdf\"\r\n" + kDisposition +
             "filename*=UTF-8''%FF.pdf",
         "type.pdf"},
        {"quoted sections in order",
         kDisposition + "filename*1=\"name.txt\";\r\n\tfilename*0=\"very long \"",
         "very long name.txt"},
        {"encoded sections share one UTF-8 character",
         kDisposition + "filename*0*=UTF-8''%E2%82; filename*1*=%AC; filename*2=\".pdf\"",
         "\u20ac.pdf"},
        {"sections stop at a gap", kDisposition + "filename*0=\"a\"; filename*2=\"c.txt\"", "a"},
        // RFC 2047 encoded words (not allowed in parameters, sent all the same).
        {"B encoded word",
         "Content-Type: application/pdf; name=\"=?UTF-8?B?4oKsIHJhdGVzLnBkZg==?=\"",
         "\u20ac rates.pdf"},
        {"Q encoded word, ISO-8859-1",
         "Content-Type: image/jpeg; name=\"=?ISO-8859-1?Q?Eelanal=FC=FCsi_p=E4ring.jpg?=\"",
         "Eelanal\u00fc\u00fcsi p\u00e4ring.jpg"},
        {"adjacent words split a UTF-8 character",
         kDisposition + "filename=\"=?utf-8?q?=E2=82?= =?utf-8?q?=AC.pdf?=\"", "\u20ac.pdf"},
        {"a malformed word stays as written", kDisposition + "filename=\"=?UTF-8?X?abc?=.txt\"",
         "=_UTF-8_X_abc_=.txt"},
        // Real part headers from the sample mail.
        {"Apple Mail (mikel)",
         "--Apple-Mail-6--218366681\r\nContent-Disposition: inline;\r\n"
         "\tfilename*=ISO-8859-1''Eelanal%FC%FCsi%20p%E4ring.jpg\r\nContent-Type: image/jpeg;\r\n"
         "\tx-unix-mode=0700;\r\n\tname=\"=?ISO-8859-1?Q?Eelanal=FC=FCsi_p=E4ring.jpg?=\"\r\n"
         "Content-Transfer-Encoding: base64",
         "Eelanal\u00fc\u00fcsi p\u00e4ring.jpg"},
        {"Outlook 2000, both names (sample02)",
         "------=_NextPart_000_0002_01BFC036.AE309650\r\nContent-Type: image/png;\r\n"
         "\tname=\"blueball1.png\"\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment;\r\n\tfilename=\"blueball2.png\"",
         "blueball2.png"},
        {"Gmail (inlineBinaryAttachment)",
         "--000000000000129fbe0628c5b8ff\r\nContent-Type: application/pdf; "
         "name=\"Simple_file.pdf\"\r\nContent-Disposition: inline; filename=\"Simple_file.pdf\"\r\n"
         "Content-Transfer-Encoding: base64",
         "Simple_file.pdf"},
        {"cpython msg_10, no name",
         "--BOUNDARY\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n"
         "Content-Transfer-Encoding: Base64",
         ""},
        // Hostile names.
        {"folder parts", kDisposition + "filename=\"../../etc/passwd\"", "passwd"},
        {"Windows folder parts", kDisposition + "filename=\"..\\\\..\\\\Windows\\\\evil.dll\"",
         "evil.dll"},
        {"only dots", kDisposition + "filename=\"../..\"", ""},
        {"a device name with an extension", kDisposition + "filename=\"CON.txt\"", "_CON.txt"},
        {"device names in any case", kDisposition + "filename=nul", "_nul"},
        {"a numbered device", kDisposition + "filename=\"com1.tar.gz\"", "_com1.tar.gz"},
        {"a device name with a space", kDisposition + "filename=\"lpt9 .txt\"", "_lpt9 .txt"},
        {"not device names", kDisposition + "filename=\"COM10.txt\"", "COM10.txt"},
        {"a newline in the name", kDisposition + "filename*=UTF-8''evil%0D%0Aname.txt",
         "evilname.txt"},
        {"direction overrides", kDisposition + "filename*=UTF-8''invoice%E2%80%AEfdp.exe",
         "invoicefdp.exe"},
        {"characters Windows forbids", kDisposition + "filename=\"a<b>c:d|e?.txt\"",
         "a_b_c_d_e_.txt"},
        {"leading dots, trailing dots and spaces", kDisposition + "filename=\" ..bashrc. . \"",
         "bashrc"},
        // 196 units and the 4 of the extension make 200.
        {"1,000 characters", kDisposition + "filename=\"" + Repeat("a", 1000) + ".pdf\"",
         Repeat("a", 196) + ".pdf"},
        // 83 three-byte characters and the 4 bytes of the extension make 253 of 255 bytes.
        {"1,000 characters of 3 UTF-8 bytes",
         kDisposition + "filename=\"" + Repeat("\u20ac", 1000) + ".pdf\"",
         Repeat("\u20ac", 83) + ".pdf"},
        // 62 four-byte characters (two units each) and ".txt" make 252 bytes; a 63rd would pass
        // 255.
        {"characters beyond the BMP are not split",
         kDisposition + "filename=\"" + Repeat("\U0001F600", 100) + ".txt\"",
         Repeat("\U0001F600", 62) + ".txt"},
        {"too long an extension is not kept",
         kDisposition + "filename=\"a." + Repeat("x", 300) + "\"", "a." + Repeat("x", 198)},
    };
    for (const Case& c : cases) {
        const std::optional<std::u16string> name = MimeFileName::FromHeader(U16(c.header));
        // A missing result and an empty name both print as "", so the cases cannot tell them
        // apart. Each case only checks the final name.
        EXPECT_EQ(name ? U8(*name) : "", c.name) << c.what;
    }
}

// Names a hostile header can give, made safe directly: nothing may lead out of the folder, name a
// device once cut to length, or hide what the name says.
TEST(MimeFileName, NoHomeFolderDeviceOrHiddenCharacterSurvives) {
    // 250 spaces, used to push a name past the length bound so that cutting it leaves a device
    // name or a kept extension behind.
    const std::u16string spaces(250, u' ');
    const struct {
        const char* what;
        std::u16string name;
        // std::nullopt expects MakeSafe to give no name at all, as when nothing visible is left.
        std::optional<std::u16string> safe;
    } cases[] = {
        {"a user's home folder", u"~root", u"_root"},
        {"a tilde alone", u"~", u"_"},
        {"a tilde behind a folder, spaces and dots", u"/tmp/ . ~nobody", u"_nobody"},
        {"a tilde uncovered by taking leading dots off", u"..~nobody", u"_nobody"},
        {"a tilde uncovered by taking invisible marks off", u"\u200B\u00AD~nobody", u"_nobody"},
        {"a tilde inside is harmless", u"a~b.txt", u"a~b.txt"},
        {"a device name uncovered by shortening", u"nul" + spaces.substr(0, 197) + u"abc", u"_nul"},
        {"a device name before a kept extension", u"CON" + spaces + u"x.txt", u"_CON.txt"},
        {"a numbered device with spaces", u"com1" + spaces.substr(0, 200) + u".pdf", u"_com1.pdf"},
        {"a device name the mark makes too long", u"CON." + std::u16string(196, u'x'),
         u"_CON." + std::u16string(195, u'x')},
        {"console devices", u"CONOUT$.log", u"_CONOUT$.log"},
        {"a device name behind a soft hyphen", u"C\u00ADON.txt", u"_CON.txt"},
        {"Arabic letter mark and soft hyphen", u"in\u061Cvoice\u00AD.pdf", u"invoice.pdf"},
        {"format characters", u"a\u200Bb\u200Ec\u2066d\u2060e\uFEFFf\uFFF9g\u0600h.txt",
         u"abcdefgh.txt"},
        {"tags, in surrogate pairs", u"flag\U000E0067\U000E0062\U000E007F.png", u"flag.png"},
        {"the language tag and a musical format character",
         u"x\U000E0001y\U0001D173z\U000110BDw\U00013430.txt", u"xyzw.txt"},
        {"variation selectors and a Hangul filler", u"\u2764\uFE0F\u3164\U000E0100.txt",
         u"\u2764.txt"},
        {"nothing but invisible marks", u"\u200B\u3164\U000E0041", std::nullopt},
        {"visible characters beyond the BMP stay", u"\U0001F600 \U00020000.txt",
         u"\U0001F600 \U00020000.txt"},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> safe = MimeFileName::MakeSafe(c.name);
        EXPECT_EQ(safe ? U8(*safe) : "<none>", c.safe ? U8(*c.safe) : "<none>") << c.what;
        // Making a name safe twice must change nothing. Otherwise a name that passed once could be
        // altered again where it is used.
        if (safe) {
            EXPECT_EQ(MimeFileName::MakeSafe(*safe), safe) << c.what;
        }
    }
}

// The marks taken out of names draw nothing: none is a character a message would quote as itself.
TEST(MimeFileName, EveryMarkTakenOutIsInvisible) {
    std::size_t marks = 0;
    // Every code point is checked, surrogates included, and each one IsInvisibleMark accepts must
    // be drawn as nothing on its own.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!CharClass::IsInvisibleMark(c)) continue;
        ++marks;
        EXPECT_FALSE(CharClass::IsVisibleAlone(c)) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(marks, 4000u);  // the tag plane alone has 4096
}

TEST(MimeHeader, TheCharsetOfContentType) {
    const struct {
        const char* what;
        std::u16string header;
        std::optional<std::u16string> charset;
    } cases[] = {
        {"quoted", u"--b\r\nContent-Type: text/plain; charset=\"UTF-8\"", u"UTF-8"},
        {"unquoted, then a semicolon", u"Content-Type: text/plain; charset=utf-8;", u"utf-8"},
        {"any case, folded", u"content-TYPE: text/html;\r\n\tCharSet=iso-8859-1", u"iso-8859-1"},
        {"more parameters after", u"Content-Type: text/plain; charset=koi8-r; format=flowed",
         u"koi8-r"},
        {"a comment after", u"Content-Type: text/plain; charset=us-ascii (plain)", u"us-ascii"},
        {"RFC 2231 form", u"Content-Type: text/plain; charset*=us-ascii'en'utf-8", u"utf-8"},
        {"none named", u"Content-Type: image/png; name=\"a.png\"", std::nullopt},
        {"empty", u"Content-Type: text/plain; charset=\"\"", std::nullopt},
        {"no Content-Type", u"Content-Disposition: inline; charset=utf-8", std::nullopt},
        {"two: the first counts", u"Content-Type: text/plain; charset=utf-8; charset=latin1",
         u"utf-8"},
        // Parameters hold no encoded words (RFC 2047, section 5): read as written.
        {"an encoded word is no charset",
         u"Content-Type: text/plain; charset=\"=?us-ascii?q?utf-8?=\"", u"=?us-ascii?q?utf-8?="},
        {"nor in sections", u"Content-Type: text/plain; charset*0=\"=?utf-8?q?koi8-r?=\"",
         u"=?utf-8?q?koi8-r?="},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> charset = MimeHeader::ContentCharset(c.header);
        EXPECT_EQ(charset ? U8(*charset) : "<none>", c.charset ? U8(*c.charset) : "<none>")
            << c.what;
    }
    using MimeHeader::Charset;
    // "UTF8" without the dash is still UTF-8. The Windows-1252, Latin-1 and ASCII names all map to
    // Windows1252, and names outside these, UTF-16 among them, are Unknown.
    EXPECT_EQ(MimeHeader::CharsetNamed(u"UTF8"), Charset::Utf8);
    for (const char16_t* name :
         {u"windows-1252", u"CP1252", u"ISO-8859-1", u"latin1", u"us-ascii", u"ASCII"}) {
        EXPECT_EQ(MimeHeader::CharsetNamed(name), Charset::Windows1252) << U8(name);
    }
    EXPECT_EQ(MimeHeader::CharsetNamed(u"koi8-r"), Charset::Unknown);
    EXPECT_EQ(MimeHeader::CharsetNamed(u"utf-16"), Charset::Unknown);
}

}  // namespace
