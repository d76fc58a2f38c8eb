// SPDX-License-Identifier: MIT
// End-to-end timings of the real window on Qt's offscreen platform: text in the box, a button
// pressed, the result painted. Each case runs in a child process of its own so that its peak
// RSS is its own; beside every run the child times the matching GNU base64 process on the same
// bytes, so that each ratio comes from one run on one machine state.
//
//   ostrane_e2e_timer [runs] [--rounds N] [--sizes 1,10,50]
//                                    every case at every size, then the responsiveness one
//   ostrane_e2e_timer --case C --mb N --runs R     one case (encode-wrap, decode, ... see kCases)
//   ostrane_e2e_timer --responsive --mb N --runs R [--wrap]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchData.h"
#include "FakeShell.h"
#include "Form1.h"
#include "IconvConverter.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Wall time of one whole `base64 args...` process reading path and writing to /dev/null.
double TimeBase64(const std::vector<std::string>& args, const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>("base64")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int failed = posix_spawnp(&pid, "base64", &actions, nullptr, argv.data(), environ);
    int status = 0;
    if (!failed) waitpid(pid, &status, 0);
    const auto stop = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "base64 failed on %s\n", path.c_str());
        std::exit(1);
    }
    return Seconds(start, stop);
}

// Notes every paint of the box, so that a timing can stop once the result is on screen.
class PaintWatch : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The real window, with what the user answers answered at once: a message is read, the part
// chooser takes the part chosen at first. What is timed is the program's work, not a dialog's.
class AnsweringWindow : public QtFormWindow {
  public:
    void ShowMessage(const std::u16string&, const std::u16string&) override {}
    std::optional<std::size_t> ChooseMailPart(const std::vector<MailPartEntry>&,
                                              std::size_t selected) override {
        return selected;
    }
};

// The real window with its form, shown on the offscreen screen.
class Harness {
  public:
    Harness() {
        window.ConnectTo(form);
        form.Form_Load();
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
               Clock::now() < until) {
            QCoreApplication::processEvents();
        }
        box = window.findChild<QWidget*>("text1");
        if (!box) {
            std::fprintf(stderr, "no text1 in the window\n");
            std::exit(1);
        }
        auto* area = qobject_cast<QAbstractScrollArea*>(box);
        paintTarget = area ? area->viewport() : box;
        scrollBar = area ? area->verticalScrollBar() : nullptr;
        paintTarget->installEventFilter(&watch);
        box->setFocus();
    }

    // Runs action, then the event loop until the box has painted; the time of both.
    double TimeUntilPainted(const std::function<void()>& action) {
        QCoreApplication::processEvents();
        watch.painted = false;
        const auto start = Clock::now();
        action();
        const auto until = start + std::chrono::seconds(300);
        while (!watch.painted && Clock::now() < until) QCoreApplication::processEvents();
        const auto stop = Clock::now();
        if (!watch.painted) std::fprintf(stderr, "the box never painted\n");
        return Seconds(start, stop);
    }

    void Click(const char* button) { window.findChild<QAbstractButton*>(button)->click(); }

    AnsweringWindow window;
    QtFileOutput files;
    FakeShell shell;
    IconvConverter converter;
    Form1 form{window, files, window, shell, converter};
    QWidget* box = nullptr;
    QWidget* paintTarget = nullptr;
    QScrollBar* scrollBar = nullptr;
    PaintWatch watch;
};

// Mail for the decode-part and decode-multipart cases.
enum class Mail {
    kNone,
    kPart,       // one attachment of half the size, pasted from its boundary line alone
    kMultipart,  // a whole message with two such attachments, the first decoded
};

struct Case {
    const char* name;
    bool decode;
    int wrap;
    bool utf8;            // the UTF-8 box ticked: text encoded as UTF-8, a decoding shown as UTF-8
    bool cjk = false;     // Chinese and Japanese text instead of mail text
    bool toggle = false;  // decoded with the box clear first; the timing is ticking the box
    Mail mail = Mail::kNone;
};

