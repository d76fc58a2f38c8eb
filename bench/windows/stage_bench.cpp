// SPDX-License-Identifier: MIT
// Where the Windows program's commands spend their time on 1, 5 and 10 MB of mail-like text: the
// program's own work (the box's text handed over, the codec, wrapping, stripping) apart from the
// text control's (laying out a new text, and reading the text back). Form1's own handlers run on
// the real text box in a window on screen; only the clipboard and the files are left out, so
// that what is timed is the program and the control alone.
//   ostrane_stage_bench.exe [RUNS [MEGABYTES...]]
// Prints one table of medians over RUNS runs (3 by default), for 1, 5 and 10 MB unless told.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BenchData.h"
#include "FileInput.h"
#include "FileOutput.h"
#include "Form1.h"
#include "FormWindow.h"
#include "Shell.h"
#include "Utf16.h"
#include "Win32CharsetConverter.h"
#include "Win32TextBox.h"

namespace {

double Seconds() {
    static const double perSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perSecond;
}

// The window's operations for Form1, with the text box timed: every read of the box and every
// write (with the paint that shows it) counts as the control's.
class StageWindow : public FormWindow {
  public:
    bool Create() {
        // The program's window at 96 dpi: a client area of 10845 x 4890 twips, the box in it.
        frame_ = CreateWindowExW(0, L"STATIC", L"Ostrane stage benchmark",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 740, 370, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!frame_ || !box_.Create(frame_, 100)) return false;
        MoveWindow(box_.Handle(), 84, 4, 633, 316, FALSE);
        ShowWindow(frame_, SW_SHOWNORMAL);
        UpdateWindow(frame_);
        return true;
    }

    // Writes what the handler left in the box and shows it, as the program does after each.
    void Flush() {
        const double start = Seconds();
        box_.Flush();
        UpdateWindow(frame_);
        controlSet += Seconds() - start;
    }

    mutable double controlRead = 0;
    double controlSet = 0;
    std::u16string clipboard;

    std::u16string Text() const override {
        const double start = Seconds();
        std::u16string text = box_.Text();
        controlRead += Seconds() - start;
        return text;
    }
    void SetText(const std::u16string& text) override { box_.SetText(text); }
    int WrapValue() const override { return 1; }
    void SetWrapValue(int) override {}
    bool Utf8Value() const override { return false; }
    void SetUtf8Value(bool) override {}
    void SetSaveEnabled(bool) override {}
    void SetCaption(const std::u16string&) override {}
    void ShowMessage(const std::u16string&, const std::u16string&) override {}
    void ClearClipboard() override { clipboard.clear(); }
    void SetClipboardText(const std::u16string& text) override { clipboard = text; }
    // As the Windows clipboard hands text over: every line break made CR LF.
    ClipboardContent ClipboardText() override { return {Utf16::ToCrLf(clipboard)}; }
    std::optional<std::u16string> AskSaveAsPath(const std::u16string&,
                                                const std::u16string&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> ChooseMailPart(const std::vector<MailPartEntry>&,
                                              std::size_t selected) override {
        return selected;
    }
    double ScreenWidth() const override { return 19200; }
    double ScreenHeight() const override { return 10800; }
    double Width() const override { return 11085; }
    double Height() const override { return 5070; }
    double Left() const override { return 0; }
    double Top() const override { return 0; }
    WindowState State() const override { return WindowState::Normal; }
    void Move(double, double) override {}
    void Show() override {}
    void CloseAndQuit() override {}
    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(frame_); }
    void WorkAhead(std::size_t) override {}

