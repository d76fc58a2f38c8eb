// SPDX-License-Identifier: MIT
// The text behind the large text box: the characters with a line index, rows wrapped at a
// fixed number of columns by arithmetic, and the undo history. Standard C++ only; the widget in
// LargeTextBox draws it and turns events into calls on it.
//
// Inside, every line break is one LF; positions count UTF-16 code units from 0, and a position
// names the gap before the character with that index (Size() is the end).
//
// The characters are held in one of two forms. Most text has only characters with a
// Windows-1252 byte, and is held so, one byte a character (half the memory and half the
// memory traffic of UTF-16); the text is widened to UTF-16 once, the first time a character
// without such a byte is put in. No such byte stands for a wide character or a surrogate, so
// in the narrow form only tabs are special for the layout and every position is a character's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Windows1252.h"

class LargeText {
  public:
    LargeText();

    // Replaces everything (line breaks of any kind) and forgets the undo history. This and
    // ReplaceAll throw std::bad_alloc when memory runs out, and then leave the text, its index and
    // the history as they were.
    void Assign(std::u16string_view text);
    // The same for a text the caller gives up: its storage becomes the box's, without a copy.
    void AssignOwned(std::u16string&& text);
    // The same for a text of Windows-1252 bytes, one a character (line breaks of any kind).
    void AssignNarrow(std::string&& text);
    // The whole text with every line break as CR LF.
    std::u16string WithCrLf() const;
    // The same as Windows-1252 bytes while the text is held so; nothing otherwise.
    std::optional<std::string> NarrowWithCrLf() const;

    // Whether the text is held one byte a character.
    bool IsNarrow() const { return text_.narrow; }
    std::size_t Size() const { return text_.Size(); }
    char16_t At(std::size_t position) const {
        return text_.narrow ? CharOf(text_.bytes[position]) : text_.chars[position];
    }
    // Characters from..to as UTF-16, into a string or to out (room for to - from).
    std::u16string Slice(std::size_t from, std::size_t to) const;
    void CopySlice(std::size_t from, std::size_t to, char16_t* out) const;
    // Calls f with the characters as they are held, a std::string_view of Windows-1252 bytes or
    // a std::u16string_view, for loops that run over many of them; CharOf reads either.
    template <class F>
    decltype(auto) WithChars(F&& f) const {
        return text_.narrow ? f(std::string_view(text_.bytes))
                            : f(std::u16string_view(text_.chars));
    }
    static char16_t CharOf(char byte) {
        return Windows1252::ToChar(static_cast<unsigned char>(byte));
    }
    static char16_t CharOf(char16_t c) { return c; }
    // Whether every character has a Windows-1252 byte.
    static bool Fits(std::u16string_view text);

    std::size_t LineCount() const { return lineStarts_.size(); }
    std::size_t LineStart(std::size_t line) const { return lineStarts_[line]; }
    // Where the line's break is, or Size() for the last line.
    std::size_t LineEnd(std::size_t line) const;
    std::size_t LineOf(std::size_t position) const;

    // Wrapping. Every character takes one cell, except a tab (to the next multiple of 8 cells)
    // and an East Asian wide character (two cells); a surrogate pair is two cells. A line with
    // neither tabs nor wide characters, as almost every line is, is wrapped by arithmetic: it
    // takes max(1, ceil(n / columns)) rows. The others are walked once when the rows are counted.
    void SetColumns(std::size_t columns);
    std::size_t Columns() const { return columns_; }
    std::size_t RowCount() const;

    struct Row {
        std::size_t line;
        std::size_t start;  // first position of the row
        std::size_t end;    // position after its last character (before a break or a wrap)
        bool lastOfLine;
    };
    Row RowAt(std::size_t row) const;
    // The row a position is shown on. A position at a wrap (the start of a row that is not the
    // first of its line) shows at the end of the row before when atRowEnd is set.
    std::size_t RowOf(std::size_t position, bool atRowEnd) const;
    // Whether a position sits at a wrap, where it can be shown at either of two rows.
    bool IsAtWrap(std::size_t position) const;
    // The cell at which a position of a row is drawn, and the position nearest a cell (which
    // may be fractional: the nearest gap between characters).
    std::size_t CellOf(const Row& row, std::size_t position) const;
    std::size_t PositionAtCell(const Row& row, double cell) const;
    // The cells a character takes at a cell of its row.
    std::size_t CellWidth(char16_t c, std::size_t cell) const;
    static bool IsWide(char16_t c);

    // Words for double clicks: runs of letters, digits and "_" (any character from U+00C0 up that
    // is not punctuation or a symbol counts as a letter); anything else separates them.
    static bool IsWordChar(char16_t c);
    // Ctrl+arrows and Ctrl+Backspace/Delete move as Qt's own boxes do: a run of punctuation is a
    // word of its own, spaces after a word belong to it, and a line break is one step.
    static bool IsSpace(char16_t c);
    static bool IsWordSeparator(char16_t c);
    std::size_t PreviousWordStart(std::size_t position) const;
    std::size_t NextWordStart(std::size_t position) const;
    // The word at position (or the single other character there), as from and to.
    std::pair<std::size_t, std::size_t> WordAt(std::size_t position) const;

    // One step left or right, never into the middle of a surrogate pair.
    std::size_t PreviousPosition(std::size_t position) const;
    std::size_t NextPosition(std::size_t position) const;

