// SPDX-License-Identifier: MIT
// A window that records what the command logic does to it, for tests without Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FakeShell.h"
#include "FileInput.h"
#include "FileOutput.h"
#include "FormWindow.h"

struct ShownMessage {
    std::u16string text;
    std::u16string title;
    std::u16string boxText;  // what the text box showed while the message was open
};

class FakeWindow : public FormWindow {
  public:
    std::u16string text;
    std::vector<std::u16string> textWrites;  // every SetText, in order
    int wrap = 0;
    bool utf8 = false;
    std::optional<bool> saveEnabled;  // unset until the logic sets it
    std::u16string caption;
    std::vector<ShownMessage> messages;
    std::optional<std::u16string> clipboard;  // nothing: the clipboard holds no text
    // Set: the clipboard holds text that cannot be had, for this reason (and limit).
    std::optional<ClipboardFailure> clipboardFailure;
    std::size_t clipboardLimit = 0;
    int clipboardClears = 0;
    bool clipboardNoMemory = false;  // set: putting text on the clipboard runs out of memory
    std::vector<std::u16string> saveAsSuggestions;  // every Save As question, in order
    std::vector<std::u16string> saveAsFolders;      // and the folder it opened in
    std::optional<std::u16string> saveAsAnswer;     // nothing: the user cancels
    // Every part chooser shown: the parts it listed and the one chosen at first.
    struct Chooser {
        std::vector<MailPartEntry> parts;
        std::size_t selected = 0;
    };
    std::vector<Chooser> choosers;
    // How the user answers it: Enter on the part chosen at first, unless keys moved to another
    // (pick); Escape when escape is set.
    std::optional<std::size_t> chooserPick;
    bool chooserEscape = false;
    double screenWidth = 19200, screenHeight = 10800;
    double width = 11085, height = 5070, left = 0, top = 0;
    WindowState state = WindowState::Normal;
    std::vector<std::pair<double, double>> moves;
    bool shown = false;
    bool closed = false;
    std::uintptr_t handle = 0x1234;

    // Set: that many more writes of the text succeed, then memory runs out for each one.
    std::optional<int> writesUntilNoMemory;

    std::u16string Text() const override { return text; }
    void SetText(const std::u16string& t) override {
        if (writesUntilNoMemory && (*writesUntilNoMemory)-- <= 0) throw std::bad_alloc();
        text = t;
        textWrites.push_back(t);
    }
    int WrapValue() const override { return wrap; }
    void SetWrapValue(int value) override { wrap = value; }
    bool Utf8Value() const override { return utf8; }
    void SetUtf8Value(bool ticked) override { utf8 = ticked; }
    void SetSaveEnabled(bool enabled) override { saveEnabled = enabled; }
    void SetCaption(const std::u16string& c) override { caption = c; }
    void ShowMessage(const std::u16string& t, const std::u16string& title) override {
        messages.push_back({t, title, text});
    }
    void ClearClipboard() override {
        clipboard.reset();
        ++clipboardClears;
    }
    void SetClipboardText(const std::u16string& t) override {
        if (clipboardNoMemory) throw std::bad_alloc();
        clipboard = t;
    }
    ClipboardContent ClipboardText() override {
        if (clipboardFailure)
            return {std::nullopt, *clipboardFailure, clipboardLimit, std::nullopt};
        return {clipboard.value_or(u""), ClipboardFailure::kUnreadable, 0, std::nullopt};
    }
    std::optional<std::u16string> AskSaveAsPath(const std::u16string& folder,
                                                const std::u16string& suggestedName) override {
        saveAsFolders.push_back(folder);
        saveAsSuggestions.push_back(suggestedName);
        return saveAsAnswer;
    }
    std::optional<std::size_t> ChooseMailPart(const std::vector<MailPartEntry>& parts,
                                              std::size_t selected) override {
        choosers.push_back({parts, selected});
        if (chooserEscape) return std::nullopt;
        return chooserPick.value_or(selected);
    }
    double ScreenWidth() const override { return screenWidth; }
    double ScreenHeight() const override { return screenHeight; }
    double Width() const override { return width; }
    double Height() const override { return height; }
    double Left() const override { return left; }
    double Top() const override { return top; }
    WindowState State() const override { return state; }
    void Move(double l, double t) override {
        left = l;
        top = t;
        moves.emplace_back(l, t);
    }
    void Show() override { shown = true; }
    void CloseAndQuit() override { closed = true; }
    std::uintptr_t Handle() const override { return handle; }
    // The largest work a command said it had ahead of it.
    std::size_t workAhead = 0;
    void WorkAhead(std::size_t work) override { workAhead = std::max(workAhead, work); }
};

// Keeps written files in memory, in a folder of its own; a path listed in failures fails with
// that reason.
class FakeFileOutput : public FileOutput {
  public:
    std::u16string folder = u"/scratch/ostrane-test";
    std::map<std::u16string, std::string> files;
    std::map<std::u16string, std::u16string> failures;

    std::u16string PathFor(const std::u16string& fileName) override {
        return folder + u"/" + fileName;
    }
    std::u16string HomeFolder() override { return folder; }
    std::u16string FolderOf(const std::u16string& path) override {
        return path.substr(0, path.rfind(u'/'));
    }

    std::optional<std::u16string> WriteAll(const std::u16string& path,
                                           const std::string& bytes) override {
        if (auto f = failures.find(path); f != failures.end()) return f->second;
        files[path] = bytes;
        return std::nullopt;
    }
};

// Files to read, held in memory; a path listed in failures fails with that failure, one in
// neither is missing. Paths show in messages as they are; the dialog answers openAnswer.
class FakeFileInput : public FileInput {
  public:
    std::map<std::u16string, std::string> files;
    std::map<std::u16string, FileFailure> failures;
    std::optional<std::u16string> openAnswer;  // nothing: the user cancels
    struct Question {
        std::u16string title;
        std::u16string folder;
    };
    std::vector<Question> questions;  // every open dialog, in order
    std::vector<std::size_t> limits;  // the most bytes each read took, in order

    std::optional<std::u16string> AskOpenPath(const std::u16string& title,
                                              const std::u16string& folder) override {
        questions.push_back({title, folder});
        return openAnswer;
    }
    std::variant<std::string, FileFailure> ReadAll(const std::u16string& path,
                                                   std::size_t mostBytes) override {
        limits.push_back(mostBytes);
        if (auto f = failures.find(path); f != failures.end()) return f->second;
        const auto file = files.find(path);
        if (file == files.end()) return FileFailure{FileFailure::Kind::kSystem, u"No such file"};
        if (file->second.size() > mostBytes) return FileFailure{FileFailure::Kind::kTooLarge, u""};
        return file->second;
    }
    std::u16string Shown(const std::u16string& path) const override { return path; }
};
