// SPDX-License-Identifier: MIT
// Commands that run out of memory, in the real window: Paste, Encode, Decode (with and without a
// MIME header to cut), encoding a file and Copy, each on a text of tens of megabytes. (Showing a
// result again in the other character set reuses blocks the decoding freed, so no limit reaches it
// here; charset_test fails its memory on purpose.)
//
// Each case runs in a child process of its own, under an address-space limit a little above what
// the process uses, raised step by step until the command goes through. At every step the command
// fails at another point of its work; each time it must say "Not enough memory for ..." (or, for
// Paste, that the text is too large for the memory at hand) and leave the box, the last result,
// Save, the two check boxes and the clipboard exactly as they were. Nothing may end the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ChildProcess.h"
#include "FakeShell.h"
#include "FileInput.h"
#include "Form1.h"
#include "LargeBlocks.h"
#include "MessageAnswerer.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "QtText.h"
#include "SystemConverter.h"
#include "TestText.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// What the user can see and what Save would write.
struct Snapshot {
    std::uint64_t boxHash = 0;
    std::size_t boxSize = 0;
    std::string result;  // short, or its size and hash
    bool save = false, utf8 = false, wrap = false;
    std::string clipboard;  // short, or its size and hash

    bool operator==(const Snapshot&) const = default;
};

std::uint64_t Hash(std::u16string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string Describe(const Snapshot& s) {
    return "box of " + std::to_string(s.boxSize) + " units (hash " + std::to_string(s.boxHash) +
           "), result " + s.result + ", Save " + (s.save ? "on" : "off") + ", UTF-8 " +
           (s.utf8 ? "ticked" : "clear") + ", Wrap " + (s.wrap ? "ticked" : "clear") +
           ", clipboard " + s.clipboard;
}

// Address space in use now, as RLIMIT_AS counts it.
rlim_t Used() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

void LimitTo(rlim_t soft) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = soft;
    if (setrlimit(RLIMIT_AS, &limit) != 0) throw std::string("cannot limit the address space");
}

// Painting takes threads from Qt's own pool, and a pool thread that cannot start under the limit
// leaves the painter waiting for ever. The window paints during a command only while a message is
// up, so the limit is lifted from the message's first event until it is gone; the command's own
// work stays under it.
class LimitOutsideMessages : public QObject {
  public:
    void Arm(rlim_t limit) {
        limit_ = limit;
        armed_ = true;
        LimitTo(limit);
    }
    void Disarm() {
        armed_ = false;
        LimitTo(RLIM_INFINITY);
    }

  protected:
    bool eventFilter(QObject* object, QEvent*) override {
        // The window paints while the message's loop still runs after it is hidden, so the limit
        // comes back only once the message is gone.
        if (armed_ && qobject_cast<QMessageBox*>(object) != nullptr &&
            !object->property("limitLifted").toBool()) {
            object->setProperty("limitLifted", true);
            LimitTo(RLIM_INFINITY);
            connect(object, &QObject::destroyed, this, [this] {
                if (armed_) LimitTo(limit_);
            });
        }
        return false;
    }

  private:
    rlim_t limit_ = RLIM_INFINITY;
    bool armed_ = false;
};

// Base64 in lines of 76 with LF breaks, as mail holds it: units code units in all.
std::u16string Base64Lines(std::size_t units) {
    const std::u16string line =
        u"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0\n";
    std::u16string text;
    text.reserve(units);
    while (text.size() + line.size() <= units) text += line;
    return text;
}

enum class Command { kPaste, kEncode, kDecode, kDecodePart, kEncodeFile, kCopy };

struct MemoryCase {
    const char* name;
    Command command;
    std::size_t units;  // of the large text
    // The message when memory runs out (another is allowed for Paste: too large for the memory
    // at hand); the messages the command shows before it gets that far come first.
    const char* message;
    std::vector<std::string> before;
};

const char* kPasteTooLarge =
    "Paste error: The clipboard's text is too large to paste with the memory at hand. The text "
    "box is unchanged.";