const Case kCases[] = {
    {"encode-wrap", false, 1, false},
    {"encode-nowrap", false, 0, false},
    {"decode", true, 0, false},
    {"encode-utf8", false, 1, true},
    {"encode-cjk", false, 1, true, true},
    {"decode-utf8", true, 0, true},
    {"toggle-utf8", true, 0, true, false, true},
    {"decode-part", true, 0, false, false, false, Mail::kPart},
    {"decode-multipart", true, 0, false, false, false, Mail::kMultipart},
};

// The mail cases' text, built in one block as a paste would arrive (no temporaries of the
// message's size): decode-part's attachment alone from its boundary line, or decode-multipart's
// whole message with two such attachments.
std::u16string MailInput(Mail mail, std::size_t chars) {
    std::size_t parts = mail == Mail::kMultipart ? 2 : 1;
    std::u16string text;
    text.reserve(parts * (chars / 2 + 1024) + 1024);
    if (mail == Mail::kMultipart) {
        text +=
            u"From: Ana <ana@example.org>\r\nSubject: two attachments\r\nMIME-Version: 1.0\r\n"
            u"Content-Type: multipart/mixed; boundary=\"=_bench_boundary\"\r\n\r\n"
            u"This is a message in MIME format.\r\n";
    }
    for (const char16_t* name : {u"first.bin", u"second.bin"}) {
        if (parts-- == 0) break;
        text += u"--=_bench_boundary\r\nContent-Type: application/octet-stream; name=\"";
        text += name;
        text +=
            u"\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
            u"filename=\"";
        text += name;
        text += u"\"\r\n\r\n";
        text += BenchData::Paste76(chars / 2);
    }
    text += u"--=_bench_boundary--\r\n";
    return text;
}

std::u16string Input(const Case& c, std::size_t chars) {
    if (c.mail != Mail::kNone) return MailInput(c.mail, chars);
    if (c.decode) return c.utf8 ? BenchData::Utf8Paste76(chars) : BenchData::Paste76(chars);
    return c.cjk ? BenchData::CjkText(chars) : BenchData::MailText(chars);
}

// The bytes GNU base64 gets for the same work: the text's bytes in the box's character set; for
// mail, the Base64 of the part decoded.
std::string InputBytes(const Case& c, const std::u16string& input, std::size_t chars) {
    if (c.mail != Mail::kNone) return BenchData::Bytes(BenchData::Paste76(chars / 2));
    return c.utf8 && !c.decode ? BenchData::Utf8Bytes(input) : BenchData::Bytes(input);
}

std::string TempPath(const char* what, std::size_t mb) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/ostrane-e2e-" + what + "-" +
           std::to_string(mb) + "-" + std::to_string(getpid()) + ".bin";
}

