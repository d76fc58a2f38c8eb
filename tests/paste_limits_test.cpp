// SPDX-License-Identifier: MIT
// Paste from hostile clipboard owners, in the real window on a real X server: one that announces
// 4 GiB, one that streams forever, one that sends notices but no data, and a slow drip that the
// user ends with Escape. Whatever the owner does, Paste ends in bounded time and memory, the box
// and the last result stay as they were, and the window says what went wrong (a text too large,
// with the limit) unless the user ended it.
//
// Each case runs in a child process of its own: under an address-space limit where memory is the
// point, and with an alarm, so that a paste that never ends fails its case instead of hanging the
// suite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "BusyCursor.h"
#include "ChildProcess.h"
#include "FakeShell.h"
#include "Form1.h"
#include "LargeBlocks.h"
#include "LargeTextBox.h"
#include "MessageAnswerer.h"
#include "PasteLimit.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "SystemConverter.h"
#include "TestText.h"
#include "X11Clipboard.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using X11Clipboard::Failure;

// The limit the attacks were found with: the program's usual footprint fits well within it, an
// announced 4 GiB or a stream left to run does not.
constexpr rlim_t kAddressLimit = rlim_t{1100} << 20;
// Longer than any case takes once fixed; a case still running then has hung.
constexpr unsigned kAlarmSeconds = 45;
// The child's exit status when an exception escaped the paste.
constexpr int kThrew = 7;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A clipboard owner of the tests (support/ClipboardOwner.cpp), with its output lines to read.
class Owner {
  public:
    Owner(const char* mode, const std::string& text) {
        int ends[2];
        if (pipe(ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        // Nothing else of this process's: a pipe it held open would keep its reader waiting.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::string hex;
        for (const char c : text) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[static_cast<unsigned char>(c) >> 4];
            hex += digits[c & 0xF];
        }
        std::string program = CLIPBOARD_OWNER;
        std::string modeArg = mode, target = "UTF8_STRING";
        char* argv[] = {program.data(), modeArg.data(), target.data(), hex.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        out_ = ends[0];
    }
    ~Owner() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // Waits up to 10 s for the owner to say line.
    bool Said(const std::string& line) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::size_t end = heard_.find('\n');
            if (end != std::string::npos) {
                const std::string got = heard_.substr(0, end);
                heard_.erase(0, end + 1);
                if (got == line) return true;
                continue;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fd{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[256];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            heard_.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string heard_;
};

// The user pressing Escape (through the X server, to the window with the focus) once a drip has
// sent its second part: the window has been frozen for a while.
class EscapeDuringDrip {
  public:
    EscapeDuringDrip(Owner& owner, bool press) {
        if (!press) return;
        thread_ = std::thread([&owner, this] {
            if (owner.Said("dripped")) pressed_ = std::system("xdotool key Escape") == 0;
        });
    }
    ~EscapeDuringDrip() { Join(); }
    bool Join() {
        if (thread_.joinable()) thread_.join();
        return pressed_;
    }

  private:
    std::thread thread_;
    std::atomic<bool> pressed_{false};
};

const char* NameOf(const std::optional<Failure>& failure) {
    if (!failure) return "text";
    switch (*failure) {
        case Failure::kUnreadable:
            return "unreadable";
        case Failure::kTooLarge:
            return "too large";
        case Failure::kCancelled:
            return "cancelled";
        case Failure::kTooSlow:
            return "too slow";
    }
    return "?";
}

struct AttackCase {
    const char* name;
    const char* mode;  // of the clipboard owner
    bool addressLimit;
    bool escape;                  // the user presses Escape during a drip
    bool throughWindow;           // Paste in the window too, with the reader's own limits
    X11Clipboard::Limits limits;  // for the reader on its own
    Failure failure;
    long long mostMs;  // how long a paste may take at most
};

// The case in a child process of its own: Paste in the window, then the reader on its own.
std::vector<std::string> PasteInChild(const AttackCase& c) {
#ifdef OSTRANE_SANITIZED
    if (c.addressLimit) {
        throw std::string(
            "a sanitizer maps terabytes of shadow memory, so no address-space "
            "limit can be set");
    }
#endif
    alarm(kAlarmSeconds);
    EnsureQApplication();
    QtFormWindow window;
    QtFileOutput files;
    FakeShell shell;
    Form1 form(window, files, window, shell, FrontEndConverter());
    window.ConnectTo(form);
    form.Form_Load();
    const auto focus = [&] {
        // No window manager hands the focus back after a message.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) _exit(5);
        window.findChild<LargeTextBox*>("text1")->setFocus();
    };
    focus();
    window.SetText(u"kept");
    QTest::mouseClick(window.findChild<QPushButton*>("Command4"), Qt::LeftButton);

    MessageAnswerer answerer;
    std::vector<std::string>& messages = answerer.messages;

    Owner owner(c.mode, "0123456789abcdef\n");
    if (!owner.Said("ready")) _exit(6);
    if (c.addressLimit) {
        const rlimit limit{kAddressLimit, kAddressLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) throw std::string("cannot limit memory");
    }

    std::vector<std::string> fields;
    if (c.throughWindow) {
        EscapeDuringDrip user(owner, c.escape);
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(window.findChild<QPushButton*>("Command7"), Qt::LeftButton);
        const long long took = MillisecondsSince(start);
        const bool pressed = user.Join();
        std::string shown;
        for (const std::string& m : messages) shown += m + "|";
        fields = {U8(window.Text()),
                  U8(form.LatestResult()),
                  shown,
                  std::to_string(took),
                  pressed == c.escape ? "pressed as planned" : "Escape not sent",
                  QGuiApplication::overrideCursor() ? "busy" : "normal"};
        focus();
    }

    // The reader on its own, within a command as Paste calls it.
    EscapeDuringDrip user(owner, c.escape);
    const BusyCursor command(0);
    std::optional<Qt::CursorShape> shape;
    const Clock::time_point start = Clock::now();
    const X11Clipboard::Result result = X11Clipboard::Read(
        nullptr,
        [&] {
            BusyCursor::ShowNow();
            if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
                shape = cursor->shape();
            }
        },
        c.limits);
    fields.push_back(
        NameOf(result.text || result.narrow ? std::nullopt : std::optional(result.failure)));
    fields.push_back(std::to_string(MillisecondsSince(start)));
    fields.push_back(std::to_string(shape.value_or(Qt::ArrowCursor)));
    user.Join();
    return fields;
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return "the paste still ran after " + std::to_string(kAlarmSeconds) + " s";
    }
    if (WIFSIGNALED(status))
        return "the paste ended the program: signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == kThrew) {
        return "an exception escaped the paste, which would end the program";
    }
    return "the case could not run: exit status " + std::to_string(WEXITSTATUS(status));
}

class PasteAttack : public ::testing::TestWithParam<AttackCase> {};

// The window keeps the box and the last result, shows one message and returns the cursor to
// normal; the reader on its own says why it gave up.
TEST_P(PasteAttack, EndsInBoundedTimeAndMemoryAndKeepsTheBox) {
    const AttackCase& c = GetParam();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "xcb") {
        GTEST_SKIP() << "needs an X server (runs as paste_limits_test_xvfb)";
    }
    const ChildProcess::Outcome outcome = ChildProcess::InChild([&]() -> std::vector<std::string> {
        try {
            return PasteInChild(c);
        } catch (const std::exception& e) {
            // Out of a command, it would end the program: Qt passes it on.
            std::fprintf(stderr, "the paste threw: %s\n", e.what());
            _exit(kThrew);
        }
    });
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
        << HowItEnded(outcome.status);
    std::size_t at = 0;
    if (c.throughWindow) {
        ASSERT_EQ(outcome.fields.size(), 9u);
        EXPECT_EQ(outcome.fields[0], "a2VwdA==\r\n") << "the box is kept";
        EXPECT_EQ(outcome.fields[1], "a2VwdA==") << "the last result is kept";
        // Too large says so, with the limit; an Escape is the user's own doing and needs no
        // message.
        switch (c.failure) {
            case Failure::kUnreadable:
                EXPECT_EQ(outcome.fields[2],
                          "Paste error: Could not read the clipboard. The text box is unchanged.|");
                break;
            case Failure::kTooLarge:
                EXPECT_THAT(outcome.fields[2],
                            ::testing::MatchesRegex(
                                "Paste error: The clipboard's text is too large to paste: this "
                                "program takes at most [1-9][0-9]* MB of it just now\\. The text "
                                "box is unchanged\\.\\|"));
                break;
            case Failure::kCancelled:
                EXPECT_EQ(outcome.fields[2], "");
                break;
            case Failure::kTooSlow:
                EXPECT_THAT(outcome.fields[2], ::testing::HasSubstr("sent its text too slowly"));
                break;
        }
        EXPECT_LT(std::stoll(outcome.fields[3]), c.mostMs);
        EXPECT_EQ(outcome.fields[4], "pressed as planned");
        EXPECT_EQ(outcome.fields[5], "normal") << "the cursor after the command";
        at = 6;
    }
    ASSERT_EQ(outcome.fields.size(), at + 3);
    EXPECT_EQ(outcome.fields[at], NameOf(c.failure));
    const long long took = std::stoll(outcome.fields[at + 1]);
    EXPECT_LT(took, c.mostMs);
    // A read that outlasts a blink shows the busy cursor that says input is still taken.
    if (took > 2 * X11Clipboard::kBlink.count()) {
        EXPECT_EQ(outcome.fields[at + 2], std::to_string(Qt::BusyCursor));
    }
}