// The file to encode, held in memory already and handed over whole to the attempt that reads it
// (each attempt's bytes are made before the memory is limited): what is tested is the encoding
// running out of memory, not the reading.
class HeldFile : public FileInput {
  public:
    std::string bytes;
    std::optional<std::u16string> AskOpenPath(const std::u16string&,
                                              const std::u16string&) override {
        return std::nullopt;
    }
    std::variant<std::string, FileFailure> ReadAll(const std::u16string&, std::size_t) override {
        return std::move(bytes);
    }
    std::u16string Shown(const std::u16string& path) const override { return path; }
};

std::vector<std::string> RunInChild(const MemoryCase& c) {
#ifdef OSTRANE_SANITIZED
    throw std::string(
        "a sanitizer maps terabytes of shadow memory, so no address-space limit can be set");
#endif
    EnsureQApplication();
    QtFormWindow window;
    QtFileOutput files;
    FakeShell shell;
    HeldFile held;
    Form1 form(window, files, held, shell, FrontEndConverter());
    window.ConnectTo(form);
    form.Form_Load();
    const auto button = [&](const char* name) { return window.findChild<QAbstractButton*>(name); };

    MessageAnswerer answerer;
    std::vector<std::string>& messages = answerer.messages;

    // A result to keep: "kept" encoded.
    window.SetText(u"kept");
    QTest::mouseClick(button("Command4"), Qt::LeftButton);

    const std::u16string base64 = Base64Lines(c.units);
    std::string& fileBytes = held.bytes;
    const std::u16string fileName = u"/nowhere/large.bin";
    switch (c.command) {
        case Command::kPaste:
            QGuiApplication::clipboard()->setText(QStringOf(base64));
            break;
        case Command::kEncode:
            window.SetText(base64);
            break;
        case Command::kDecode:
            window.SetText(base64);
            break;
        case Command::kDecodePart:
            window.SetText(u"--b\r\nContent-Type: text/plain\r\n\r\n" + base64 + u"\r\n--b--\r\n");
            break;
        case Command::kEncodeFile:
            fileBytes.assign(c.units, 'x');
            break;
        case Command::kCopy:
            window.SetText(base64);
            QGuiApplication::clipboard()->setText("what the clipboard held");
            break;
    }
    messages.clear();

    const auto shortOrHash = [](const std::u16string& text) {
        return text.size() <= 32
                   ? U8(text)
                   : std::to_string(text.size()) + " units, hash " + std::to_string(Hash(text));
    };
    const auto snapshot = [&] {
        const std::u16string box = window.Text();
        const std::u16string& result = form.LatestResult();
        return Snapshot{Hash(box),
                        box.size(),
                        result.size() <= 16 ? U8(result) : std::to_string(Hash(result)),
                        button("Command3")->isEnabled(),
                        window.Utf8Value(),
                        window.WrapValue() == 1,
                        shortOrHash(U16StringOf(QGuiApplication::clipboard()->text()))};
    };
    const auto run = [&] {
        switch (c.command) {
            case Command::kPaste:
                QTest::mouseClick(button("Command7"), Qt::LeftButton);
                break;
            case Command::kEncode:
                QTest::mouseClick(button("Command4"), Qt::LeftButton);
                break;
            case Command::kDecode:
            case Command::kDecodePart:
                QTest::mouseClick(button("Command1"), Qt::LeftButton);
                break;
            case Command::kEncodeFile:
                form.EncodeFile(fileName);
                break;
            case Command::kCopy:
                QTest::mouseClick(button("Command6"), Qt::LeftButton);
                break;
        }
    };

    LimitOutsideMessages limiter;
    qApp->installEventFilter(&limiter);
    std::vector<std::string> problems;
    int failedSteps = 0;
    bool succeeded = false;
    // From 256 KiB above what is in use, up by a quarter each step, to 4 GiB.
    for (rlim_t room = kMiB / 4; room < (rlim_t{4} << 30) && !succeeded; room += room / 4) {
        const Snapshot before = snapshot();
        messages.clear();
        // Painting fills large areas with threads of Qt's own pool, which never gets over a thread
        // that could not start: a full paint now starts them all, and they wait idle for the next.
        window.repaint();
        if (c.command == Command::kEncodeFile) fileBytes.assign(c.units, 'x');
        limiter.Arm(Used() + room);
        run();
        limiter.Disarm();
        const std::string step = "with " + std::to_string(room / kMiB) + " MiB to spare: ";
        // Memory may run out before or after the messages that come first.
        const bool saysSo = !messages.empty() && messages.back() == c.message &&
                            messages.size() - 1 <= c.before.size() &&
                            std::equal(messages.begin(), messages.end() - 1, c.before.begin());
        if (saysSo || (c.command == Command::kPaste &&
                       messages == std::vector<std::string>{kPasteTooLarge})) {
            ++failedSteps;
            const Snapshot after = snapshot();
            if (!(after == before)) {
                std::string shown;
                for (const std::string& m : messages) shown += "[" + m + "]";
                problems.push_back(step + "was " + Describe(before) + ", is " + Describe(after) +
                                   ", after " + shown);
            }
            continue;
        }
        // Anything but the message and what comes before it is a success, or a problem.
        if (messages != c.before) {
            std::string shown;
            for (const std::string& m : messages) shown += "[" + m + "]";
            problems.push_back(step + "messages " + shown);
            break;
        }
        succeeded = true;
        if (snapshot() == before) problems.push_back(step + "went through but changed nothing");
    }
    problems.push_back("failed steps: " + std::to_string(failedSteps));
    problems.push_back(succeeded ? "succeeded" : "never succeeded");
    return problems;
}

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(OutOfMemory, SaysSoAndChangesNothing) {
    const ChildProcess::Outcome outcome =
        ChildProcess::InChild([&] { return RunInChild(GetParam()); });
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
        << (WIFSIGNALED(outcome.status)
                ? "the command ended the program: signal " +
                      std::to_string(WTERMSIG(outcome.status))
                : "exit status " + std::to_string(WEXITSTATUS(outcome.status)));
    ASSERT_GE(outcome.fields.size(), 2u);
    const std::vector<std::string> problems(outcome.fields.begin(), outcome.fields.end() - 2);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    // The limits reached the command's own work at least once before it went through.
    EXPECT_NE(outcome.fields[outcome.fields.size() - 2], "failed steps: 0");
    EXPECT_EQ(outcome.fields.back(), "succeeded");
}

