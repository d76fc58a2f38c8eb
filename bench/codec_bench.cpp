// SPDX-License-Identifier: MIT
// The codec, the Encode command and StripStr at 1, 10 and 64 MB, each beside a memcpy of the
// same input and beside the same work done with Qt (UTF-16 -> Latin-1 bytes -> base64 -> UTF-16
// with QByteArray::toBase64 / fromBase64; QString::remove for stripping). After the Google
// Benchmark output comes one table of medians with their ratios, including GNU base64 timed on
// the same bytes by gnu_base64.sh (read from --gnu-times).
//
//   ostrane_codec_bench --write-data DIR    writes the bytes gnu_base64.sh times, then exits
//   ostrane_codec_bench [--gnu-times FILE] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchData.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "SystemConverter.h"
#include "Utf8Text.h"
#include "Windows1252.h"
#include "mRadix64.h"
#include "mStripStr.h"

namespace {

const std::vector<long> kSizes = {1, 10, 64};

enum class Input { Mail, Latin1, Paste, Spaced, Cjk };

// Inputs are built once per size and kept: generating 64 MB takes longer than encoding it.
const std::u16string& Text(Input kind, long mb) {
    static std::map<std::pair<Input, long>, std::u16string> cache;
    auto& text = cache[{kind, mb}];
    if (text.empty()) {
        const std::size_t n = static_cast<std::size_t>(mb) * BenchData::kMegabyte;
        text = kind == Input::Mail     ? BenchData::MailText(n)
               : kind == Input::Latin1 ? BenchData::Latin1Text(n)
               : kind == Input::Paste  ? BenchData::Paste76(n)
               : kind == Input::Cjk    ? BenchData::CjkText(n)
                                       : BenchData::Spaced(n);
    }
    return text;
}

QString ToQString(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

void SetBytes(benchmark::State& state, const std::u16string& input) {
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(input.size() * sizeof(char16_t)));
}

void Memcpy(benchmark::State& state, Input kind) {
    const std::u16string& input = Text(kind, state.range(0));
    std::u16string copy(input.size(), u'\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), input.data(), input.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, input);
}

void EncodeText(benchmark::State& state, Input kind) {
    const std::u16string& input = Text(kind, state.range(0));
    for (auto _ : state) {
        std::string result = mRadix64::EncodeTextToAscii(input, 0, false).plain;
        benchmark::DoNotOptimize(result.data());
    }
    SetBytes(state, input);
}

void QtEncode(benchmark::State& state, Input kind) {
    const QString input = ToQString(Text(kind, state.range(0)));
    for (auto _ : state) {
        const QString result = QString::fromLatin1(input.toLatin1().toBase64());
        benchmark::DoNotOptimize(result.constData());
    }
    state.SetBytesProcessed(state.iterations() * input.size() * 2);
}

void DecodeText(benchmark::State& state) {
    const std::u16string& input = Text(Input::Paste, state.range(0));
    for (auto _ : state) {
        std::string result = mRadix64::DecodeToBytes(std::u16string_view(input));
        benchmark::DoNotOptimize(result.data());
    }
    SetBytes(state, input);
}

void QtDecode(benchmark::State& state) {
    const QString input = ToQString(Text(Input::Paste, state.range(0)));
    for (auto _ : state) {
        // The default mode skips what is not in the alphabet, as the lenient decoder does.
        const QString result = QString::fromLatin1(QByteArray::fromBase64(input.toLatin1()));
        benchmark::DoNotOptimize(result.constData());
    }
    state.SetBytesProcessed(state.iterations() * input.size() * 2);
}

// A window that keeps only the latest text: the fake's history of writes would grow with every
// iteration.
class BenchWindow : public FakeWindow {
  public:
    void SetText(const std::u16string& t) override { text = t; }
};

// The Encode command with Wrap ticked: read the box, encode, wrap, write the box; with the UTF-8
// box ticked, on the CJK text (which the box holds in UTF-16).
void Command4Wrap(benchmark::State& state, Input kind, bool utf8) {
    const std::u16string& input = Text(kind, state.range(0));
    BenchWindow window;
    FakeFileOutput files;
    FakeFileInput fileInput;
    FakeShell shell;
    NoConversions converter;
    Form1 form(window, files, fileInput, shell, converter);
    form.Form_Load();
    window.wrap = 1;
    window.utf8 = utf8;
    for (auto _ : state) {
        window.text = input;  // untimed: the box's content before the click
        const auto start = std::chrono::steady_clock::now();
        form.Command4_Click();
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(window.text.data());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    SetBytes(state, input);
}

// A window whose box holds its text in one byte a character and takes Encode's lines as they
// are, as the program's box does: what is left is the command's own share.
class NarrowBenchWindow : public BenchWindow {
  public:
    std::optional<std::string> narrow;
    std::optional<std::string> NarrowText() const override { return narrow; }
    void TakeNarrowText(std::string&& t) override { narrow = std::move(t); }
    void TakeNarrowLines(std::string&& lines, std::size_t) override { narrow = std::move(lines); }
};

// The Encode command with Wrap ticked on that box, the UTF-8 box ticked or not.
void Command4WrapNarrow(benchmark::State& state, bool utf8) {
    const std::string input = Windows1252::ToBytes(Text(Input::Mail, state.range(0))).value();
    NarrowBenchWindow window;
    FakeFileOutput files;
    FakeFileInput fileInput;
    FakeShell shell;
    NoConversions converter;
    Form1 form(window, files, fileInput, shell, converter);
    form.Form_Load();
    window.wrap = 1;
    window.utf8 = utf8;
    for (auto _ : state) {
        window.narrow = input;  // untimed: the box's content before the click
        const auto start = std::chrono::steady_clock::now();
        form.Command4_Click();
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(window.narrow->data());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// The UTF-8 box's own share of Encode: the length of the text's UTF-8 counted, then the UTF-8
// written in the pieces the encoder takes (3072 bytes), on the one-byte mail text or the CJK
// text in UTF-16.
void Utf8Pieces(benchmark::State& state, bool cjk) {
    const std::u16string& text = Text(cjk ? Input::Cjk : Input::Mail, state.range(0));
    const std::string narrow = cjk ? std::string() : Windows1252::ToBytes(text).value();
    char piece[3072];
    for (auto _ : state) {
        std::size_t length = 0, written = 0;
        if (cjk) {
            length = std::get<std::size_t>(Utf8Text::Measure(text));
            Utf8Text::Writer writer(text);
            while (const std::size_t n = writer.Next(piece, sizeof piece)) written += n;
        } else {
            length = Utf8Text::MeasureWindows1252(narrow);
            Utf8Text::Windows1252Writer writer(narrow);
            while (const std::size_t n = writer.Next(piece, sizeof piece)) written += n;
        }
        if (written != length) state.SkipWithError("the count and the writer differ");
        benchmark::DoNotOptimize(piece);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(cjk ? 2 * text.size() : narrow.size()));
}

// The same with Qt: encode, then lines of 80 characters each ending in CR LF.
void QtEncodeWrap(benchmark::State& state) {
    const QString input = ToQString(Text(Input::Mail, state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QString encoding = QString::fromLatin1(input.toLatin1().toBase64());
        QString wrapped;
        wrapped.reserve(encoding.size() + encoding.size() / 40 + 2);
        for (qsizetype p = 0; p < encoding.size(); p += 80) {
            wrapped.append(QStringView(encoding).mid(p, 80));
            wrapped.append(QLatin1String("\r\n"));
        }
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(wrapped.constData());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetBytesProcessed(state.iterations() * input.size() * 2);
}

void StripStr(benchmark::State& state) {
    const std::u16string& input = Text(Input::Spaced, state.range(0));
    const std::u16string space = u" ", none;
    for (auto _ : state) {
        std::u16string text = input;  // untimed: StripStr consumes its text
        const auto start = std::chrono::steady_clock::now();
        std::u16string result = mStripStr::StripStr(text, space, none);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(result.data());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    SetBytes(state, input);
}

void QtStrip(benchmark::State& state) {
    const std::u16string& input = Text(Input::Spaced, state.range(0));
    for (auto _ : state) {
        QString text = ToQString(input);  // untimed: an unshared copy, as StripStr gets
        const auto start = std::chrono::steady_clock::now();
        text.remove(QLatin1Char(' '));
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(text.constData());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    SetBytes(state, input);
}

// The rows of the summary: what is measured, and the references it is set beside.
struct Row {
    const char* group;  // the benchmarks' common prefix
    const char* ours;
    const char* label;
    const char* gnu;  // key in the GNU timings, or nullptr
};
const Row kRows[] = {
    {"Encode", "EncodeText", "EncodeText", "encode"},
    {"EncodeLatin1", "EncodeText", "EncodeText L1", "latin1"},
    {"Decode", "DecodeText", "DecodeText", "decode"},
    {"Wrap", "Command4_Click", "Command4_Click", "encode"},
    {"WrapNarrow", "Command4_Click", "Command4 bytes", "encode"},
    {"WrapNarrowUtf8", "Command4_Click", "Command4 bytes 8", "encode"},
    {"WrapCjkUtf8", "Command4_Click", "Command4 CJK 8", nullptr},
    {"Utf8", "Windows1252", "UTF-8 of bytes", nullptr},
    {"Utf8", "Utf16Cjk", "UTF-8 of CJK", nullptr},
    {"Strip", "StripStr", "StripStr", nullptr},
};

void Register() {
    auto add = [](const std::string& name, auto fn, bool manual) {
        auto* b = benchmark::RegisterBenchmark(name.c_str(), fn);
        for (long mb : kSizes) b->Arg(mb);
        b->Unit(benchmark::kMillisecond);
        if (manual) {
            b->UseManualTime();
        } else {
            b->UseRealTime();
        }
    };
    using State = benchmark::State;
    add(
        "Encode/EncodeText", [](State& s) { EncodeText(s, Input::Mail); }, false);
    add(
        "Encode/memcpy", [](State& s) { Memcpy(s, Input::Mail); }, false);
    add(
        "Encode/Qt", [](State& s) { QtEncode(s, Input::Mail); }, false);
    add(
        "EncodeLatin1/EncodeText", [](State& s) { EncodeText(s, Input::Latin1); }, false);
    add(
        "EncodeLatin1/memcpy", [](State& s) { Memcpy(s, Input::Latin1); }, false);
    add(
        "EncodeLatin1/Qt", [](State& s) { QtEncode(s, Input::Latin1); }, false);
    add("Decode/DecodeText", DecodeText, false);
    add(
        "Decode/memcpy", [](State& s) { Memcpy(s, Input::Paste); }, false);
    add("Decode/Qt", QtDecode, false);
    add(
        "Wrap/Command4_Click", [](State& s) { Command4Wrap(s, Input::Mail, false); }, true);
    add(
        "WrapCjkUtf8/Command4_Click", [](State& s) { Command4Wrap(s, Input::Cjk, true); }, true);
    add(
        "Utf8/Windows1252", [](State& s) { Utf8Pieces(s, false); }, false);
    add(
        "Utf8/Utf16Cjk", [](State& s) { Utf8Pieces(s, true); }, false);
    add(
        "WrapNarrow/Command4_Click", [](State& s) { Command4WrapNarrow(s, false); }, true);
    add(
        "WrapNarrowUtf8/Command4_Click", [](State& s) { Command4WrapNarrow(s, true); }, true);
    add(
        "Wrap/memcpy", [](State& s) { Memcpy(s, Input::Mail); }, false);
    add("Wrap/Qt", QtEncodeWrap, true);
    add("Strip/StripStr", StripStr, true);
    add(
        "Strip/memcpy", [](State& s) { Memcpy(s, Input::Spaced); }, false);
    add("Strip/Qt", QtStrip, true);
}

// Keeps the median of every benchmark, in milliseconds, keyed "Group/Name/MB".
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
            }
        }
    }
};

// "encode 10 0.0123" lines: GNU base64's median seconds per size.
std::map<std::string, double> ReadGnuTimes(const char* path) {
    std::map<std::string, double> times;
    if (std::FILE* file = std::fopen(path, "r")) {
        char what[32];
        long mb = 0;
        double seconds = 0;
        while (std::fscanf(file, "%31s %ld %lf", what, &mb, &seconds) == 3) {
            times[std::string(what) + "/" + std::to_string(mb)] = seconds * 1000;
        }
        std::fclose(file);
    }
    return times;
}

void PrintSummary(const std::map<std::string, double>& medians,
                  const std::map<std::string, double>& gnu) {
    std::printf(
        "\nMedians in ms; x = time relative to the reference beside it "
        "(below 1 means faster).\n");
    std::printf("%-15s %4s %9s | %9s %7s | %9s %7s | %9s %7s\n", "routine", "MB", "ours", "memcpy",
                "x", "Qt", "x", "GNU b64", "x");
    for (const Row& row : kRows) {
        for (long mb : kSizes) {
            const std::string size = "/" + std::to_string(mb);
            const auto find = [&](const std::map<std::string, double>& m, const std::string& k) {
                const auto it = m.find(k);
                return it == m.end() ? 0.0 : it->second;
            };
            const double ours = find(medians, std::string(row.group) + "/" + row.ours + size);
            if (ours == 0) continue;
            const double copy = find(medians, std::string(row.group) + "/memcpy" + size);
            const double qt = find(medians, std::string(row.group) + "/Qt" + size);
            const double g = row.gnu ? find(gnu, row.gnu + size) : 0.0;
            auto cell = [&](double reference) {
                char text[32];
                if (reference > 0) {
                    std::snprintf(text, sizeof text, "%9.3f %6.2fx", reference, ours / reference);
                } else {
                    std::snprintf(text, sizeof text, "%9s %7s", "-", "-");
                }
                return std::string(text);
            };
            std::printf("%-15s %4ld %9.3f | %s | %s | %s\n", row.label, mb, ours,
                        cell(copy).c_str(), cell(qt).c_str(), cell(g).c_str());
        }
    }
}

int WriteData(const std::string& dir) {
    for (long mb : kSizes) {
        const std::string size = std::to_string(mb);
        if (!BenchData::WriteFile(dir + "/encode-" + size + ".bin",
                                  BenchData::Bytes(Text(Input::Mail, mb))) ||
            !BenchData::WriteFile(dir + "/latin1-" + size + ".bin",
                                  BenchData::Bytes(Text(Input::Latin1, mb))) ||
            !BenchData::WriteFile(dir + "/decode-" + size + ".bin",
                                  BenchData::Bytes(Text(Input::Paste, mb)))) {
            std::fprintf(stderr, "cannot write the bench data to %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    const char* gnuTimes = nullptr;
    bool hasRepetitions = false;
    for (int k = 1; k < argc; ++k) {
        if (!std::strcmp(argv[k], "--write-data") && k + 1 < argc) return WriteData(argv[k + 1]);
        if (!std::strcmp(argv[k], "--gnu-times") && k + 1 < argc) {
            gnuTimes = argv[++k];
            continue;
        }
        if (!std::strncmp(argv[k], "--benchmark_repetitions", 23)) hasRepetitions = true;
        args.push_back(argv[k]);
    }
    // Medians need repetitions; five are the default here.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    if (!hasRepetitions) {
        args.push_back(repetitions.data());
        args.push_back(aggregatesOnly.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    Register();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter.medians,
                 gnuTimes ? ReadGnuTimes(gnuTimes) : std::map<std::string, double>{});
    benchmark::Shutdown();
    return 0;
}