  private:
    HWND frame_ = nullptr;
    mutable Win32TextBox box_;
};

class NoFiles : public FileOutput, public FileInput, public Shell {
  public:
    std::optional<std::u16string> AskOpenPath(const std::u16string&,
                                              const std::u16string&) override {
        return std::nullopt;
    }
    std::variant<std::string, FileFailure> ReadAll(const std::u16string&, std::size_t) override {
        return FileFailure{};
    }
    std::u16string Shown(const std::u16string& path) const override { return path; }
    bool Open(std::uintptr_t, const std::u16string&, const std::u16string&) override {
        return false;
    }
    std::u16string PathFor(const std::u16string& name) override { return name; }
    std::u16string HomeFolder() override { return {}; }
    std::u16string FolderOf(const std::u16string&) override { return {}; }
    std::optional<std::u16string> WriteAll(const std::u16string&, const std::string&) override {
        return std::nullopt;
    }
};

struct Stages {
    double program = 0, read = 0, set = 0, control = 0, whole = 0;
};

// One command through Form1, with what the box holds written and shown afterwards.
Stages Run(StageWindow& window, Form1& form, void (Form1::*handler)()) {
    const double read = window.controlRead, set = window.controlSet;
    const double start = Seconds();
    (form.*handler)();
    window.Flush();
    Stages stages;
    stages.whole = Seconds() - start;
    stages.read = window.controlRead - read;
    stages.set = window.controlSet - set;
    stages.control = stages.read + stages.set;
    stages.program = stages.whole - stages.control;
    return stages;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Under Wine, its version; on Windows, nothing.
const char* WineVersion() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    using Version = const char*(CDECL*)();
    const auto version = reinterpret_cast<Version>(
        reinterpret_cast<void (*)()>(ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
    return version ? version() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!LoadLibraryW(L"Msftedit.dll")) {
        std::fprintf(stderr, "no Msftedit.dll\n");
        return 1;
    }
    StageWindow window;
    if (!window.Create()) {
        std::fprintf(stderr, "no window (no display?)\n");
        return 1;
    }
    NoFiles files;
    Win32CharsetConverter converter;
    Form1 form(window, files, files, files, converter);
    form.Form_Load();
    window.Flush();

    const struct {
        const char* name;
        void (Form1::*handler)();
    } commands[] = {
        {"Paste", &Form1::Command7_Click},
        {"Encode", &Form1::Command4_Click},
        {"Decode", &Form1::Command1_Click},
        {"Copy", &Form1::Command6_Click},
    };
    std::vector<std::size_t> sizes;
    for (int k = 2; k < argc; ++k) sizes.push_back(static_cast<std::size_t>(std::atoi(argv[k])));
    if (sizes.empty()) sizes = {1, 5, 10};

    const char* wine = WineVersion();
    std::printf("Windows stages %s%s: medians of %d runs, in seconds\n",
                wine ? "under Wine " : "on Windows", wine ? wine : "", runs);
    std::printf("%-5s %-7s %13s %10s %12s %10s %8s\n", "", "", "program's own",
                "control:", "control:", "control", "whole");
    std::printf("%-5s %-7s %13s %10s %12s %10s %8s\n", "size", "command", "(codec, wrap)", "read",
                "set/lay out", "in all", "command");
    std::fflush(stdout);
    for (const std::size_t megabytes : sizes) {
        // Prose in lines of up to 72 characters, as pasted from mail; "MB" is 2^20 characters.
        window.clipboard = BenchData::MailText(megabytes * BenchData::kMegabyte);
        std::vector<std::vector<Stages>> samples(std::size(commands));
        for (int run = 0; run < runs; ++run) {
            // Paste, then Encode its text, Decode the encoding back, and Copy the result.
            for (std::size_t c = 0; c < std::size(commands); ++c) {
                samples[c].push_back(Run(window, form, commands[c].handler));
            }
        }
        for (std::size_t c = 0; c < std::size(commands); ++c) {
            const auto median = [&](double Stages::*stage) {
                std::vector<double> values;
                for (const Stages& s : samples[c]) values.push_back(s.*stage);
                return Median(values);
            };
            std::printf("%2zu MB %-7s %13.3f %10.3f %12.3f %10.3f %8.3f\n", megabytes,
                        commands[c].name, median(&Stages::program), median(&Stages::read),
                        median(&Stages::set), median(&Stages::control), median(&Stages::whole));
            std::fflush(stdout);
        }
    }
    return 0;
}
