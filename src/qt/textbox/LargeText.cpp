// SPDX-License-Identifier: MIT
#include "LargeText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "LargeTextIndex.h"
#include "Utf16.h"

// An empty text still has one line, starting at 0 with no tabs or wide characters counted, so
// LineOf, LineEnd and the row index always have a first line to work with.
LargeText::LargeText() : lineStarts_{0}, lineSpecials_{0} {}

// Each Assign builds the new store before adopting it, so a failure while building leaves the
// current text and its undo history untouched.
void LargeText::Assign(std::u16string_view text) {
    Store lf = StoreOf(text);
    Adopt(lf);
}

void LargeText::AssignOwned(std::u16string&& text) {
    Store lf = StoreOf(std::move(text));
    Adopt(lf);
}

void LargeText::AssignNarrow(std::string&& text) {
    Store lf = StoreOf(std::move(text));
    Adopt(lf);
}

// Indexes the store's lines, then takes it in place of the current text and drops every undo step.
void LargeText::Adopt(Store& lf) {
    Lines lines = IndexOf(lf);
    Adopt(lf, lines);
}

void LargeText::Adopt(Store& lf, Lines& lines) {
    // The old text goes only once the new one is complete.
    TakeWhole(lf, lines);
    // The history is cleared only after TakeWhole has succeeded, so running out of memory keeps
    // both the old text and its steps.
    history_.clear();
    done_ = 0;
    mayJoin_ = false;
    lastWasWhole_ = false;
}

// Exchanges text and line index with the caller's objects, which then hold the old ones. This is
// what lets TakeWhole take a text back and lets a whole undo step trade places with the current
// text. Rows are rebuilt lazily on next use.
void LargeText::Swap(Store& text, Lines& lines) noexcept {
    text_.Swap(text);
    lineStarts_.swap(lines.starts);
    lineSpecials_.swap(lines.specials);
    rowsStale_ = true;
}

void LargeText::TakeWhole(Store& text) {
    Lines lines = IndexOf(text);
    TakeWhole(text, lines);
}

void LargeText::TakeWhole(Store& text, Lines& lines) {
    // Everything the new text needs is made before it takes the old one's place, and taken back
    // should its rows not fit in memory: running out leaves the old text as it was.
    Swap(text, lines);
    // RowCount rebuilds the stale rows here, which is where rowStarts_ and wrapStarts_ may fail to
    // grow.
    try {
        RowCount();
    } catch (const std::bad_alloc&) {
        Swap(text, lines);
        throw;
    }
}

// A tab runs to the next multiple of 8 but not past the row's end. With 20 columns, a tab at cell
// 5 is 3 wide and at cell 18 is 2 wide. From a cell at or past the end, it measures a full 8.
std::size_t LargeText::CellWidth(char16_t c, std::size_t cell) const {
    if (c == u'\t') return cell >= columns_ ? 8 : std::min(8 - cell % 8, columns_ - cell);
    return IsWide(c) ? 2 : 1;
}

std::size_t LargeText::CellOf(const Row& row, std::size_t position) const {
    // Without tabs or wide characters every character takes one cell, so the offset in the row is
    // the cell.
    if (!lineSpecials_[row.line]) return position - row.start;
    std::size_t cell = 0;
    for (std::size_t k = row.start; k < position; ++k) cell += CellWidth(At(k), cell);
    return cell;
}

// Turns a fractional cell, as from a pointer position, into the nearest character boundary. On
// special lines a character is chosen while the cell lies in its left half: a wide character at
// cell 4 gives its own position for 4.9 and the next one from 5.0.
std::size_t LargeText::PositionAtCell(const Row& row, double cell) const {
    if (!lineSpecials_[row.line]) {
        const auto length = static_cast<double>(row.end - row.start);
        return row.start + static_cast<std::size_t>(std::clamp(std::round(cell), 0.0, length));
    }
    std::size_t at = 0;
    for (std::size_t k = row.start; k < row.end; ++k) {
        const std::size_t width = CellWidth(At(k), at);
        if (cell < static_cast<double>(at) + static_cast<double>(width) / 2) return k;
        at += width;
    }
    return row.end;
}

// The line index is built inside ReplaceWhole, because no index is passed.
void LargeText::ReplaceAll(std::u16string_view text, Caret caretBefore, bool join) {
    Store lf = StoreOf(text);
    ReplaceWhole(lf, nullptr, caretBefore, join);
}

