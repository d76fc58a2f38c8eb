// SPDX-License-Identifier: MIT
// The text box: its text, editing, caret movement, and the selections handed to other programs.
#include "LargeTextBox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cstddef>

#include "LargeTextBoxAccessible.h"
#include "LargeTextBoxMimeData.h"
#include "QtText.h"
#include "Utf16.h"

LargeTextBox::LargeTextBox(QWidget* parent) : QAbstractScrollArea(parent) {
    // The comma expression installs the accessibility factory when the first box is built; being a
    // function-local static, it runs once per process, and later boxes skip it.
    static const bool accessible =
        (QAccessible::installFactory(LargeTextBoxAccessible::factory), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt sends this widget inputMethodEvent and inputMethodQuery calls.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Key compression lets Qt merge quickly typed keys into one key event whose text holds several
    // characters; the typing path takes that text whole.
    setAttribute(Qt::WA_KeyCompression);
    // Text is broken into rows (see atRowEnd_ and IsAtWrap), so only the vertical bar scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    // Drops land on the viewport, and the scroll area passes the viewport's drag events on to this
    // widget's drag handlers, so both must accept drops.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    updateMetrics();
    updateLayout();
}

LargeTextBox::~LargeTextBox() = default;

// ---- Text ------------------------------------------------------------------------------------

std::u16string LargeTextBox::Text() const {
    // Stored line breaks are bare LF, since inserted text goes through Utf16::ToLf; this hands
    // callers the text with CR LF breaks.
    return text_.WithCrLf();
}

std::optional<std::string> LargeTextBox::NarrowText() const {
    return text_.NarrowWithCrLf();
}

void LargeTextBox::SetText(const std::u16string& text) {
    assign(text);
}

void LargeTextBox::assign(std::u16string_view text) {
    // keepPrimary runs before the text changes, so PRIMARY data naming the old selection copies it
    // while it still exists.
    keepPrimary();
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    text_.Assign(text);
    afterWholeText(oldAnchor, oldCaret);
}

void LargeTextBox::replaceAllText(const std::u16string& text, bool join) {
    keepPrimary();
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    // The selection before the change goes along with the new text; join is passed through
    // unchanged.
    text_.ReplaceAll(text, {anchor_, caret_}, join);
    afterWholeText(oldAnchor, oldCaret);
}

void LargeTextBox::replaceAllText(std::u16string&& text, bool join, std::size_t lineLength) {
    keepPrimary();
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    // The rvalue overload moves the caller's string into LargeText; lineLength is handed on as
    // given.
    text_.ReplaceAllOwned(std::move(text), {anchor_, caret_}, join, lineLength);
    afterWholeText(oldAnchor, oldCaret);
}

void LargeTextBox::replaceAllNarrow(std::string&& text, bool join, std::size_t lineLength) {
    keepPrimary();
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    // Same as the owned overload, but the new text arrives as a narrow string.
    text_.ReplaceAllNarrow(std::move(text), {anchor_, caret_}, join, lineLength);
    afterWholeText(oldAnchor, oldCaret);
}

// A whole new text: the caret at its start, the view at its top.
void LargeTextBox::afterWholeText(std::size_t oldAnchor, std::size_t oldCaret) {
    // Old anchor and caret were captured before the text was swapped. Example: a selection 3..7
    // becomes 0..0, so both cursorPositionChanged and selectionChanged fire.
    anchor_ = caret_ = 0;
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    preedit_.clear();
    // The scroll range is updated for the new text before the bar is set to its top.
    updateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    restartBlink();
    emit textChanged();
    selectionMaybeChanged(oldAnchor, oldCaret);
}

QString LargeTextBox::toPlainText() const {
    // Unlike Text(), this keeps the stored LF breaks.
    return QStringOf(text_, 0, text_.Size());
}

int LargeTextBox::blockCount() const {
    return static_cast<int>(text_.LineCount());
}

void LargeTextBox::setSelection(qsizetype anchor, qsizetype position) {
    // Each end is clamped to 0..size, then snapped back to a grapheme boundary. Example: -5 gives
    // 0, size + 10 gives size, and a position inside an accented letter moves to the letter's
    // start.
    const auto clamp = [this](qsizetype p) {
        return snap(static_cast<std::size_t>(
            std::clamp<qsizetype>(p, 0, static_cast<qsizetype>(text_.Size()))));
    };
    keepPrimary();
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = clamp(anchor);
    caret_ = clamp(position);
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    // Breaking the undo group makes typing after a selection change start a new undo step.
    text_.BreakUndoGroup();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    selectionMaybeChanged(oldAnchor, oldCaret);
}

QString LargeTextBox::selectedText() const {
    // The ends are ordered, so the text is the same whichever end the caret is at.
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    return QStringOf(text_, from, to);
}

// ---- Editing ---------------------------------------------------------------------------------

void LargeTextBox::replaceSelection(std::u16string_view text, LargeText::EditKind kind) {
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // An empty selection replaced by nothing changes nothing, and returns before PRIMARY data is
    // copied or any signal fires.
    if (from == to && text.empty()) return;
    keepPrimary();
    // The caret lands after the inserted text. Example: selection 2..5 replaced by "x" gives from
    // 2, to 5, after 3.
    const std::size_t after = from + text.size();
    text_.Replace(from, to, text, {anchor_, caret_}, {after, after},
                  from == to ? kind : LargeText::EditKind::Other);
    afterEdit({after, after});
}

void LargeTextBox::deleteTo(std::size_t position, LargeText::EditKind kind) {
    // With a selection, Delete and Backspace remove just the selection, whatever position was
    // asked for.
    if (anchor_ != caret_) {
        replaceSelection({}, LargeText::EditKind::Other);
        return;
    }
    // A step that goes nowhere is a no-op, as when Delete is pressed at the end and nextCharacter
    // returns the size itself.
    if (position == caret_) return;
    keepPrimary();
    // The range is ordered, so one path serves both directions. Example: Backspace at 10 with the
    // previous cluster at 8 removes 8..10 and leaves the caret at 8.
    const std::size_t from = std::min(position, caret_), to = std::max(position, caret_);
    text_.Replace(from, to, {}, {anchor_, caret_}, {from, from}, kind);
    afterEdit({from, from});
}

void LargeTextBox::afterEdit(LargeText::Caret caret) {
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    // Both ends are clamped so the caret handed back never passes the end of the text.
    anchor_ = std::min(caret.anchor, text_.Size());
    caret_ = std::min(caret.position, text_.Size());
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    // The scroll range is updated for the changed text before the caret is brought into view.
    updateScrollBar();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    emit textChanged();
    selectionMaybeChanged(oldAnchor, oldCaret);
}

void LargeTextBox::selectAll() {
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    // As in Qt's own boxes, the view stays where it is.
    anchor_ = 0;
    // Select All leaves the view where it is and only sets both ends; the new selection then goes
    // to PRIMARY.
    caret_ = text_.Size();
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    text_.BreakUndoGroup();
    viewport()->update();
    selectionMaybeChanged(oldAnchor, oldCaret);
    setSelectionClipboard();
}

void LargeTextBox::copy() {
    // Without a selection the clipboard is left as it was.
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void LargeTextBox::cut() {
    // Copy first, then delete: the clipboard gets the text before it leaves the box.
    if (!hasSelectedText()) return;
    copy();
    replaceSelection({}, LargeText::EditKind::Other);
}

void LargeTextBox::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard pastes nothing; inserted text has its line breaks made LF by
    // insertPlainText.
    if (!text.isEmpty()) insertPlainText(text);
}

void LargeTextBox::insertPlainText(const QString& text) {
    replaceSelection(Utf16::ToLf(ViewOf(text)), LargeText::EditKind::Other);
}

void LargeTextBox::undo() {
    // Undo and Redo hand back the caret to restore, which afterEdit clamps and places.
    if (!text_.CanUndo()) return;
    keepPrimary();
    afterEdit(text_.Undo());
}

void LargeTextBox::redo() {
    if (!text_.CanRedo()) return;
    keepPrimary();
    afterEdit(text_.Redo());
}

void LargeTextBox::clear() {
    SetText({});
}

// ---- Caret movement --------------------------------------------------------------------------

void LargeTextBox::moveTo(std::size_t position, bool keepAnchor, bool atRowEnd) {
    // Positions past the end are clamped to the end.
    position = std::min(position, text_.Size());
    // Moving without extending, or extending back onto the anchor, ends the selection that PRIMARY
    // names, so its data copies the text first.
    if (!keepAnchor || position == anchor_) keepPrimary();
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    caret_ = position;
    if (!keepAnchor) anchor_ = caret_;
    // atRowEnd is kept only where the caret sits at a wrap, the one place where a position can
    // show at the end of one row or the start of the next.
    atRowEnd_ = atRowEnd && text_.IsAtWrap(caret_);
    // Any caret move ends the current undo group, so typing after it is a new step.
    text_.BreakUndoGroup();
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    selectionMaybeChanged(oldAnchor, oldCaret);
}

void LargeTextBox::moveByRows(long rows, bool keepAnchor) {
    const std::size_t row = text_.RowOf(caret_, atRowEnd_);
    const LargeText::Row current = text_.RowAt(row);
    // The goal column is taken from the caret only on the first vertical move. Example: from
    // column 12, Down onto a 5-cell row lands at 5; a further Down onto a long row returns to 12.
    if (goalColumn_ == kNoColumn) goalColumn_ = text_.CellOf(current, caret_);
    const std::size_t goal = goalColumn_;
    // Signed, so a target above the first row comes out negative.
    const auto last = static_cast<long>(text_.RowCount()) - 1;
    const long target = static_cast<long>(row) + rows;
    // Example: on row 3, a page of 20 up gives target -17; a single-row step there keeps the
    // caret, a page goes to position 0.
    if ((target < 0 || target > last) && (rows == 1 || rows == -1)) {
        // Up on the first row and Down on the last leave the caret where it is.
        moveTo(caret_, keepAnchor, atRowEnd_);
    } else if (target < 0 || target > last) {
        // A page past the first or last row: to the very start or end.
        moveTo(target < 0 ? 0 : text_.Size(), keepAnchor);
    } else {
        const LargeText::Row to = text_.RowAt(static_cast<std::size_t>(target));
        const std::size_t position = snap(text_.PositionAtCell(to, static_cast<double>(goal)));
        // Landing at the end of a row that is not its line's last shows the caret at that row's
        // end, not at the start of the next one.
        moveTo(position, keepAnchor, position == to.end && !to.lastOfLine);
    }
    // The goal is written back, so the next vertical key aims at the same column.
    goalColumn_ = goal;
}

// ---- Selections for other programs ----------------------------------------------------------

void LargeTextBox::setSelectionClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only where the platform has a selection clipboard, and only with text selected.
    if (hasSelectedText() && clipboard->supportsSelection()) {
        // The clipboard takes ownership of the data; primary_ only refers to it while it names
        // this box's current selection.
        primary_ = new SelectionMimeData(this);
        clipboard->setMimeData(primary_, QClipboard::Selection);
    }
}

// Called before anything that changes the text or the selection; once primary_ is cleared, later
// changes no longer reach the data the clipboard holds.
void LargeTextBox::keepPrimary() {
    // The data is made when asked for; once the selection it names goes, it holds a copy. The
    // clipboard deletes it when another program takes PRIMARY.
    if (primary_ && hasSelectedText()) primary_->keep();
    primary_ = nullptr;
}

void LargeTextBox::selectionMaybeChanged(std::size_t oldAnchor, std::size_t oldCaret) {
    // cursorPositionChanged, and its accessibility event, fire only when the caret itself moved.
    if (oldCaret != caret_) {
        emit cursorPositionChanged();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(
                this, static_cast<int>(std::min<std::size_t>(caret_, INT_MAX)));
            QAccessible::updateAccessibility(&event);
        }
    }
    const bool hadSelection = oldAnchor != oldCaret;
    // selectionChanged needs a selection before or after, and a moved end. Example: caret 5 to 6
    // with no selection fires only cursorPositionChanged; 2..5 collapsing to 5..5 fires only
    // selectionChanged.
    if ((hadSelection || hasSelectedText()) && (oldAnchor != anchor_ || oldCaret != caret_)) {
        emit selectionChanged();
    }
}