int RunCase(const Case& c, std::size_t mb, int runs) {
    Harness h;
    const std::size_t chars = mb * BenchData::kMegabyte;
    const std::string path = TempPath(c.name, mb);
    std::size_t inputChars = 0;
    {
        const std::u16string input = Input(c, chars);
        inputChars = input.size();
        if (!BenchData::WriteFile(path, InputBytes(c, input, chars))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::vector<std::string> base64Args =
        c.decode ? std::vector<std::string>{"-d", "-i"} : std::vector<std::string>{"-w0"};
    std::vector<double> box, gnu, command;
    std::size_t resultChars = 0;
    for (int run = 0; run < runs; ++run) {
        // The input lives only in the box while the command runs, as it would after a paste,
        // and the last result is forgotten as Paste forgets it (Clear does that here, so that
        // no clipboard is timed).
        h.Click("Command5");
        {
            std::u16string input = Input(c, chars);
            h.window.SetText(input);
        }
        h.window.SetWrapValue(c.wrap);
        h.window.SetUtf8Value(c.utf8 && !c.toggle);
        h.TimeUntilPainted([] {});
        if (c.toggle) h.TimeUntilPainted([&] { h.Click("Command1"); });
        Clock::time_point clicked;
        box.push_back(h.TimeUntilPainted([&] {
            const auto start = Clock::now();
            h.Click(c.toggle ? "chkUtf8" : c.decode ? "Command1" : "Command4");
            clicked = Clock::now();
            command.push_back(Seconds(start, clicked));
        }));
        resultChars = h.window.Text().size();
        gnu.push_back(TimeBase64(base64Args, path));
    }
    std::remove(path.c_str());
    std::printf("RESULT %s %zu %.6f %.6f %ld %zu %zu %.6f\n", c.name, mb, Median(box), Median(gnu),
                PeakRssKb(), inputChars, resultChars, Median(command));
    return 0;
}

// Scrolling, select all and copy on a large result already in the box.
int RunResponsive(std::size_t mb, int runs, bool wrap) {
    Harness h;
    {
        std::u16string input = BenchData::MailText(mb * BenchData::kMegabyte);
        h.window.SetText(input);
    }
    h.window.SetWrapValue(wrap ? 1 : 0);
    h.TimeUntilPainted([&] { h.Click("Command4"); });
    const std::size_t resultChars = h.window.Text().size();
    std::map<std::string, std::vector<double>> times;
    for (int run = 0; run < runs; ++run) {
        h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_Home, Qt::ControlModifier); });
        times["ctrl-end"].push_back(
            h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_End, Qt::ControlModifier); }));
        if (h.scrollBar) {
            h.TimeUntilPainted([&] { h.scrollBar->setValue(h.scrollBar->minimum()); });
            times["scrollbar-end"].push_back(
                h.TimeUntilPainted([&] { h.scrollBar->setValue(h.scrollBar->maximum()); }));
        }
        times["page-up"].push_back(
            h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_PageUp); }));
        times["select-all"].push_back(
            h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_A, Qt::ControlModifier); }));
        const auto start = Clock::now();
        QTest::keyClick(h.box, Qt::Key_C, Qt::ControlModifier);
        times["ctrl-c"].push_back(Seconds(start, Clock::now()));
        const auto copied = static_cast<std::size_t>(QGuiApplication::clipboard()->text().size());
        if (copied + resultChars / 81 * (wrap ? 1 : 0) < resultChars / 2) {
            std::fprintf(stderr, "copy gave %zu characters of %zu\n", copied, resultChars);
        }
        const auto button = Clock::now();
        h.Click("Command6");
        times["copy-button"].push_back(Seconds(button, Clock::now()));
        QTest::keyClick(h.box, Qt::Key_Right);  // drops the selection
        // Typing at the very start moves the whole text along, the worst place to type.
        h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_Home, Qt::ControlModifier); });
        times["type-at-start"].push_back(
            h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_X); }));
        times["backspace"].push_back(
            h.TimeUntilPainted([&] { QTest::keyClick(h.box, Qt::Key_Backspace); }));
    }
    for (const auto& [what, values] : times) {
        std::printf("RESPONSIVE %s %zu %s %.6f %zu\n", wrap ? "wrap" : "nowrap", mb, what.c_str(),
                    Median(values), resultChars);
    }
    return 0;
}

// Runs this program again with args and returns the lines it printed.
std::vector<std::string> Child(const std::string& args) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    const std::string command = "'" + std::string(self) + "' " + args;
    std::vector<std::string> lines;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
        pclose(pipe);
    }
    return lines;
}

// Median milliseconds of a memcpy of bytes between two buffers already touched.
double CopyMs(std::size_t bytes) {
    std::vector<char> from(bytes, 'x'), to(bytes, 'y');
    std::vector<double> times;
    for (int k = 0; k < 7; ++k) {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        times.push_back(Seconds(start, Clock::now()) * 1000);
        if (to[bytes / 2] != 'x') std::abort();
    }
    return Median(times);
}

// One child's figures for a case at one size.
struct CaseResult {
    double window = 0, gnu = 0, command = 0;
    long peakKb = 0;
    std::size_t in = 0, out = 0;
};

