// SPDX-License-Identifier: MIT
// Encode and Decode on a box that holds its text in one byte a character (Windows-1252 bytes):
// the same box text, messages and saved bytes as on a box that takes UTF-16 only, and the
// narrow calls really used where the text fits.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FakeShell.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "Windows1252.h"

namespace {

// A box that keeps a text whose characters all have a Windows-1252 byte as those bytes, as the
// Qt box does, and records what the form handed it in that form.
class NarrowWindow : public FakeWindow {
  public:
    std::optional<std::string> narrow;  // set: the box holds its text so
    mutable int narrowReads = 0;
    int narrowTakes = 0;
    std::vector<std::string> linesTaken;  // every TakeNarrowLines, as given

    mutable int wideReads = 0;

    std::u16string Text() const override {
        ++wideReads;
        return narrow ? Windows1252::FromBytes(*narrow) : text;
    }
    void SetText(const std::u16string& t) override {
        FakeWindow::SetText(t);
        narrow = Windows1252::ToBytes(t);
    }
    std::optional<std::string> NarrowText() const override {
        ++narrowReads;
        return narrow;
    }
    void TakeNarrowText(std::string&& t) override {
        ++narrowTakes;
        text = Windows1252::FromBytes(t);
        textWrites.push_back(text);
        narrow = std::move(t);
    }
    void TakeNarrowLines(std::string&& lines, std::size_t lineLength) override {
        EXPECT_EQ(lineLength, 80u);
        linesTaken.push_back(lines);
        // What the box shows: each LF a line break, read back as CR LF.
        std::string crLf;
        for (const char c : lines) {
            if (c == '\n') crLf += '\r';
            crLf += c;
        }
        TakeNarrowText(std::move(crLf));
    }
};

// What a user sees and gets after a command.
struct Outcome {
    std::u16string box;
    std::vector<std::u16string> messages;
    std::string saved;
    bool utf8 = false;
    bool operator==(const Outcome&) const = default;
};

template <typename Window>
struct Session {
    Window window;
    FakeFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    Form1 form{window, files, input, shell, FrontEndConverter()};

    Session(const std::u16string& text, int wrap, bool utf8) {
        form.Form_Load();
        window.SetText(text);
        window.wrap = wrap;
        window.utf8 = utf8;
    }
    Outcome Now() {
        Outcome out;
        out.box = window.Text();
        for (const ShownMessage& m : window.messages) out.messages.push_back(m.text);
        files.files.clear();
        form.Command3_Click();
        if (!files.files.empty()) out.saved = files.files.begin()->second;
        window.messages.clear();
        out.utf8 = window.utf8;
        return out;
    }
};

std::string Describe(const Outcome& o) {
    std::string s = "box [" + U8(o.box) + "] saved [" + o.saved + "]";
    for (const std::u16string& m : o.messages) s += " message [" + U8(m) + "]";
    return s;
}

const std::u16string kLongAscii = [] {
    std::u16string text;
    for (int k = 0; k < 300; ++k)
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + k % 26)) + u"\r\n";
    return text;
}();

// Encode: ASCII, the code page's own characters (the 0x80-0x9F row among them), line breaks,
// whole and cut lines of 80, and characters with no byte (the box holds those in UTF-16).
TEST(NarrowBox, EncodeShowsAndSavesWhatAWideBoxDoes) {
    const std::u16string texts[] = {
        u"A",
        u"Hello, world",
        u"caf\u00E9 \u20AC 5 \u2014 \u201Cquoted\u201D \u0081\u008D\u00FF",
        std::u16string(60, u'x'),
        std::u16string(61, u'y'),
        kLongAscii,
        u"\u65E5\u672C\u8A9E and ASCII",
        u"lone \xD800 surrogate",
    };
    for (const std::u16string& text : texts) {
        for (const int wrap : {0, 1}) {
            for (const bool utf8 : {false, true}) {
                Session<FakeWindow> wide(text, wrap, utf8);
                Session<NarrowWindow> narrow(text, wrap, utf8);
                const bool fits = Windows1252::ToBytes(text).has_value();
                narrow.window.narrowReads = 0;
                wide.form.Command4_Click();
                narrow.form.Command4_Click();
                const std::string where = U8(text.substr(0, 40)) + " wrap " + std::to_string(wrap) +
                                          (utf8 ? " utf8" : "");
                // Encode read the box's bytes where the box had them.
                if (fits) {
                    EXPECT_GT(narrow.window.narrowReads, 0) << where;
                }
                const bool encoded = !wide.form.LatestBytes().empty();
                if (encoded && wrap == 1) {
                    ASSERT_EQ(narrow.window.linesTaken.size(), 1u) << where;
                    const std::string& lines = narrow.window.linesTaken[0];
                    EXPECT_EQ(lines.find('\r'), std::string::npos) << where;
                    EXPECT_EQ(lines.back(), '\n') << where;
                }
                EXPECT_EQ(narrow.form.LatestResult(), wide.form.LatestResult()) << where;
                const Outcome expected = wide.Now(), got = narrow.Now();
                EXPECT_EQ(got, expected)
                    << where << "\n got " << Describe(got) << "\n want " << Describe(expected);
            }
        }
    }
}

