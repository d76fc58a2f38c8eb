// SPDX-License-Identifier: MIT
// A large paste from another X client into the real window: its time and the memory it holds.
// Run on a virtual X server of its own (bench/run.sh starts one through tests/xvfb.sh). Each
// case runs in a child process of its own, so that its peak RSS is its own; in the child, a
// clipboard owner (another process) holds N MB of ASCII mail-like text, sent in parts as large
// texts are, and the window's Paste button takes it.
//
//   ostrane_paste_bench                     100 MB, and the largest paste when memory allows
//   ostrane_paste_bench --mb N              one size
//   ostrane_paste_bench --case --mb N --data FILE    one case, in this process
//
// PASTE_BENCH_GB=1 adds a 1 GB paste (more than Paste takes: it shows the refusal and what it
// costs); PASTE_BENCH_GB=0 runs 100 MB only.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BenchData.h"
#include "FakeShell.h"
#include "Form1.h"
#include "IconvConverter.h"
#include "PasteLimit.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A "Name: n kB" line of a /proc file, in KiB.
long KbIn(const char* path, const std::string& name) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// n bytes of ASCII mail-like prose with LF line breaks, as programs on X11 offer text: the
// benchmarks' mail text with its few signs beyond ASCII made plain. Written a piece at a time.
bool WriteAscii(const std::string& path, std::size_t n) {
    const std::u16string text = BenchData::MailText(std::min(n, std::size_t{16} << 20));
    std::string piece;
    piece.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\r') continue;
        piece.push_back(c < 0x80 ? static_cast<char>(c) : 'e');
    }
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < n && out;) {
        const std::size_t part = std::min(piece.size(), n - written);
        out.write(piece.data(), static_cast<std::streamsize>(part));
        written += part;
    }
    return static_cast<bool>(out);
}

// Notes every paint of the box, so that the timing stops once the pasted text is on screen.
class PaintWatch : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The real window, noting when the clipboard's text is in hand (before the box takes it) and
// the peak RSS then, and any message Paste shows instead of waiting for an answer.
class MeasuringWindow : public QtFormWindow {
  public:
    ClipboardContent ClipboardText() override {
        ClipboardContent content = QtFormWindow::ClipboardText();
        read = Clock::now();
        peakKbRead = KbIn("/proc/self/status", "VmHWM");
        narrow = content.narrow.has_value();
        return content;
    }
    void ShowMessage(const std::u16string& text, const std::u16string&) override {
        message = std::string(text.begin(), text.end());
    }

    Clock::time_point read{};
    long peakKbRead = -1;
    bool narrow = false;
    std::string message;
};

// One paste in this process: the owner started, the window shown, Paste pressed, until painted.
int RunCase(std::size_t mb, const std::string& data) {
    int qtArgc = 1;
    char name[] = "ostrane_paste_bench";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "needs an X server (DISPLAY)\n");
        return 1;
    }

    int out[2];
    if (pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string file = "@" + data;
    const char* argv[] = {PASTE_OWNER, "parts", "UTF8_STRING", file.c_str(), nullptr};
    pid_t owner = 0;
    if (posix_spawn(&owner, PASTE_OWNER, &actions, nullptr, const_cast<char**>(argv), environ)) {
        std::fprintf(stderr, "cannot start %s\n", PASTE_OWNER);
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char c;
    while (said.find("ready") == std::string::npos && read(out[0], &c, 1) == 1) said += c;
    if (said.find("ready") == std::string::npos) {
        std::fprintf(stderr, "the clipboard owner never got ready\n");
        return 1;
    }

    MeasuringWindow window;
    QtFileOutput files;
    FakeShell shell;
    IconvConverter converter;
    Form1 form{window, files, window, shell, converter};
    window.ConnectTo(form);
    form.Form_Load();
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && Clock::now() < until) {
        QCoreApplication::processEvents();
    }
    auto* box = window.findChild<QWidget*>("text1");
    auto* area = qobject_cast<QAbstractScrollArea*>(box);
    QWidget* paintTarget = area ? area->viewport() : box;
    PaintWatch watch;
    paintTarget->installEventFilter(&watch);
    for (int k = 0; k < 20; ++k) QCoreApplication::processEvents();
    const long baseKb = KbIn("/proc/self/status", "VmRSS");

    watch.painted = false;
    const auto start = Clock::now();
    window.findChild<QAbstractButton*>("Command7")->click();
    const auto stop = start + std::chrono::seconds(300);
    // A refused paste leaves the box as it was: its message ends the wait instead.
    while (!watch.painted && window.message.empty() && Clock::now() < stop) {
        QCoreApplication::processEvents();
    }
    const auto painted = Clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);

    const double input = static_cast<double>(mb);
    if (!window.message.empty()) {
        std::printf("  %5zu MB  refused in %.2f s: \"%s\"; peak RSS %.0f MB\n", mb,
                    Seconds(start, painted), window.message.c_str(), Mb(usage.ru_maxrss));
        return 0;
    }
    std::printf(
        "  %5zu MB  %6.2f s (read %5.2f s)  clipboard %6.0f MB = %4.2fx  whole %6.0f MB = "
        "%4.2fx  (before %3.0f MB; %s; %zu characters in the box)\n",
        mb, Seconds(start, painted), Seconds(start, window.read), Mb(window.peakKbRead),
        Mb(window.peakKbRead) / input, Mb(usage.ru_maxrss), Mb(usage.ru_maxrss) / input, Mb(baseKb),
        window.narrow ? "one byte a character" : "UTF-16", window.Text().size());
    return 0;
}

