// SPDX-License-Identifier: MIT
// What users paste, at its worst, into the real window (offscreen): a hundred megabytes, texts
// made only of padding, dashes or line breaks, results full of NULs and control characters,
// characters the code page lacks. Nothing may crash, hang, or lose or change a byte.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "Form1.h"
#include "OstraneFacts.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtShell.h"
#include "QtTestApp.h"
#include "ReferenceCodec.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "mShellExecute.h"

namespace fs = std::filesystem;

namespace {

// Standard Base64 of bytes in lines of 76 characters, each ending in CR LF, as mail carries it,
// or in one line without a break when lineLength is 0. Written out here so that the data does
// not come from the code under test.
std::u16string MailBase64(const std::string& bytes, std::size_t lineLength = 76) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string out;
    out.reserve(bytes.size() / 57 * 78 + 80);
    std::size_t column = 0;
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - k);
        std::uint32_t group = 0;
        for (std::size_t e = 0; e < 3; ++e) {
            group = group << 8 | (e < n ? static_cast<unsigned char>(bytes[k + e]) : 0u);
        }
        for (std::size_t e = 0; e < 4; ++e) {
            out.push_back(e <= n ? static_cast<char16_t>(alphabet[group >> (18 - 6 * e) & 63])
                                 : u'=');
        }
        if ((column += 4) == lineLength) {
            out += u"\r\n";
            column = 0;
        }
    }
    if (column && lineLength) out += u"\r\n";
    return out;
}

// The text of bytes, one Windows-1252 character each.
std::u16string TextOf(const std::string& bytes) {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        text[k] = Reference::CharOf(static_cast<unsigned char>(bytes[k]));
    }
    return text;
}

std::string RandomBytes(std::mt19937_64& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class HostileInputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        char pattern[] = "/tmp/ostrane-home-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        // Save writes into the home folder; this one is the test's own.
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.c_str(), 1);
        window.ConnectTo(form);
        form.Form_Load();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Closes each message box as it opens, recording it.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages.push_back(
                    {FromQt(box->windowTitle()), FromQt(box->text()), window.Text()});
                box->accept();
            }
        });
        answerer.start(5);
    }
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        fs::remove_all(home);
    }

    static std::u16string FromQt(const QString& s) {
        return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
    }
    void Click(const char* button) {
        auto* b = window.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Pastes text the way a user does: clipboard, then the Paste button.
    void Paste(const std::u16string& text) {
        QGuiApplication::clipboard()->setText(
            QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        Click("Command7");
    }

    struct Message {
        std::u16string title, text, box;
    };
    std::vector<Message> messages;
    QTimer answerer;
    fs::path home;
    std::string savedHome;
    QtFormWindow window;
    QtFileOutput files;
    QtShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
};

TEST_F(HostileInputTest, HundredMegabytesOfPastedBase64DecodeAndSaveExactly) {
    std::mt19937_64 random(2009);
    const std::string bytes = RandomBytes(random, 75'000'000);
    QElapsedTimer clock;
    clock.start();
    {
        const std::u16string pasted = MailBase64(bytes);  // 100 MB of Base64, 102.6 M characters
        ASSERT_GT(pasted.size(), 100'000'000u);
        Paste(pasted);
    }
    QGuiApplication::clipboard()->clear();
    const qint64 pasteMs = clock.restart();
    Click("Command1");
    const qint64 decodeMs = clock.restart();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(form.LatestResult().size(), bytes.size());
    EXPECT_TRUE(form.LatestResult() == TextOf(bytes));
    Click("Command3");
    const qint64 saveMs = clock.restart();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, u"Save file");
    EXPECT_TRUE(ReadFile(home / "decoded-64.fil") == bytes + "\r\n");
    std::printf("100 MB: paste %lld ms, decode and show %lld ms, save %lld ms, peak RSS %ld MiB\n",
                static_cast<long long>(pasteMs), static_cast<long long>(decodeMs),
                static_cast<long long>(saveMs), PeakRssMiB());
}