const std::vector<std::string> kFoundPart = {"Project1: Found MIME header and removed it",
                                             "Project1: Found MIME tail and removed it"};

INSTANTIATE_TEST_SUITE_P(
    Commands, OutOfMemory,
    ::testing::Values(
        MemoryCase{"paste",
                   Command::kPaste,
                   24 * kMiB,
                   "Paste error: Not enough memory for pasting this text. The text box is "
                   "unchanged.",
                   {}},
        MemoryCase{"encode",
                   Command::kEncode,
                   24 * kMiB,
                   "Encode error: Not enough memory for encoding this text. Nothing has changed.",
                   {}},
        // Small enough for the box to keep the text for Ctrl+Z when "Working ..." replaces it.
        MemoryCase{"encode_undoable",
                   Command::kEncode,
                   12 * kMiB,
                   "Encode error: Not enough memory for encoding this text. Nothing has changed.",
                   {}},
        MemoryCase{"decode",
                   Command::kDecode,
                   24 * kMiB,
                   "Decode error: Not enough memory for decoding this text. Nothing has changed.",
                   {}},
        // The box shows the text without its header while the messages are up.
        MemoryCase{"decode_mime_part", Command::kDecodePart, 24 * kMiB,
                   "Decode error: Not enough memory for decoding this text. Nothing has changed.",
                   kFoundPart},
        MemoryCase{"encode_file",
                   Command::kEncodeFile,
                   24 * kMiB,
                   "Encode error: Not enough memory for encoding /nowhere/large.bin. Nothing has "
                   "changed.",
                   {}},
        MemoryCase{"copy",
                   Command::kCopy,
                   24 * kMiB,
                   "Copy error: Not enough memory for copying this text. The clipboard is "
                   "unchanged.",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