std::optional<CaseResult> RunChild(const Case& c, std::size_t mb, int runs) {
    char args[128];
    std::snprintf(args, sizeof args, "--case %s --mb %zu --runs %d", c.name, mb, runs);
    for (const std::string& line : Child(args)) {
        char name[64];
        std::size_t size = 0;
        CaseResult r;
        if (std::sscanf(line.c_str(), "RESULT %63s %zu %lf %lf %ld %zu %zu %lf", name, &size,
                        &r.window, &r.gnu, &r.peakKb, &r.in, &r.out, &r.command) == 8) {
            return r;
        }
    }
    return std::nullopt;
}

// Each case at every size, in rounds: the machine is shared and its state drifts, so the sizes
// of a case are measured close together, round after round, and each round's 50/10 ratio is
// taken within the round.
int RunAll(int runs, int rounds, const std::vector<std::size_t>& sizes) {
    std::printf(
        "Summary, end to end on the real window (offscreen): the button pressed until the box has\n"
        "painted the result (\"command s\": until the click handler returned). Medians of %d\n"
        "rounds of %d runs; \"vs 10MB\" is the median of each round's ratio. MB is the size of\n"
        "the text in the box. base64 is the whole GNU process on the same bytes (-w0 to encode,\n"
        "-d -i to decode), timed beside each run. Peak RSS is the largest of the child\n"
        "processes'; RSS x is it over the input and result as UTF-16. The -utf8 and -cjk cases\n"
        "have the UTF-8 box ticked (base64 gets the text's UTF-8 bytes); encode-cjk encodes\n"
        "Chinese and Japanese text; toggle-utf8 decodes decode-utf8's paste with the box clear,\n"
        "then times ticking the box, which shows the result again as UTF-8. decode-multipart\n"
        "decodes the first of two attachments of a whole message of MB, decode-part the same\n"
        "attachment pasted alone from its boundary line (base64 gets the attachment's Base64).\n\n",
        rounds, runs);
    std::printf("%-16s %5s %10s %10s %8s %8s %10s %9s %10s %8s\n", "case", "MB", "window s",
                "base64 s", "ratio", "vs 10MB", "command s", "peak MB", "in+out MB", "RSS x");
    // The window's medians of the mail cases, by case and size.
    std::map<std::string, std::map<std::size_t, double>> mail;
    for (const Case& c : kCases) {
        std::map<std::size_t, std::vector<CaseResult>> results;
        std::map<std::size_t, std::vector<double>> vs10;
        for (int round = 0; round < rounds; ++round) {
            std::map<std::size_t, double> thisRound;
            for (std::size_t mb : sizes) {
                if (const auto r = RunChild(c, mb, runs)) {
                    results[mb].push_back(*r);
                    thisRound[mb] = r->window;
                }
            }
            for (const auto& [mb, window] : thisRound) {
                if (mb != 10 && thisRound.count(10)) vs10[mb].push_back(window / thisRound[10]);
            }
        }
        for (std::size_t mb : sizes) {
            const std::vector<CaseResult>& all = results[mb];
            if (all.empty()) continue;
            auto median = [&all](double CaseResult::*field) {
                std::vector<double> values;
                for (const CaseResult& r : all) values.push_back(r.*field);
                return Median(values);
            };
            const double window = median(&CaseResult::window), gnu = median(&CaseResult::gnu);
            long peakKb = 0;
            for (const CaseResult& r : all) peakKb = std::max(peakKb, r.peakKb);
            const double utf16Mb = 2.0 * static_cast<double>(all[0].in + all[0].out) / 1e6;
            const double peakMb = static_cast<double>(peakKb) * 1024 / 1e6;
            char ratio10[16] = "";
            if (!vs10[mb].empty())
                std::snprintf(ratio10, sizeof ratio10, "%.2fx", Median(vs10[mb]));
            std::printf("%-16s %5zu %10.4f %10.4f %7.2fx %8s %10.4f %9.1f %10.1f %7.2fx\n", c.name,
                        mb, window, gnu, window / gnu, ratio10, median(&CaseResult::command),
                        peakMb, utf16Mb, peakMb / utf16Mb);
            if (c.mail != Mail::kNone) mail[c.name][mb] = window;
        }
        std::fflush(stdout);
    }
    // A part found in a whole message against the same part pasted alone (target: 1.5x at most).
    for (const auto& [mb, alone] : mail["decode-part"]) {
        if (!mail["decode-multipart"].count(mb)) continue;
        std::printf(
            "\nThe first of two attachments decoded from a whole %zu MB message takes %.2fx "
            "the time of the same part pasted alone.",
            mb, mail["decode-multipart"][mb] / alone);
    }
    if (!mail.empty()) std::printf("\n");
    // How memory-bound work scales here from 10 MB to the largest size: a warm copy of as many
    // bytes as a case's input and result hold. Caches make the small one cheaper per byte.
    const std::size_t largest = *std::max_element(sizes.begin(), sizes.end());
    if (largest > 10) {
        const double perMb = 2 * 2.4 * static_cast<double>(BenchData::kMegabyte);  // in + out
        const double at10 = CopyMs(static_cast<std::size_t>(10 * perMb));
        const double atLargest =
            CopyMs(static_cast<std::size_t>(static_cast<double>(largest) * perMb));
        std::printf(
            "\nReference: a warm memcpy of 2.4 characters per input character (UTF-16, "
            "input + result)\ntakes %.2f ms at 10 MB and %.2f ms at %zu MB: %.2fx.\n",
            at10, atLargest, largest, atLargest / at10);
    }
    std::printf("\nResponsiveness on the result of a %zu MB input (median of %d, seconds):\n",
                largest, std::max(runs, 5));
    for (const char* wrap : {"", " --wrap"}) {
        char args[128];
        std::snprintf(args, sizeof args, "--responsive --mb %zu --runs %d%s", largest,
                      std::max(runs, 5), wrap);
        for (const std::string& line : Child(args)) {
            char mode[16], what[32];
            std::size_t size = 0, chars = 0;
            double seconds = 0;
            if (std::sscanf(line.c_str(), "RESPONSIVE %15s %zu %31s %lf %zu", mode, &size, what,
                            &seconds, &chars) == 5) {
                std::printf("  %-7s %-14s %8.4f   (%zu characters in the box)\n", mode, what,
                            seconds, chars);
            }
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string caseName;
    std::size_t mb = 10;
    int runs = 3;
    int rounds = 3;
    bool responsive = false, wrap = false;
    std::vector<std::size_t> sizes{1, 10, 50};
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const bool hasValue = k + 1 < args.size();
        if (a == "--case" && hasValue) {
            caseName = args[++k];
        } else if (a == "--mb" && hasValue) {
            mb = std::stoul(args[++k]);
        } else if (a == "--runs" && hasValue) {
            runs = std::stoi(args[++k]);
        } else if (a == "--sizes" && hasValue) {
            sizes.clear();
            for (const char* p = args[++k].c_str(); *p;) {
                char* end = nullptr;
                sizes.push_back(std::strtoul(p, &end, 10));
                p = *end ? end + 1 : end;
            }
        } else if (a == "--rounds" && hasValue) {
            rounds = std::stoi(args[++k]);
        } else if (a == "--responsive") {
            responsive = true;
        } else if (a == "--wrap") {
            wrap = true;
        } else if (k == 0 && std::isdigit(static_cast<unsigned char>(a[0]))) {
            runs = std::stoi(a);
        } else {
            std::fprintf(stderr,
                         "usage: %s [runs] [--rounds N] [--sizes 1,10,50] | --case NAME --mb N "
                         "--runs R | "
                         "--responsive --mb N --runs R [--wrap]\n",
                         argv[0]);
            return 2;
        }
    }
    if (caseName.empty() && !responsive) return RunAll(runs, rounds, sizes);

    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (responsive) return RunResponsive(mb, runs, wrap);
    for (const Case& c : kCases) {
        if (caseName == c.name) return RunCase(c, mb, runs);
    }
    std::fprintf(stderr, "unknown case %s\n", caseName.c_str());
    return 2;
}