// Line breaks as the box shows them: CR LF, a lone CR and a lone LF each make one.
std::u16string AsShown(const std::u16string& text) {
    std::u16string shown;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == u'\r' || text[k] == u'\n') {
            shown += u"\r\n";
            if (text[k] == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
        } else {
            shown.push_back(text[k]);
        }
    }
    return shown;
}

std::u16string Repeat(const std::u16string& piece, std::size_t times) {
    std::u16string text;
    for (std::size_t k = 0; k < times; ++k) text += piece;
    return text;
}

// The other way round: 75 MB of text encoded with Wrap clear is one line of 100 MB, shown,
// saved, and decoded back from the box.
TEST_F(HostileInputTest, HundredMegabytesOnOneLineEncodeSaveAndDecodeBack) {
    std::mt19937_64 random(1509);
    std::string bytes = RandomBytes(random, 75'000'000);
    // No line breaks: the box would make a lone CR or LF a CR LF, and the text would change.
    for (char& b : bytes) {
        if (b == '\r' || b == '\n') b = 'x';
    }
    const std::u16string text = TextOf(bytes);
    Paste(text);
    QGuiApplication::clipboard()->clear();
    window.SetWrapValue(0);
    QElapsedTimer clock;
    clock.start();
    Click("Command4");
    const qint64 encodeMs = clock.restart();
    const std::u16string expected = MailBase64(bytes, 0);
    ASSERT_EQ(expected.size(), 100'000'000u);
    EXPECT_TRUE(form.LatestResult() == expected);
    EXPECT_TRUE(window.Text() == expected);
    Click("Command3");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, u"Saved to " + (home / "encoded-64.fil").u16string());
    {
        const std::string saved = ReadFile(home / "encoded-64.fil");
        EXPECT_TRUE(saved.size() == expected.size() + 2 &&
                    saved.compare(saved.size() - 2, 2, "\r\n") == 0 &&
                    std::equal(expected.begin(), expected.end(), saved.begin()));
    }
    clock.restart();
    Click("Command1");
    const qint64 decodeMs = clock.restart();
    EXPECT_TRUE(form.LatestResult() == text);
    EXPECT_TRUE(window.Text() == text);
    std::printf(
        "100 MB on one line: encode and show %lld ms, decode and show %lld ms, peak RSS %ld MiB\n",
        static_cast<long long>(encodeMs), static_cast<long long>(decodeMs), PeakRssMiB());
}