void LargeText::ReplaceAllOwned(std::u16string&& text, Caret caretBefore, bool join,
                                std::size_t lineLength) {
    Lines lines;
    // Base64 lines have their breaks made LF here, and every character has its byte.
    const bool indexed = lineLength != 0 && IndexLines(text, lineLength, lines);
    Store lf = StoreOf(std::move(text), indexed);
    ReplaceWhole(lf, indexed ? &lines : nullptr, caretBefore, join);
}

void LargeText::ReplaceAllNarrow(std::string&& text, Caret caretBefore, bool join,
                                 std::size_t lineLength) {
    Lines lines;
    const bool indexed = lineLength != 0 && IndexLines(text, lineLength, lines);
    Store lf = StoreOf(std::move(text));
    ReplaceWhole(lf, indexed ? &lines : nullptr, caretBefore, join);
}

// With join, a chain of whole replacements makes one undo step back to the text before the first
// of them. lastWasWhole_ says the previous change was such a replacement; any edit, undo or redo
// clears it.
void LargeText::ReplaceWhole(Store& lf, Lines* indexed, Caret caretBefore, bool join) {
    const bool joining = join && lastWasWhole_;
    // The chain can be extended only while its step is the latest one and nothing has been undone
    // past it.
    const bool stepOnTop =
        joining && done_ > 0 && done_ == history_.size() && history_.back().kind == EditKind::Whole;
    if (lf == text_) {
        // Nothing changes (the window clears the empty box at start-up): no step to undo.
        if (!joining) lastWasWhole_ = false;
        mayJoin_ = false;
        return;
    }
    Lines made;
    if (!indexed) made = IndexOf(lf);
    Lines& lines = indexed ? *indexed : made;
    if (joining && !stepOnTop) {
        // The text from before the first replacement was too large to keep.
        Adopt(lf, lines);
        lastWasWhole_ = true;
        return;
    }
    // Room for the step first: nothing may fail once the new text is in.
    history_.reserve(done_ + 1);
    TakeWhole(lf, lines);  // lf now holds the old text
    mayJoin_ = false;
    lastWasWhole_ = true;
    if (stepOnTop) return;  // the step keeps the text from before the first replacement
    // Steps that could have been redone are dropped.
    history_.resize(done_);
    // At most one whole step: it and everything before it go, so that no two old texts are held.
    for (std::size_t k = history_.size(); k-- > 0;) {
        if (history_[k].kind == EditKind::Whole) {
            history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            break;
        }
    }
    // An old text over kWholeStepBudget is not kept, and with it goes every earlier step, so
    // nothing can be undone back across this replacement.
    if (lf.Size() > kWholeStepBudget) {
        history_.clear();
    } else {
        // The old text is swapped into the step rather than copied; the step keeps the caret to go
        // back to.
        history_.push_back({0, {}, {}, caretBefore, {}, EditKind::Whole, false, {}});
        history_.back().whole.Swap(lf);
    }
    done_ = history_.size();
}

// A line ends at its '\n', one before the next line's start, or at the text's end for the last
// line. For "ab\ncd", starts {0,3} give ends 2 and 5.
std::size_t LargeText::LineEnd(std::size_t line) const {
    return line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 1 : text_.Size();
}

std::size_t LargeText::LineOf(std::size_t position) const {
    return static_cast<std::size_t>(
        std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position) - lineStarts_.begin() -
        1);
}

void LargeText::SetColumns(std::size_t columns) {
    // At least one column keeps every division by columns_ defined.
    columns = std::max<std::size_t>(columns, 1);
    if (columns == columns_) return;
    columns_ = columns;
    rowsStale_ = true;
}

void LargeText::RebuildRows() const {
    if (text_.narrow) {
        RebuildRowsOf(text_.bytes.data());
    } else {
        RebuildRowsOf(text_.chars.data());
    }
}