    // Replaces the characters from..to with replacement (LF breaks) and puts the edit on the
    // undo history, with the carets to restore on undo and redo. Typing and deleting join the
    // edit before when they go on where it stopped, unless BreakUndoGroup came in between.
    struct Caret {
        std::size_t anchor = 0;
        std::size_t position = 0;
    };
    enum class EditKind { Other, Typing, DeleteBackward, DeleteForward, Whole };
    void Replace(std::size_t from, std::size_t to, std::u16string_view replacement,
                 Caret caretBefore, Caret caretAfter, EditKind kind = EditKind::Other);
    void BreakUndoGroup() { mayJoin_ = false; }

    // Replaces the whole text (line breaks of any kind) as one undo step that keeps the old text
    // whole rather than a copy of it. With join, a whole replacement that is still the last step
    // is replaced again instead, keeping the text from before it. At most one such step is kept,
    // and only for an old text of at most kWholeStepBudget code units; dropping it drops the
    // history before it too.
    static constexpr std::size_t kWholeStepBudget = std::size_t{16} << 20;  // 32 MiB of UTF-16
    void ReplaceAll(std::u16string_view text, Caret caretBefore, bool join);
    // The same for a text the caller gives up. A lineLength other than 0 says the text is lines of
    // that many characters, each followed by CR LF (the last, of 1 to lineLength, too), with no
    // tab or wide character, as Encode makes them: the index is then made from that shape, and
    // the text is read only to check it (any other text is indexed as usual).
    void ReplaceAllOwned(std::u16string&& text, Caret caretBefore, bool join,
                         std::size_t lineLength = 0);
    // The same for Windows-1252 bytes, one a character. Here a lineLength other than 0 says the
    // lines are each followed by one LF, the break held inside, so that they are taken as they
    // are once their shape is checked.
    void ReplaceAllNarrow(std::string&& text, Caret caretBefore, bool join,
                          std::size_t lineLength = 0);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < history_.size(); }
    // Each returns the caret to restore.
    Caret Undo();
    Caret Redo();

  private:
    // The characters in either form: bytes when narrow, chars otherwise (the other empty).
    struct Store {
        std::string bytes;
        std::u16string chars;
        bool narrow = true;

        std::size_t Size() const { return narrow ? bytes.size() : chars.size(); }
        void Swap(Store& other) noexcept {
            bytes.swap(other.bytes);
            chars.swap(other.chars);
            std::swap(narrow, other.narrow);
        }
        bool operator==(const Store& other) const;
    };
    // A UTF-16 text (any breaks) in the form it fits, and Windows-1252 bytes; breaks made LF.
    static Store StoreOf(std::u16string_view text);
    // lf: the breaks are LF already.
    static Store StoreOf(std::u16string&& text, bool lf = false);
    static Store StoreOf(std::string&& bytes);

    struct Edit {
        std::size_t at;
        // Backwards for a run of backspaces, so that it only grows.
        std::u16string removed;
        std::u16string inserted;
        Caret before, after;
        EditKind kind;
        bool removedBackwards = false;
        // For a Whole edit, the text it does not show (the old one while done, the new one while
        // undone), in the form it was held in.
        Store whole;

        std::u16string Removed() const;
    };

    // The characters at..at + removed are replaced by inserted; keeps the line index right.
    void Splice(std::size_t at, std::size_t removed, std::u16string_view inserted);
    // Holds a narrow text as UTF-16 from now on; all or nothing.
    void Widen();
    void RebuildRows() const;
    template <class C>
    void RebuildRowsOf(const C* chars) const;
    // A text's line index: where each line starts, and its tabs and wide characters.
    struct Lines {
        std::vector<std::size_t> starts;
        std::vector<std::uint32_t> specials;
    };
    static Lines IndexOf(std::u16string_view text);
    static Lines IndexOf(std::string_view bytes);
    static Lines IndexOf(const Store& text);
    // For text of the shape ReplaceAllOwned's lineLength describes: its CR LF turned to LF where
    // they lie, and its index, or false (the text untouched) when it has another shape.
    static bool IndexLines(std::u16string& text, std::size_t lineLength, Lines& lines);
    // The same for ReplaceAllNarrow's shape, whose breaks are LF already: only read.
    static bool IndexLines(const std::string& bytes, std::size_t lineLength, Lines& lines);
    // A whole replacement by lf (LF breaks), its index made already or (null) made here.
    void ReplaceWhole(Store& lf, Lines* indexed, Caret caretBefore, bool join);
    // Exchanges the text and its index with these.
    void Swap(Store& text, Lines& lines) noexcept;
    // Puts text, indexed, in place of the text, which it then holds; all or nothing.
    void TakeWhole(Store& text);
    void TakeWhole(Store& text, Lines& lines);
    // Makes lf (LF breaks only) the text, with no history.
    void Adopt(Store& lf);
    void Adopt(Store& lf, Lines& lines);
    // How many tabs and wide characters a text holds.
    static std::uint32_t CountSpecials(std::u16string_view text);
    static std::uint32_t CountSpecials(std::string_view bytes);
    void CountSpecialLines(std::size_t firstLine, std::size_t lastLine);

    Store text_;
    std::vector<std::size_t> lineStarts_;  // first position of every line; [0] is 0
    // Tabs and wide characters in every line; most lines have none and are laid out by arithmetic.
    std::vector<std::uint32_t> lineSpecials_;

    std::size_t columns_ = 80;
    // First row of every line, and the total as the last entry; rebuilt when stale.
    mutable std::vector<std::size_t> rowStarts_;
    // Where the rows of lines with tabs or wide characters start, but for their first rows.
    mutable std::vector<std::size_t> wrapStarts_;
    mutable bool rowsStale_ = true;

    std::vector<Edit> history_;
    std::size_t done_ = 0;  // edits in history_ that are applied
    bool mayJoin_ = false;
    bool lastWasWhole_ = false;  // the last change was ReplaceAll, whether its step was kept
};