TEST_F(HostileInputTest, TextsOfOnlyPaddingDashesOrLineBreaks) {
    // Nothing to decode: the box keeps the text, and one message says why.
    const auto nothing = [](const char16_t* why) {
        return u"Nothing could be decoded: " + std::u16string(why) +
               u". The text box is unchanged.";
    };
    struct Case {
        const char* name;
        std::u16string pasted;
        std::u16string result;
        std::vector<std::u16string> messages;
    } cases[] = {
        // "====" is a group of four values 64, which gives one byte 0.
        {"only =", Repeat(u"=", 400'000), Repeat(std::u16string(1, u'\0'), 100'000), {}},
        {"only = lines", Repeat(u"====\r\n", 1000), Repeat(std::u16string(1, u'\0'), 1000), {}},
        // Starts with "-" but has no blank line: no header, and nothing to decode.
        {"only - lines", Repeat(u"-\r\n", 100'000), u"", {nothing(u"the text holds no Base64")}},
        {"only --- lines",
         Repeat(u"-----\r\n", 100'000),
         u"",
         {nothing(u"the text holds no Base64")}},
        // A header ending at the first blank line, and then a boundary at once: a part with
        // nothing in it.
        {"- lines and blank lines",
         Repeat(u"-\r\n\r\n", 100'000),
         u"",
         {nothing(u"the part is empty")}},
        {"only CR LF", Repeat(u"\r\n", 200'000), u"", {nothing(u"the text holds no Base64")}},
        {"only a blank line", u"\r\n\r\n", u"", {nothing(u"the text holds no Base64")}},
        {"a lone -", u"-", u"", {nothing(u"the text holds no Base64")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        Paste(c.pasted);
        Click("Command1");
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t m = 0; m < messages.size(); ++m) {
            EXPECT_EQ(messages[m].text, c.messages[m]);
        }
        EXPECT_TRUE(form.LatestResult() == c.result);
        EXPECT_TRUE(window.Text() == (c.messages.empty() ? c.result : c.pasted));

        messages.clear();
        fs::remove(home / "decoded-64.fil");
        Click("Command3");
        ASSERT_EQ(messages.size(), 1u);
        if (c.result.empty()) {
            EXPECT_EQ(messages[0].text, u"Nothing decoded yet!");
            EXPECT_FALSE(fs::exists(home / "decoded-64.fil"));
        } else {
            EXPECT_EQ(messages[0].title, u"Save file");
            EXPECT_EQ(ReadFile(home / "decoded-64.fil"),
                      std::string(c.result.size(), '\0') + "\r\n");
        }
    }
}

TEST_F(HostileInputTest, NulAndControlCharactersAreShownKeptAndSaved) {
    // Every C0 and C1 control, DEL, and line-break bytes alone, in pairs and reversed.
    std::string bytes;
    for (int b = 0; b < 0x20; ++b) bytes.push_back(static_cast<char>(b));
    bytes += "\x7f";
    for (int b = 0x80; b < 0xA0; ++b) bytes.push_back(static_cast<char>(b));
    bytes += std::string("\0\r\0\n\0\r\n\n\r\r\r\n\n\0", 15);
    bytes = bytes + bytes + std::string(1, '\0');

    Paste(MailBase64(bytes));
    Click("Command1");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.LatestResult(), TextOf(bytes));
    // The box shows every character; only its line breaks are its own.
    EXPECT_EQ(window.Text(), AsShown(TextOf(bytes)));
    Click("Command3");
    EXPECT_EQ(ReadFile(home / "decoded-64.fil"), bytes + "\r\n");
}

TEST_F(HostileInputTest, CharactersWithoutACodeStopEncodeAndAreSkippedByDecode) {
    const std::u16string tail = u": it has no Windows-1252 code. Tick UTF-8 to encode it.";
    const std::u16string surrogateTail = u": it has no Windows-1252 code.";
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        const char* name;
        std::u16string bad;
        std::u16string message;
    } cases[] = {
        {"letter", u"\u0142", u"Cannot encode \"\u0142\" (U+0142) at line 2, column 3" + tail},
        {"surrogate pair", emoji,
         u"Cannot encode \"" + emoji + u"\" (U+1F600) at line 2, column 3" + tail},
        {"unpaired high surrogate", std::u16string(1, char16_t{0xD83D}),
         u"Cannot encode an unpaired surrogate (U+D83D) at line 2, column 3" + surrogateTail},
        {"unpaired low surrogate", std::u16string(1, char16_t{0xDE00}),
         u"Cannot encode an unpaired surrogate (U+DE00) at line 2, column 3" + surrogateTail},
        // Draws nothing: named by its code alone.
        {"noncharacter", u"\uFFFF", u"Cannot encode U+FFFF at line 2, column 3" + tail},
        {"pair reversed", std::u16string{char16_t{0xDE00}, char16_t{0xD83D}},
         u"Cannot encode an unpaired surrogate (U+DE00) at line 2, column 3" + surrogateTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier encoding, which a failed one must leave alone.
        window.SetText(u"A");
        Click("Command4");
        ASSERT_EQ(form.LatestResult(), u"QQ==");

        messages.clear();
        const std::u16string text = u"SGVs\r\nbG" + c.bad + u"8=";
        window.SetText(text);
        ASSERT_EQ(window.Text(), text) << "the box must hold the character as it is";
        Click("Command4");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, u"Encode error");
        EXPECT_TRUE(messages[0].text == c.message) << U8(messages[0].text);
        EXPECT_EQ(window.Text(), text);
        EXPECT_EQ(form.LatestResult(), u"QQ==");
        EXPECT_TRUE(form.Encoded);

        // The character is more than a tenth of the text: a note says where it was skipped.
        messages.clear();
        Click("Command1");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text.rfind(u"The text is not all Base64: ", 0), 0u)
            << U8(messages[0].text);
        EXPECT_NE(messages[0].text.find(u"the first at line 2, column 3."), std::u16string::npos)
            << U8(messages[0].text);
        EXPECT_EQ(form.LatestResult(), u"Hello");
        EXPECT_EQ(window.Text(), u"Hello");
    }
}

// Property: for any bytes, decoding their Base64 and saving writes exactly those bytes and CR LF.
// The seed is fixed so that a failure can be repeated; OSTRANE_PROPERTY_SEED tries others.
TEST_F(HostileInputTest, DecodingAndSavingRandomBytesWritesExactlyThoseBytes) {
    const char* seedText = std::getenv("OSTRANE_PROPERTY_SEED");
    const std::uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 15082009;
    SCOPED_TRACE("OSTRANE_PROPERTY_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    // Every length modulo 3 and around a line of 57 bytes, then sizes spread up to 1 MiB.
    std::vector<std::size_t> sizes = {0, 1, 2, 3, 4, 5, 56, 57, 58, 1 << 20};
    std::uniform_real_distribution<double> exponent(0, 20);
    for (int k = 0; k < 10; ++k) {
        sizes.push_back(static_cast<std::size_t>(std::exp2(exponent(random))));
    }
    const fs::path saved = home / "decoded-64.fil";
    for (const std::size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string bytes = RandomBytes(random, size);
        messages.clear();
        fs::remove(saved);
        Paste(MailBase64(bytes));
        Click("Command1");
        Click("Command3");
        ASSERT_EQ(messages.size(), 1u);
        if (bytes.empty()) {
            EXPECT_EQ(messages[0].text, u"Nothing decoded yet!");
            EXPECT_FALSE(fs::exists(saved));
        } else {
            EXPECT_EQ(messages[0].text, u"Saved to " + saved.u16string());
            EXPECT_TRUE(ReadFile(saved) == bytes + "\r\n");
        }
    }
}

// Opens URLs handed to the desktop, instead of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> urls;
  public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

// The Website button reaches the desktop only with the home page, as a URL and not a command
// line, whatever the box holds; the opener refuses anything but a web address; and nothing in
// the box becomes a path.
TEST_F(HostileInputTest, NothingFromTheBoxReachesAPathOrACommand) {
    UrlRecorder recorder;
    for (const char* scheme : {"http", "https", "file", "mailto", "javascript", "ftp"}) {
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    }
    const fs::path marker = home / "marker";
    const std::u16string hostile = u"file:///etc/passwd\r\n; touch " + marker.u16string() +
                                   u"\r\n$(touch " + marker.u16string() + u") `touch " +
                                   marker.u16string() + u"` | sh\r\n../../decoded\r\n" +
                                   u"--help\r\nhttp://evil.example/";
    for (const char* button : {"Command4", "cmdWebsite", "Command3", "Command1", "cmdWebsite",
                               "Command3", "Command6", "Command5", "Command7", "cmdWebsite"}) {
        if (window.Text().empty()) window.SetText(hostile);
        Click(button);
    }
    ASSERT_EQ(recorder.urls.size(), 3u);
    for (const QUrl& url : recorder.urls) {
        EXPECT_EQ(url.toString().toStdString(), OstraneFacts::kHomePage);
    }
    // Only the two files Save may write, in the home folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"decoded-64.fil", "encoded-64.fil"}));

    // The opener takes web addresses only: never a local file, a program, an option or a script.
    recorder.urls.clear();
    for (const char16_t* target :
         {u"file:///bin/sh", u"/usr/bin/xterm", u"--help", u"javascript:alert(1)",
          u"mailto:a@example.org", u"ftp://example.org/", u"http://exa mple.org/", u""}) {
        EXPECT_FALSE(mShellExecute::ShellOpen(shell, 0, u"open", target)) << U8(target);
    }
    EXPECT_FALSE(mShellExecute::ShellOpen(shell, 0, u"edit", u"https://example.org/"));
    EXPECT_TRUE(recorder.urls.empty());
    for (const char* scheme : {"http", "https", "file", "mailto", "javascript", "ftp"}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

}  // namespace

#include "hostile_input_test.moc"