// rowStarts_[line] is the first row of each line, and its extra last entry is the total.
// wrapStarts_ holds, in ascending order and for special lines only, the positions where a wrapped
// row begins.
template <class C>
void LargeText::RebuildRowsOf(const C* chars) const {
    rowStarts_.resize(lineStarts_.size() + 1);
    wrapStarts_.clear();
    std::size_t row = 0;
    for (std::size_t line = 0; line < lineStarts_.size(); ++line) {
        rowStarts_[line] = row;
        const std::size_t start = lineStarts_[line], end = LineEnd(line);
        if (!lineSpecials_[line]) {
            // An empty line still takes a row; a plain line of 25 characters at 10 columns takes
            // 3.
            row += start == end ? 1 : (end - start + columns_ - 1) / columns_;
            continue;
        }
        // A character that does not fit in what is left of the row starts the next one. Between
        // the tabs and wide characters every character takes one cell, so runs of them are
        // placed a row at a time.
        row += 1;
        std::size_t cell = 0;
        for (std::size_t k = start; k < end;) {
            const std::size_t special = LargeTextIndex::NextSpecial(chars, k, end);
            while (k < special) {
                // A row wraps only when another character follows, so a line that exactly fills
                // its rows gets no empty row after it.
                if (cell >= columns_) {
                    wrapStarts_.push_back(k);
                    ++row;
                    cell = 0;
                }
                const std::size_t fit = std::min(special - k, columns_ - cell);
                cell += fit;
                k += fit;
            }
            if (k == end) break;
            // Width is measured again at cell 0, because a tab's width depends on where it starts.
            // With cell 0 excluded, a character wider than the whole row stays on its own row
            // rather than wrapping forever.
            std::size_t width = CellWidth(CharOf(chars[k]), cell);
            if (cell > 0 && cell + width > columns_) {
                wrapStarts_.push_back(k);
                ++row;
                cell = 0;
                width = CellWidth(CharOf(chars[k]), 0);
            }
            cell += width;
            ++k;
        }
    }
    rowStarts_.back() = row;
    rowsStale_ = false;
}

// Rows are rebuilt on demand; this may throw std::bad_alloc, which TakeWhole relies on.
std::size_t LargeText::RowCount() const {
    if (rowsStale_) RebuildRows();
    return rowStarts_.back();
}

LargeText::Row LargeText::RowAt(std::size_t row) const {
    if (rowsStale_) RebuildRows();
    // Rows past the end are clamped to the last row.
    row = std::min(row, rowStarts_.back() - 1);
    const std::size_t line = static_cast<std::size_t>(
        std::upper_bound(rowStarts_.begin(), rowStarts_.end() - 1, row) - rowStarts_.begin() - 1);
    const std::size_t k = row - rowStarts_[line];
    const std::size_t lineEnd = LineEnd(line);
    const bool last = row + 1 == rowStarts_[line + 1];
    if (lineSpecials_[line]) {
        // A line's own wrap starts are the first ones above its start, because earlier lines'
        // wraps all lie below it. Row k of the line begins at the (k-1)th of them.
        const auto wraps = static_cast<std::size_t>(
            std::upper_bound(wrapStarts_.begin(), wrapStarts_.end(), lineStarts_[line]) -
            wrapStarts_.begin());
        const std::size_t start = k == 0 ? lineStarts_[line] : wrapStarts_[wraps + k - 1];
        return {line, start, last ? lineEnd : wrapStarts_[wraps + k], last};
    }
    // Plain rows are fixed slices of columns_ characters.
    const std::size_t start = lineStarts_[line] + k * columns_;
    const std::size_t end = std::min(start + columns_, lineEnd);
    return {line, start, end, last};
}

// A position at a wrap is both the end of one row and the start of the next. atRowEnd picks the
// earlier row, and so does the end of a line that exactly fills its rows. At 10 columns, offset 10
// is row 1 or, with atRowEnd, row 0; offset 20 of a 20-character line is row 1.
std::size_t LargeText::RowOf(std::size_t position, bool atRowEnd) const {
    if (rowsStale_) RebuildRows();
    const std::size_t line = LineOf(position);
    const std::size_t offset = position - lineStarts_[line];
    const std::size_t length = LineEnd(line) - lineStarts_[line];
    if (lineSpecials_[line]) {
        const auto first =
            std::upper_bound(wrapStarts_.begin(), wrapStarts_.end(), lineStarts_[line]);
        const auto after = std::upper_bound(first, wrapStarts_.end(), position);
        auto row = static_cast<std::size_t>(after - first);
        if (row > 0 && *(after - 1) == position && (offset == length || atRowEnd)) --row;
        return rowStarts_[line] + row;
    }
    std::size_t row = offset / columns_;
    if (row > 0 && offset % columns_ == 0 && (offset == length || atRowEnd)) --row;
    return rowStarts_[line] + row;
}

