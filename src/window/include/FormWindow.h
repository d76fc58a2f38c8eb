// SPDX-License-Identifier: MIT
// What the command logic needs of the main window, so that it can run without a real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class WindowState { Normal, Minimised, Maximised };

// Why Paste could not have the clipboard's text.
enum class ClipboardFailure {
    kUnreadable,  // its owner did not answer, broke off, or sent no valid text
    kTooSlow,     // its owner sent steadily but had not sent it all when the time was up
    kTooLarge,    // more than PasteLimit allows, or more than the memory at hand
    kCancelled,   // the user pressed Escape during a long transfer
};

struct ClipboardContent {
    // The clipboard's text with CR LF line breaks; empty when it holds no text; nothing when it
    // holds text that could not be had, for the reason in failure.
    std::optional<std::u16string> text;
    ClipboardFailure failure = ClipboardFailure::kUnreadable;
    // With kTooLarge: the most bytes the paste could take (PasteLimit::MostBytes), or 0 when it
    // was the memory at hand that fell short.
    std::size_t limit = 0;
    // Instead of text: the same text in one byte a character (each character's Windows-1252
    // byte, CR LF breaks), when the front end could read it so; text is then nothing and this
    // is what was pasted.
    std::optional<std::string> narrow;
};

// A part of a pasted message that Decode can decode, as the part chooser lists it.
struct MailPartEntry {
    std::u16string name;  // its file name, "(text)" for a text part without one
    std::u16string type;  // its media type ("application/pdf")
    std::u16string size;  // its size once decoded, for the user ("1.4 MB")
};

// The window operations the command handlers use. Texts are UTF-16; every line break the
// handlers see or hand over is CR LF, whatever the platform shows.
class FormWindow {
  public:
    virtual ~FormWindow() = default;

    // The text box: exactly the characters in it, each line break as CR LF. Setting replaces the
    // whole content; CR LF, a lone CR and a lone LF each show as one line break. Either throws
    // std::bad_alloc when memory runs out; setting then leaves the box as it was.
    virtual std::u16string Text() const = 0;
    virtual void SetText(const std::u16string& text) = 0;
    // The same for a text the caller no longer needs: a box that can keeps its storage rather
    // than a copy (a large result is not held twice).
    virtual void TakeText(std::u16string&& text) { SetText(text); }
    // The same for lines of lineLength Base64 characters, each followed by CR LF (the last, of 1 to
    // lineLength characters, too), as Encode makes them: a box that can lays them out from
    // their shape without reading them.
    virtual void TakeLines(std::u16string&& lines, std::size_t lineLength) {
        (void)lineLength;
        TakeText(std::move(lines));
    }

    // The same in one byte a character, the form most text fits in: each character as its
    // Windows-1252 byte (Windows1252.h). A box that holds its text so reads and takes it without
    // widening it to UTF-16; any other box converts (FormWindow.cpp).
    //
    // The box's text so, each line break as CR LF; nothing when the box does not hold it so
    // (Text() has it then).
    virtual std::optional<std::string> NarrowText() const { return std::nullopt; }
    // As TakeText, for a text of such bytes (line breaks of any kind).
    virtual void TakeNarrowText(std::string&& text);
    // As TakeLines, for lines of lineLength Base64 characters each followed by LF (the last, of
    // 1 to lineLength characters, too): the break the box holds inside, so that Encode writes
    // the lines it shows once.
    virtual void TakeNarrowLines(std::string&& lines, std::size_t lineLength);

    // The Wrap box: 0 clear, 1 ticked, 2 greyed (counts as clear).
    virtual int WrapValue() const = 0;
    virtual void SetWrapValue(int value) = 0;

    // The UTF-8 box: ticked or clear. Setting it runs no command.
    virtual bool Utf8Value() const = 0;
    virtual void SetUtf8Value(bool ticked) = 0;

    virtual void SetSaveEnabled(bool enabled) = 0;
    virtual void SetCaption(const std::u16string& caption) = 0;

    // A modal information box with one OK button; returns once the user closes it.
    virtual void ShowMessage(const std::u16string& text, const std::u16string& title) = 0;

    // The clipboard, plain text only. ClipboardText takes no more than PasteLimit allows.
    // SetClipboardText replaces what the clipboard holds, once the text is ready in the form the
    // clipboard takes; it throws std::bad_alloc, and leaves the clipboard as it was, when memory
    // runs out before.
    virtual void ClearClipboard() = 0;
    virtual void SetClipboardText(const std::u16string& text) = 0;
    virtual ClipboardContent ClipboardText() = 0;

    // Save As: asks the user for a file to save to, in a standard dialog that opens in folder
    // with suggestedName filled in. Nothing when the user cancels.
    virtual std::optional<std::u16string> AskSaveAsPath(const std::u16string& folder,
                                                        const std::u16string& suggestedName) = 0;

    // The part chooser: a small modal dialog that lists parts, the one at selected chosen at
    // first. Up and Down move, Enter takes the part chosen, Escape none. The index of the part
    // taken, or nothing.
    virtual std::optional<std::size_t> ChooseMailPart(const std::vector<MailPartEntry>& parts,
                                                      std::size_t selected) = 0;

    // The running command has work code units ahead of it (CommandWork.h), learnt only as it
    // runs: when that is large, the window shows it is busy until the command ends.
    virtual void WorkAhead(std::size_t work) = 0;

    // Geometry in twips (1/1440 inch). Move keeps the size.
    virtual double ScreenWidth() const = 0;
    virtual double ScreenHeight() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual double Left() const = 0;
    virtual double Top() const = 0;
    virtual WindowState State() const = 0;
    virtual void Move(double left, double top) = 0;

    virtual void Show() = 0;
    // Closes the window and ends the program.
    virtual void CloseAndQuit() = 0;

    // Native handle, used only as the owner of windows the shell opens.
    virtual std::uintptr_t Handle() const = 0;
};