// Decode: results read as Windows-1252, as UTF-8 (mostly ASCII, and not: the box then holds
// UTF-16), in a charset the part names; and the UTF-8 box toggled back and forth after it.
TEST(NarrowBox, DecodeShowsSavesAndTogglesWhatAWideBoxDoes) {
    struct Case {
        std::u16string paste;
        bool utf8;
    };
    const Case cases[] = {
        {u"SGVsbG8sIHdvcmxk", false},              // "Hello, world"
        {u"SGVs\r\nbG8s\r\nIHdv\r\ncmxk", false},  // in lines
        {u" SGVs bG8 =\r\n", false},               // spaces about
        {u"QUI", false},                           // unpadded: "AB"
        {u"A", false},                             // no whole byte: nothing decoded
        {u"====\r\n", false},                      // the same
        {u"SGVsbG8*", false},                      // a character outside the alphabet
        {u"SGVs-bG8_", false},                     // URL-safe
        {u"gIGNj5Cd/w==", false},                  // 80 81 8D 8F 90 9D FF
        {u"Y2Fmw6kg4oKsIGxpbmUNCm5leHQ=", true},   // "café € line\r\nnext" in UTF-8
        {u"Y2Fmw6kg4oKsIGxpbmUNCm5leHQ=", false},  // the same read as Windows-1252
        {u"5pel5pys6Kqe", true},                   // CJK in UTF-8
        {u"/w==", true},                           // a stray byte in UTF-8
        {u"77u/QUJD", true},                       // a byte order mark, then "ABC"
        {u"Content-Type: text/plain; charset=iso-8859-2\r\n"
         u"Content-Transfer-Encoding: base64\r\n\r\nobGz\r\n",
         false},  // "ĄŁł" in Latin-2
        {u"Content-Type: text/plain; charset=koi8-r\r\n"
         u"Content-Transfer-Encoding: base64\r\n\r\n8PLJ18XU\r\n",
         false},  // Cyrillic, which has no byte
    };
    for (const Case& c : cases) {
        Session<FakeWindow> wide(c.paste, 1, c.utf8);
        Session<NarrowWindow> narrow(c.paste, 1, c.utf8);
        narrow.window.wideReads = 0;
        wide.form.Command1_Click();
        narrow.form.Command1_Click();
        const std::string where = U8(c.paste) + (c.utf8 ? " utf8" : "");
        // Plain Base64 that gives bytes is decoded from the box's bytes, with no UTF-16 copy.
        const bool plain = c.paste.find_first_not_of(
                               u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               u"0123456789+/= \r\n") == std::u16string::npos;
        if (plain && !wide.form.LatestBytes().empty()) {
            EXPECT_EQ(narrow.window.wideReads, 0) << where;
        }
        EXPECT_EQ(narrow.form.LatestResult(), wide.form.LatestResult()) << where;
        EXPECT_EQ(narrow.Now(), wide.Now()) << where;
        // Toggled twice: shown again each time, as on the wide box.
        for (int toggle = 0; toggle < 2; ++toggle) {
            wide.window.utf8 = !wide.window.utf8;
            narrow.window.utf8 = !narrow.window.utf8;
            wide.form.chkUtf8_Click();
            narrow.form.chkUtf8_Click();
            const Outcome expected = wide.Now(), got = narrow.Now();
            EXPECT_EQ(got, expected) << where << " toggle " << toggle << "\n got " << Describe(got)
                                     << "\n want " << Describe(expected);
        }
    }
}

// A result shown in one byte a character and then edited is not shown again by a toggle: the
// fingerprint of the narrow box's text tells.
TEST(NarrowBox, AToggleAfterAnEditLeavesTheBoxAlone) {
    Session<NarrowWindow> run(u"SGVsbG8=", 1, false);
    run.form.Command1_Click();
    ASSERT_EQ(run.window.Text(), u"Hello");
    ASSERT_TRUE(run.window.narrow.has_value());
    run.window.narrow = "Hello!";
    run.window.utf8 = true;
    run.form.chkUtf8_Click();
    EXPECT_EQ(run.window.Text(), u"Hello!");
}

}  // namespace