bool LargeText::IsAtWrap(std::size_t position) const {
    const std::size_t line = LineOf(position);
    const std::size_t offset = position - lineStarts_[line];
    // Only special lines need the wrap list; plain lines are decided from columns_ alone, without
    // rebuilding rows.
    if (lineSpecials_[line]) {
        if (rowsStale_) RebuildRows();
        return std::binary_search(wrapStarts_.begin(), wrapStarts_.end(), position);
    }
    return offset > 0 && offset % columns_ == 0 && offset < LineEnd(line) - lineStarts_[line];
}

// Above ASCII everything outside the listed ranges counts, surrogate halves included, so letters
// of any script join words.
bool LargeText::IsWordChar(char16_t c) {
    if (c < 0x80) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
               c == u'_';
    }
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;  // Latin-1 signs, no-break space
    if (c >= 0x2000 && c <= 0x2BFF) return false;          // punctuation, symbols, arrows
    if (c >= 0x3000 && c <= 0x303F) return false;          // CJK punctuation
    if (c >= 0xFE30 && c <= 0xFE6F) return false;          // compatibility punctuation
    if (c >= 0xFF00 && c <= 0xFF0F) return false;          // full-width punctuation
    return true;
}

bool LargeText::IsSpace(char16_t c) {
    // Unicode white space, except the line break, which is a step of its own.
    return c == u'\t' || c == 0x0B || c == 0x0C || c == u'\r' || c == u' ' || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Underscore is not a separator, so it stays part of a word.
bool LargeText::IsWordSeparator(char16_t c) {
    return c < 0x80 && std::u16string_view(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").find(c) !=
                           std::u16string_view::npos;
}

// A line break is a step of its own. Otherwise spaces are skipped back, then one run of separators
// or of other characters. In "foo, bar", positions 8, 5 and 3 step to 5, 3 and 0.
std::size_t LargeText::PreviousWordStart(std::size_t position) const {
    if (position == 0) return 0;
    if (At(position - 1) == u'\n') return position - 1;
    while (position > 0 && IsSpace(At(position - 1))) --position;
    if (position > 0 && IsWordSeparator(At(position - 1))) {
        while (position > 0 && IsWordSeparator(At(position - 1))) --position;
    } else {
        while (position > 0 && At(position - 1) != u'\n' && !IsSpace(At(position - 1)) &&
               !IsWordSeparator(At(position - 1))) {
            --position;
        }
    }
    return position;
}

// One run of separators or of other characters, then the spaces after it. In "foo, bar", 0 steps
// to 3 and 3 to 5.
std::size_t LargeText::NextWordStart(std::size_t position) const {
    const std::size_t n = text_.Size();
    if (position >= n) return n;
    if (At(position) == u'\n') return position + 1;
    if (IsWordSeparator(At(position))) {
        while (position < n && IsWordSeparator(At(position))) ++position;
    } else {
        while (position < n && At(position) != u'\n' && !IsSpace(At(position)) &&
               !IsWordSeparator(At(position))) {
            ++position;
        }
    }
    while (position < n && IsSpace(At(position))) ++position;
    return position;
}

// Off a word character, the word just before is taken if there is one. Otherwise the single
// character there is taken, a surrogate pair as one. In "ab cd", position 2 gives {0,2} and 5
// gives {3,5}.
std::pair<std::size_t, std::size_t> LargeText::WordAt(std::size_t position) const {
    const std::size_t n = text_.Size();
    if (position >= n || !IsWordChar(At(position))) {
        if (position > 0 && IsWordChar(At(position - 1))) {
            position -= 1;  // just after a word: that word
        } else {
            return {position, std::min(NextPosition(position), n)};
        }
    }
    std::size_t from = position, to = position;
    while (from > 0 && IsWordChar(At(from - 1))) --from;
    while (to < n && IsWordChar(At(to))) ++to;
    return {from, to};
}

// A low surrogate after a high one is stepped over with it; a lone surrogate is one step.
std::size_t LargeText::PreviousPosition(std::size_t position) const {
    if (position == 0) return 0;
    --position;
    if (position > 0 && Utf16::IsLowSurrogate(At(position)) &&
        Utf16::IsHighSurrogate(At(position - 1))) {
        --position;
    }
    return position;
}

std::size_t LargeText::NextPosition(std::size_t position) const {
    if (position >= text_.Size()) return text_.Size();
    ++position;
    if (position < text_.Size() && Utf16::IsLowSurrogate(At(position)) &&
        Utf16::IsHighSurrogate(At(position - 1))) {
        ++position;
    }
    return position;
}

// Backward deletions are kept last-to-first so each can be appended; this gives them back in text
// order.
std::u16string LargeText::Edit::Removed() const {
    if (!removedBackwards) return removed;
    return std::u16string(removed.rbegin(), removed.rend());
}

namespace {

// Room for n elements, growing by doubling so that repeated edits stay linear; may throw, and
// then changes nothing.
template <class Container>
void Reserve(Container& c, std::size_t n) {
    // With capacity 10, n 11 reserves 20 and n 30 reserves 30.
    if (c.capacity() < n) c.reserve(std::max(n, 2 * c.capacity()));
}

}  // namespace

void LargeText::Replace(std::size_t from, std::size_t to, std::u16string_view replacement,
                        Caret caretBefore, Caret caretAfter, EditKind kind) {
    // An edit that changes nothing records no step.
    if (from == to && replacement.empty()) return;
    // Everything the edit needs is made before anything changes, so that running out of memory
    // leaves the text, its index and the history as they were.
    std::u16string removed = Slice(from, to);
    enum class Join { None, Typing, DeleteForward, DeleteBackward } join = Join::None;
    // mayJoin_ stays set after a joined edit, so a run of typing or deleting keeps growing one
    // step until an edit of another kind, an undo, a redo or a whole replacement.
    if (mayJoin_ && done_ > 0 && kind != EditKind::Other && history_[done_ - 1].kind == kind) {
        const Edit& last = history_[done_ - 1];
        // Typing joins only right after the last insert: a step at 10 with "ab" inserted takes the
        // next character at 12.
        if (kind == EditKind::Typing && from == to && last.at + last.inserted.size() == from) {
            join = Join::Typing;
        } else if (kind == EditKind::DeleteForward && replacement.empty() &&
                   last.inserted.empty() && from == last.at) {
            join = Join::DeleteForward;
        } else if (kind == EditKind::DeleteBackward && replacement.empty() &&
                   last.inserted.empty() && to == last.at) {
            join = Join::DeleteBackward;
        }
    }
    std::u16string inserted;
    if (join == Join::None) {
        inserted = replacement;
        // All growth is reserved before Splice, so the append or push after it cannot fail once
        // the text has changed.
        Reserve(history_, done_ + 1);
    } else {
        Edit& last = history_[done_ - 1];
        Reserve(last.inserted, last.inserted.size() + replacement.size());
        Reserve(last.removed, last.removed.size() + removed.size());
    }
    Splice(from, to - from, replacement);
    lastWasWhole_ = false;
    // Shrinking does not allocate; afterwards back() is the step at done_ - 1 that the join was
    // checked against.
    history_.resize(done_);  // an edit after undoing drops what could have been redone

    switch (join) {
        case Join::Typing:
            history_.back().inserted.append(replacement);
            history_.back().after = caretAfter;
            return;
        case Join::DeleteForward:
            history_.back().removed += removed;
            history_.back().after = caretAfter;
            return;
        case Join::DeleteBackward: {
            Edit& last = history_.back();
            // Deleting 'c' then 'b' from "abc" keeps "cb", which Removed gives back as "bc", and
            // the step moves to where 'b' was.
            if (!last.removedBackwards) {
                std::reverse(last.removed.begin(), last.removed.end());
                last.removedBackwards = true;
            }
            last.removed.append(removed.rbegin(), removed.rend());
            last.at = from;
            last.after = caretAfter;
            return;
        }
        case Join::None:
            break;
    }
    history_.push_back(
        {from, std::move(removed), std::move(inserted), caretBefore, caretAfter, kind, false, {}});
    done_ = history_.size();
    mayJoin_ = kind != EditKind::Other;
}

// Undoing a whole step swaps its text with the current one, so the step then holds the text to
// redo to; an empty Caret means nothing was undone.
LargeText::Caret LargeText::Undo() {
    if (done_ == 0) return {};
    Edit& edit = history_[done_ - 1];
    if (edit.kind == EditKind::Whole) {
        TakeWhole(edit.whole);
    } else {
        Splice(edit.at, edit.inserted.size(), edit.Removed());
    }
    // done_ moves only after the text was restored.
    --done_;
    mayJoin_ = false;
    lastWasWhole_ = false;
    return edit.before;
}

LargeText::Caret LargeText::Redo() {
    if (done_ == history_.size()) return {};
    Edit& edit = history_[done_];
    if (edit.kind == EditKind::Whole) {
        TakeWhole(edit.whole);
    } else {
        Splice(edit.at, edit.removed.size(), edit.inserted);
    }
    ++done_;
    mayJoin_ = false;
    lastWasWhole_ = false;
    return edit.after;
}

void LargeText::Splice(std::size_t at, std::size_t removed, std::u16string_view inserted) {
    // A character without a byte widens the text first, before anything else changes.
    std::string bytes;
    // Inserted text is first turned into bytes; if any character has none, the whole text widens.
    if (text_.narrow && !LargeTextIndex::Narrow(inserted, bytes)) Widen();
    // Lines that started inside the removed characters go; those after them move.
    const auto first = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at);
    const auto last = std::upper_bound(first, lineStarts_.end(), at + removed);
    std::vector<std::size_t> added;
    // Each inserted '\n' starts a line at the position after it.
    for (std::size_t k = Utf16::Find(inserted.data(), 0, inserted.size(), u'\n');
         k < inserted.size(); k = Utf16::Find(inserted.data(), k + 1, inserted.size(), u'\n')) {
        added.push_back(at + k + 1);
    }
    const std::size_t firstIndex = static_cast<std::size_t>(first - lineStarts_.begin());
    const std::size_t lastIndex = static_cast<std::size_t>(last - lineStarts_.begin());
    // Room first: nothing below allocates, so that nothing is left half done.
    const std::size_t lineCount = lineStarts_.size() - (lastIndex - firstIndex) + added.size();
    Reserve(lineStarts_, lineCount);
    Reserve(lineSpecials_, lineCount);
    if (text_.narrow) {
        Reserve(text_.bytes, text_.bytes.size() - removed + bytes.size());
    } else {
        Reserve(text_.chars, text_.chars.size() - removed + inserted.size());
    }
    const auto tail =
        lineStarts_.erase(lineStarts_.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                          lineStarts_.begin() + static_cast<std::ptrdiff_t>(lastIndex));
    // Later starts lie beyond at + removed, so the shift cannot go below zero.
    for (auto it = tail; it != lineStarts_.end(); ++it) *it = *it - removed + inserted.size();
    lineStarts_.insert(lineStarts_.begin() + static_cast<std::ptrdiff_t>(firstIndex), added.begin(),
                       added.end());
    lineSpecials_.erase(lineSpecials_.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                        lineSpecials_.begin() + static_cast<std::ptrdiff_t>(lastIndex));
    // The new lines' counts start at 0 and are counted below.
    lineSpecials_.insert(lineSpecials_.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                         added.size(), 0);
    // Within one line the count follows the edit, so that typing costs nothing per character of
    // a long line; an edit that splits or joins lines counts the lines it touched again (it moves
    // the text after it anyway).
    const bool withinLine = firstIndex == lastIndex && added.empty();
    // firstIndex - 1 is the line holding at, since the first start is 0.
    if (text_.narrow) {
        const std::uint32_t gone =
            withinLine ? CountSpecials(std::string_view(text_.bytes).substr(at, removed)) : 0;
        text_.bytes.replace(at, removed, bytes);
        if (withinLine) lineSpecials_[firstIndex - 1] += CountSpecials(bytes) - gone;
    } else {
        const std::uint32_t gone =
            withinLine ? CountSpecials(std::u16string_view(text_.chars).substr(at, removed)) : 0;
        text_.chars.replace(at, removed, inserted.data(), inserted.size());
        if (withinLine) lineSpecials_[firstIndex - 1] += CountSpecials(inserted) - gone;
    }
    // Counts again the line holding at and the lines just added.
    if (!withinLine) CountSpecialLines(firstIndex - 1, firstIndex + added.size() - 1);
    rowsStale_ = true;
}