using std::chrono::milliseconds;
constexpr long long kStall = X11Clipboard::kStallLimit.count();

INSTANTIATE_TEST_SUITE_P(
    Owners, PasteAttack,
    ::testing::Values(
        // Taken at its word: too large before anything is set aside for it.
        AttackCase{"announces_4_GiB", "huge", true, false, true, {}, Failure::kTooLarge, 2000},
        // Cut off at what memory allows, long before the address space runs out.
        AttackCase{"streams_forever", "endless", true, false, true, {}, Failure::kTooLarge, kStall},
        // A notice is no data: the stall limit ends it.
        AttackCase{"notices_without_data",
                   "notices",
                   false,
                   false,
                   true,
                   {},
                   Failure::kUnreadable,
                   kStall + 2000},
        // A part every 2.5 s keeps within the stall limit; Escape after the second ends it.
        AttackCase{"drip_cancelled_by_escape",
                   "drip",
                   false,
                   true,
                   true,
                   {},
                   Failure::kCancelled,
                   2500 + 1500},
        // Left alone, the whole limit ends it (shortened here from its 30 s), and says the owner
        // was too slow.
        AttackCase{"drip_past_the_whole_limit",
                   "drip",
                   false,
                   false,
                   false,
                   {X11Clipboard::kStallLimit, milliseconds(4000), 0},
                   Failure::kTooSlow,
                   4000 + 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// A limit on the bytes taken applies to a text sent at once as to one sent in parts, counting
// what has come, not what is announced.
TEST(PasteLimit, TakesUpToTheLimitAndNoMore) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "xcb") {
        GTEST_SKIP() << "needs an X server (runs as paste_limits_test_xvfb)";
    }
    const std::string text(1000, 'x');
    struct Case {
        const char* mode;
        std::size_t limit;
        const char* result;
    } cases[] = {
        {"answer", 1000, "text"},          {"answer", 999, "too large"},
        {"parts", 1000, "text"},           {"parts", 999, "too large"},  // by its announced size
        {"endless", 1 << 20, "too large"},  // announces 1000 bytes, then sends more and more
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " under " + std::to_string(k.limit));
        Owner owner(k.mode, text);
        ASSERT_TRUE(owner.Said("ready"));
        const X11Clipboard::Result result = X11Clipboard::Read(
            nullptr, {}, {X11Clipboard::kStallLimit, milliseconds(10000), k.limit});
        // ASCII text comes in one byte a character.
        EXPECT_EQ(NameOf(result.narrow ? std::nullopt : std::optional(result.failure)),
                  std::string(k.result));
        EXPECT_FALSE(result.text.has_value());
        if (result.narrow) {
            EXPECT_EQ(result.narrow->size(), text.size());
        }
    }
}

// Without a limit of its own, a read takes what the memory left to the process allows.
TEST(PasteLimit, FollowsTheMemoryLeft) {
    const ChildProcess::Outcome outcome = ChildProcess::InChild([]() -> std::vector<std::string> {
#ifdef OSTRANE_SANITIZED
        throw std::string(
            "a sanitizer maps terabytes of shadow memory, so no address-space "
            "limit can be set");
#endif
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        const rlim_t room = PasteLimit::kMemoryPerByte * (rlim_t{16} << 20);
        const rlim_t used = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{used + room, used + room};
        if (setrlimit(RLIMIT_AS, &limit) != 0) throw std::string("cannot limit memory");
        return {std::to_string(X11Clipboard::BytesWithinMemory())};
    });
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    ASSERT_EQ(outcome.fields.size(), 1u);
    // Up to 16 MiB, less what reading the process's own figures took.
    EXPECT_LE(std::stoull(outcome.fields[0]), std::size_t{16} << 20);
    EXPECT_GE(std::stoull(outcome.fields[0]), std::size_t{15} << 20);
}

}  // namespace