// Runs one size in a child process; false when it failed.
bool RunChild(const char* self, std::size_t mb, const std::string& folder) {
    const std::string data = folder + "/paste-" + std::to_string(mb) + ".txt";
    if (!WriteAscii(data, mb * BenchData::kMegabyte)) {
        std::fprintf(stderr, "cannot write %s\n", data.c_str());
        return false;
    }
    const std::string size = std::to_string(mb);
    const char* argv[] = {self, "--case", "--mb", size.c_str(), "--data", data.c_str(), nullptr};
    pid_t child = 0;
    int status = 0;
    const bool ran =
        posix_spawn(&child, self, nullptr, nullptr, const_cast<char**>(argv), environ) == 0 &&
        waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::remove(data.c_str());
    if (!ran) std::fprintf(stderr, "the %zu MB paste failed\n", mb);
    return ran;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool oneCase = false;
    std::optional<std::size_t> mb;
    std::string data;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const bool hasValue = k + 1 < args.size();
        if (args[k] == "--case") {
            oneCase = true;
        } else if (args[k] == "--mb" && hasValue) {
            mb = std::stoul(args[++k]);
        } else if (args[k] == "--data" && hasValue) {
            data = args[++k];
        } else {
            std::fprintf(stderr, "usage: %s [--mb N] | --case --mb N --data FILE\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::printf("paste benchmark skipped: no X server (DISPLAY is not set)\n");
        return 0;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (oneCase && mb) return RunCase(*mb, data);

    // The largest paste Paste takes, in MB; a paste wants memory for sixteen times its bytes
    // (PasteLimit::kMemoryPerByte) or is refused, so a size is run only when the machine has it.
    const std::size_t largest = PasteLimit::kMostBytes / BenchData::kMegabyte;
    std::vector<std::size_t> sizes;
    const char* gb = std::getenv("PASTE_BENCH_GB");
    if (mb) {
        sizes = {*mb};
    } else {
        sizes = {100};
        if (!gb || std::string(gb) != "0") sizes.push_back(largest);
        if (gb && std::string(gb) == "1") sizes.push_back(1024);
    }
    const long availableKb = KbIn("/proc/meminfo", "MemAvailable");
    std::printf(
        "Paste from another X client of N MB of ASCII mail-like text (LF breaks, sent in parts of "
        "256 KiB): time from the press until the box has painted (read: until the clipboard's "
        "text is in hand); peak RSS when the text is in hand, before the box takes it "
        "(clipboard), and at the end (whole), each also as a multiple of the input. Paste takes "
        "at most %zu MB.\n",
        largest);
    char folder[] = "/tmp/ostrane-paste-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    bool ok = true;
    for (const std::size_t size : sizes) {
        const std::size_t needKb = std::min(size, largest) * PasteLimit::kMemoryPerByte * 1024;
        if (availableKb >= 0 && static_cast<std::size_t>(availableKb) < needKb) {
            std::printf("  %5zu MB  skipped: %.0f MB of memory available, the paste needs %.0f\n",
                        size, Mb(availableKb), Mb(static_cast<long>(needKb)));
            continue;
        }
        std::fflush(stdout);
        ok = RunChild(argv[0], size, folder) && ok;
    }
    rmdir(folder);
    return ok ? 0 : 1;
}
