/*
 * A plain-text editing widget on a scroll area, built for texts of many megabytes. text_ holds the
 * characters, the edit history and the wrapping into rows, while the box holds the selection as
 * anchor_ and caret_, positions counted in UTF-16 code units. Key, mouse, input-method and
 * accessibility requests end in a few methods (MoveTo, setSelection, ReplaceSelection, DeleteTo,
 * Assign) that change those positions or the text, then update the scroll bar, scroll the caret
 * into view, restart the blink and repaint. Layout is a grid, one code unit a cell charWidth_ wide
 * and one row lineHeight_ tall, so positions and points convert by arithmetic alone.
 * SelectionMaybeChanged follows each change to emit the signals and notify assistive tools, and
 * the X11 selection is offered lazily through SelectionMimeData.
 */
#include "LargeTextBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "QtText.h"
#include "Utf16.h"

namespace {

QString ToQString(std::u16string_view s) {
    return QStringOf(s);
}

std::u16string_view View(const QString& s) {
    return ViewOf(s);
}

// Characters every monospaced font draws one cell wide: a row made only of these is drawn in
// one go; any other row cell by cell, so that the arithmetic of the layout holds whatever the
// font does with the rest (combining marks, wide or missing glyphs, controls, soft hyphens).
bool IsPlainCell(char16_t c) {
    // Printable ASCII (0x20 to 0x7E) and Latin-1 from 0xA0 to 0xFF, less the soft hyphen 0xAD. For
    // example 'é' (0xE9) is plain, but a tab (0x09) or a combining accent is not, so a row holding
    // either is drawn cell by cell.
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF && c != 0xAD);
}

// Text a key press types: printable characters, with no Ctrl (unless with Alt, which is AltGr
// on some systems) and no Meta.
bool TypesText(const QKeyEvent* e) {
    const QString text = e->text();
    if (text.isEmpty()) return false;
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Ctrl alone marks a shortcut. Ctrl with Alt passes, since some systems report AltGr that way
    // and the key then types a character.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) return false;
    if (mods & Qt::MetaModifier) return false;
    // Text holding a control (below 0x20, or DEL) is left to the key handlers, so Enter, Tab,
    // Backspace and Ctrl combinations never land in the text as characters.
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Ctrl+Y redoes everywhere, as people know it from other systems; on X11 the standard redo is
// only Ctrl+Shift+Z.
bool IsCtrlY(const QKeyEvent* e) {
    // The keypad flag is masked off so it does not spoil the match. Ctrl+Shift+Y and Ctrl+Alt+Y do
    // not count.
    return e->key() == Qt::Key_Y && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Up, Down, PgUp and PgDn keep the column the caret had before the first of them.
bool IsVerticalMove(const QKeyEvent* e) {
    // matches() checks every binding the platform gives each standard key. keyPressEvent uses the
    // result to keep goalColumn_ across a run of vertical moves and to drop it after any other
    // key.
    for (QKeySequence::StandardKey key :
         {QKeySequence::MoveToNextLine, QKeySequence::MoveToPreviousLine,
          QKeySequence::SelectNextLine, QKeySequence::SelectPreviousLine,
          QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage,
          QKeySequence::SelectNextPage, QKeySequence::SelectPreviousPage}) {
        if (e->matches(key)) return true;
    }
    return false;
}

// Surrounding text offered to input methods: the caret's line, cut to this many characters on
// either side of the caret, since a line can be megabytes long.
constexpr std::size_t kInputMethodContext = 1000;

// The selection for middle-click pasting on X11, produced only when another program asks for
// it: selecting all of a 50 MB text should not copy 100 MB each time.
class SelectionMimeData : public QMimeData {
  public:
    // The box is held through a QPointer, so data asked for after the box is destroyed comes back
    // empty.
    explicit SelectionMimeData(LargeTextBox* box) : box_(box) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/plain");
    }

  protected:
    // Called by Qt only when a reader asks. It returns the selection as it is at that moment, and
    // nothing for any format but text/plain.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        Q_UNUSED(type);
        if (mimeType != QLatin1String("text/plain") || !box_) return {};
        return box_->selectedText();
    }

  private:
    QPointer<LargeTextBox> box_;
};

// What screen readers and other assistive tools see: an editable multi-line text.
class LargeTextBoxAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
  public:
    explicit LargeTextBoxAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::EditableText) {}

    // Tells Qt which of the three bases answers each interface. The static_cast yields the address
    // of the right base subobject under multiple inheritance.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    // Value is the whole text, converted from text_ on each request, as toPlainText gives it.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Box()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // There is at most one selection, index 0. With none, or for any other index, both ends report
    // 0. The ends are ordered because the anchor may lie after the caret.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !Box()->hasSelectedText()) return;
        *start = Int(std::min(Box()->anchorPosition(), Box()->cursorPosition()));
        *end = Int(std::max(Box()->anchorPosition(), Box()->cursorPosition()));
    }
    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { Box()->setSelection(start, end); }
    // Removing the selection collapses it onto the caret, which stays where it is.
    void removeSelection(int) override {
        Box()->setSelection(Box()->cursorPosition(), Box()->cursorPosition());
    }
    void setSelection(int, int start, int end) override { Box()->setSelection(start, end); }
    int cursorPosition() const override { return Int(Box()->cursorPosition()); }
    // Going through setSelection clamps the position, snaps it off the second half of a surrogate
    // pair and drops any selection.
    void setCursorPosition(int position) override { Box()->setSelection(position, position); }
    QString text(int start, int end) const override { return Box()->textRange(start, end); }
    int characterCount() const override { return Int(Box()->characterCount()); }
    // characterRect gives viewport coordinates, and assistive tools want screen coordinates.
    QRect characterRect(int offset) const override {
        const QRect r = Box()->characterRect(offset);
        return QRect(Box()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Int(Box()->positionAt(Box()->viewport()->mapFromGlobal(point)));
    }
    // Scrolls only as far as the row holding start; the end of the substring is not used.
    void scrollToSubstring(int start, int) override { Box()->scrollToPosition(start); }
    // There is no formatting: every offset has empty attributes over a range of just itself.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    // These edits go through replaceRange, so they clamp, snap and turn line breaks into LF like
    // any other edit, and leave the caret after the inserted text.
    void deleteText(int start, int end) override { Box()->replaceRange(start, end, {}); }
    void insertText(int offset, const QString& text) override {
        Box()->replaceRange(offset, offset, text);
    }
    void replaceText(int start, int end, const QString& text) override {
        Box()->replaceRange(start, end, text);
    }

  private:
    LargeTextBox* Box() const { return static_cast<LargeTextBox*>(widget()); }
    // Qt's accessibility API counts in int, so a length past INT_MAX is reported as INT_MAX.
    static int Int(qsizetype n) { return static_cast<int>(std::min<qsizetype>(n, INT_MAX)); }
};

// Qt asks this factory about each object it needs an interface for. A null answer leaves the
// object to other factories or to Qt's defaults.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LargeTextBox") && object && object->isWidgetType()) {
        return new LargeTextBoxAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

}  // namespace

LargeTextBox::LargeTextBox(QWidget* parent) : QAbstractScrollArea(parent) {
    // A function-local static is initialized once per process, so only the first box installs the
    // factory, however many boxes are made.
    static const bool accessible = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // With key compression, quick key presses can arrive as one event with several characters;
    // TypesText accepts such text as long as it holds no control.
    setAttribute(Qt::WA_KeyCompression);
    // Rows wrap to the viewport width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Metrics must come first, because UpdateLayout divides the width by charWidth_.
    UpdateMetrics();
    UpdateLayout();
}

LargeTextBox::~LargeTextBox() = default;

// ---- Text ------------------------------------------------------------------------------------

std::u16string LargeTextBox::Text() const {
    // Edits put LF breaks into the text (insertPlainText, replaceRange and input-method commits
    // run ToLf, and Enter inserts "\n"). WithCrLf gives the program's CR LF form on the way out.
    return text_.WithCrLf();
}

void LargeTextBox::SetText(const std::u16string& text) {
    Assign(text);
}

void LargeTextBox::Assign(std::u16string_view text) {
    // The old ends are saved before anything changes so SelectionMaybeChanged can compare them
    // afterwards.
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    text_.Assign(text);
    // After a full replacement the caret and anchor go to the start, and the goal column and any
    // composing text are dropped.
    anchor_ = caret_ = 0;
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    preedit_.clear();
    UpdateScrollBar();
    // The range must be set first, because setValue clamps to the range UpdateScrollBar has just
    // given the bar.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    RestartBlink();
    emit textChanged();
    SelectionMaybeChanged(oldAnchor, oldCaret);
}

QString LargeTextBox::toPlainText() const {
    return ToQString(text_.Chars());
}

void LargeTextBox::setPlainText(const QString& text) {
    Assign(View(text));
}

// Lines as text_ counts them, narrowed to int for Qt's API.
int LargeTextBox::blockCount() const {
    return static_cast<int>(text_.LineCount());
}

void LargeTextBox::setSelection(qsizetype anchor, qsizetype position) {
    // Clamping then snapping: in a 6-unit text, -5 becomes 0 and 10 becomes 6. Snap then moves a
    // position between the halves of a surrogate pair back to the pair's start.
    const auto clamp = [this](qsizetype p) {
        return Snap(static_cast<std::size_t>(
            std::clamp<qsizetype>(p, 0, static_cast<qsizetype>(text_.Size()))));
    };
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = clamp(anchor);
    caret_ = clamp(position);
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    // Like MoveTo and selectAll, this marks a caret change made apart from an edit to text_.
    text_.BreakUndoGroup();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    SelectionMaybeChanged(oldAnchor, oldCaret);
}

QString LargeTextBox::selectedText() const {
    // The ends are ordered, since anchor_ can lie after caret_. Equal ends give an empty string.
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    return ToQString(std::u16string_view(text_.Chars()).substr(from, to - from));
}

// ---- Editing ---------------------------------------------------------------------------------

void LargeTextBox::ReplaceSelection(std::u16string_view text, LargeText::EditKind kind) {
    // Typing over an empty selection keeps the caller's kind, but replacing a selection always
    // counts as Other. The carets before and after are handed to text_ with the edit.
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // Nothing to delete and nothing to insert: no edit is made and textChanged is not emitted.
    if (from == to && text.empty()) return;
    // The caret lands after the inserted text: replacing 2..5 with "ab" leaves it at 4.
    const std::size_t after = from + text.size();
    text_.Replace(from, to, text, {anchor_, caret_}, {after, after},
                  from == to ? kind : LargeText::EditKind::Other);
    AfterEdit({after, after});
}

void LargeTextBox::DeleteTo(std::size_t position, LargeText::EditKind kind) {
    // With a selection, Delete and Backspace remove the selection rather than a character next to
    // the caret.
    if (anchor_ != caret_) {
        ReplaceSelection({}, LargeText::EditKind::Other);
        return;
    }
    // When position equals the caret there is nothing to delete in that direction, so no edit is
    // made.
    if (position == caret_) return;
    const std::size_t from = std::min(position, caret_), to = std::max(position, caret_);
    text_.Replace(from, to, {}, {anchor_, caret_}, {from, from}, kind);
    AfterEdit({from, from});
}

// Shared end of every edit, undo and redo. The caret comes from the edit, clamped to the new size.
void LargeTextBox::AfterEdit(LargeText::Caret caret) {
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    anchor_ = std::min(caret.anchor, text_.Size());
    caret_ = std::min(caret.position, text_.Size());
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    // The row count may have changed, so the range is set before EnsureCaretVisible scrolls.
    UpdateScrollBar();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    emit textChanged();
    SelectionMaybeChanged(oldAnchor, oldCaret);
}

void LargeTextBox::selectAll() {
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    // As in Qt's own boxes, the view stays where it is.
    anchor_ = 0;
    caret_ = text_.Size();
    atRowEnd_ = false;
    goalColumn_ = kNoColumn;
    text_.BreakUndoGroup();
    viewport()->update();
    SelectionMaybeChanged(oldAnchor, oldCaret);
    // Offers the new selection to other programs where the system has a selection clipboard.
    SetSelectionClipboard();
}

void LargeTextBox::copy() {
    // The system clipboard gets the selected characters as stored, not the CR LF form that Text()
    // gives.
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void LargeTextBox::cut() {
    if (!hasSelectedText()) return;
    copy();
    ReplaceSelection({}, LargeText::EditKind::Other);
}

void LargeTextBox::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard leaves the selection in place rather than deleting it.
    if (!text.isEmpty()) insertPlainText(text);
}

void LargeTextBox::insertPlainText(const QString& text) {
    // CR LF and lone CR become LF, so the stored text has one kind of break: "a\r\nb" is inserted
    // as "a\nb".
    ReplaceSelection(Utf16::ToLf(View(text)), LargeText::EditKind::Other);
}

void LargeTextBox::undo() {
    // Undo and redo give back the caret they restore, which AfterEdit then applies.
    if (text_.CanUndo()) AfterEdit(text_.Undo());
}

void LargeTextBox::redo() {
    if (text_.CanRedo()) AfterEdit(text_.Redo());
}

void LargeTextBox::clear() {
    // Goes through SetText, so clearing is a full Assign: the caret goes to the start and the view
    // to the top.
    SetText({});
}

// ---- Caret movement --------------------------------------------------------------------------

std::size_t LargeTextBox::Snap(std::size_t position) const {
    const std::u16string& chars = text_.Chars();
    // Only a low surrogate right after a high one is moved back one unit; a lone surrogate is a
    // position of its own. With a pair at 4 and 5, position 5 becomes 4 and position 6 stays 6.
    if (position > 0 && position < chars.size() && Utf16::IsLowSurrogate(chars[position]) &&
        Utf16::IsHighSurrogate(chars[position - 1])) {
        return position - 1;
    }
    return position;
}

void LargeTextBox::MoveTo(std::size_t position, bool keepAnchor, bool atRowEnd) {
    const std::size_t oldAnchor = anchor_, oldCaret = caret_;
    caret_ = std::min(position, text_.Size());
    // Without keepAnchor the selection collapses onto the caret.
    if (!keepAnchor) anchor_ = caret_;
    // A wrap point is both the end of one row and the start of the next. atRowEnd_ picks the first
    // and is kept only at such a point, so elsewhere RowOf is not sent to the row before.
    atRowEnd_ = atRowEnd && text_.IsAtWrap(caret_);
    text_.BreakUndoGroup();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    SelectionMaybeChanged(oldAnchor, oldCaret);
}

void LargeTextBox::MoveByRows(long rows, bool keepAnchor) {
    const std::size_t row = text_.RowOf(caret_, atRowEnd_);
    const LargeText::Row current = text_.RowAt(row);
    // The first vertical move remembers the column, and later moves reuse it. Example: from column
    // 30, moving into a row 10 units long puts the caret at column 10, and one row further it is
    // back at column 30.
    if (goalColumn_ == kNoColumn) goalColumn_ = caret_ - current.start;
    const std::size_t goal = goalColumn_;
    // Signed, so that a target above the first row shows up as negative.
    const auto last = static_cast<long>(text_.RowCount()) - 1;
    const long target = static_cast<long>(row) + rows;
    if (target < 0 || target > last) {
        // Past the first or last row: to the very start or end.
        MoveTo(target < 0 ? 0 : text_.Size(), keepAnchor);
    } else {
        const LargeText::Row to = text_.RowAt(static_cast<std::size_t>(target));
        // The goal column is clamped to the target row's length, then snapped off the second half
        // of a pair.
        const std::size_t position = Snap(to.start + std::min(goal, to.end - to.start));
        // Landing exactly on the end of a wrapped row keeps the caret drawn at that row's end
        // rather than at the start of the next.
        MoveTo(position, keepAnchor, position == to.end && !to.lastOfLine);
    }
    // The goal survives even a move that stopped at the very start or end, so a later move back
    // finds the same column.
    goalColumn_ = goal;
}

bool LargeTextBox::HandleMovementKey(QKeyEvent* e) {
    const std::size_t row = text_.RowOf(caret_, atRowEnd_);
    const LargeText::Row current = text_.RowAt(row);
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // A page is the number of whole rows shown, at least 1.
    const auto page = static_cast<long>(std::max(visibleRowCount(), 1));
    // The view scrolls by the same number of rows as the caret, so the caret keeps its place on
    // the screen. setValue clamps at either end of the range.
    auto scrollPage = [this](long rows) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + static_cast<int>(rows));
    };

    if (e == QKeySequence::MoveToNextChar) {
        // With a selection, Right collapses it to its end and Left to its start, without moving
        // further.
        MoveTo(from != to ? to : text_.NextPosition(caret_), false);
    } else if (e == QKeySequence::MoveToPreviousChar) {
        MoveTo(from != to ? from : text_.PreviousPosition(caret_), false);
    } else if (e == QKeySequence::SelectNextChar) {
        MoveTo(text_.NextPosition(caret_), true);
    } else if (e == QKeySequence::SelectPreviousChar) {
        MoveTo(text_.PreviousPosition(caret_), true);
    } else if (e == QKeySequence::MoveToNextWord) {
        MoveTo(text_.NextWordStart(caret_), false);
    } else if (e == QKeySequence::MoveToPreviousWord) {
        MoveTo(text_.PreviousWordStart(caret_), false);
    } else if (e == QKeySequence::SelectNextWord) {
        MoveTo(text_.NextWordStart(caret_), true);
    } else if (e == QKeySequence::SelectPreviousWord) {
        MoveTo(text_.PreviousWordStart(caret_), true);
    } else if (e == QKeySequence::MoveToNextLine || e == QKeySequence::SelectNextLine) {
        MoveByRows(1, e == QKeySequence::SelectNextLine);
    } else if (e == QKeySequence::MoveToPreviousLine || e == QKeySequence::SelectPreviousLine) {
        MoveByRows(-1, e == QKeySequence::SelectPreviousLine);
    } else if (e == QKeySequence::MoveToNextPage || e == QKeySequence::SelectNextPage) {
        scrollPage(page);
        MoveByRows(page, e == QKeySequence::SelectNextPage);
    } else if (e == QKeySequence::MoveToPreviousPage || e == QKeySequence::SelectPreviousPage) {
        scrollPage(-page);
        MoveByRows(-page, e == QKeySequence::SelectPreviousPage);
    } else if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::SelectStartOfLine) {
        MoveTo(current.start, e == QKeySequence::SelectStartOfLine);
    } else if (e == QKeySequence::MoveToEndOfLine || e == QKeySequence::SelectEndOfLine) {
        // The end of a wrapped row is its wrap point; passing !lastOfLine keeps the caret on this
        // row.
        MoveTo(current.end, e == QKeySequence::SelectEndOfLine, !current.lastOfLine);
    } else if (e == QKeySequence::MoveToStartOfBlock || e == QKeySequence::SelectStartOfBlock) {
        // A block is a whole line between breaks, across all its wrapped rows; "line" in the keys
        // above means the current row.
        MoveTo(text_.LineStart(current.line), e == QKeySequence::SelectStartOfBlock);
    } else if (e == QKeySequence::MoveToEndOfBlock || e == QKeySequence::SelectEndOfBlock) {
        MoveTo(text_.LineEnd(current.line), e == QKeySequence::SelectEndOfBlock);
    } else if (e == QKeySequence::MoveToStartOfDocument ||
               e == QKeySequence::SelectStartOfDocument) {
        MoveTo(0, e == QKeySequence::SelectStartOfDocument);
    } else if (e == QKeySequence::MoveToEndOfDocument || e == QKeySequence::SelectEndOfDocument) {
        MoveTo(text_.Size(), e == QKeySequence::SelectEndOfDocument);
    } else {
        return false;
    }
    return true;
}

bool LargeTextBox::HandleEditingKey(QKeyEvent* e) {
    using Kind = LargeText::EditKind;
    if (e == QKeySequence::SelectAll) {
        selectAll();
    } else if (e == QKeySequence::Copy) {
        copy();
    } else if (e == QKeySequence::Cut) {
        cut();
    } else if (e == QKeySequence::Paste) {
        paste();
    } else if (e == QKeySequence::Undo) {
        undo();
    } else if (e == QKeySequence::Redo || IsCtrlY(e)) {
        redo();
    } else if (e == QKeySequence::Delete) {
        // A deletion of one unit, or of a whole pair when NextPosition steps past it.
        DeleteTo(text_.NextPosition(caret_), Kind::DeleteForward);
    } else if (e == QKeySequence::DeleteEndOfWord) {
        DeleteTo(text_.NextWordStart(caret_), Kind::Other);
    } else if (e == QKeySequence::DeleteStartOfWord) {
        DeleteTo(text_.PreviousWordStart(caret_), Kind::Other);
    } else if (e == QKeySequence::InsertParagraphSeparator ||
               e == QKeySequence::InsertLineSeparator) {
        // A new line is an undo step of its own, as in Qt's boxes.
        ReplaceSelection(u"\n", Kind::Other);
    } else if (e->key() == Qt::Key_Backspace &&
               !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        // Backspace with Shift or on the keypad still deletes. Any other modifier leaves the key
        // to the bindings checked above or lets it go unhandled.
        DeleteTo(text_.PreviousPosition(caret_), Kind::DeleteBackward);
    } else {
        return false;
    }
    return true;
}

void LargeTextBox::keyPressEvent(QKeyEvent* e) {
    if (HandleMovementKey(e)) {
        // Any non-vertical movement ends the run of vertical moves, so the next Up or Down
        // measures the column afresh.
        goalColumn_ = IsVerticalMove(e) ? goalColumn_ : kNoColumn;
        // A Shift movement extends the selection, so the selection is offered to other programs
        // again.
        if (e->modifiers() & Qt::ShiftModifier) SetSelectionClipboard();
        e->accept();
        return;
    }
    if (HandleEditingKey(e)) {
        e->accept();
        return;
    }
    // Checked last, so a key that matches a binding is never typed as text.
    if (TypesText(e)) {
        ReplaceSelection(View(e->text()), LargeText::EditKind::Typing);
        e->accept();
        return;
    }
    // An ignored key goes up to the parent widgets.
    e->ignore();
}

bool LargeTextBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys the box handles itself win over the window's shortcuts (the buttons have Alt
        // access keys; a box must keep Ctrl+C, Delete, Home and typing).
        auto* key = static_cast<QKeyEvent*>(e);
        static const QKeySequence::StandardKey kOwn[] = {
            QKeySequence::SelectAll,
            QKeySequence::Copy,
            QKeySequence::Cut,
            QKeySequence::Paste,
            QKeySequence::Undo,
            QKeySequence::Redo,
            QKeySequence::Delete,
            QKeySequence::DeleteEndOfWord,
            QKeySequence::DeleteStartOfWord,
            QKeySequence::MoveToNextChar,
            QKeySequence::MoveToPreviousChar,
            QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,
            QKeySequence::MoveToNextLine,
            QKeySequence::MoveToPreviousLine,
            QKeySequence::MoveToStartOfLine,
            QKeySequence::MoveToEndOfLine,
            QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,
            QKeySequence::SelectNextChar,
            QKeySequence::SelectPreviousChar,
            QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,
            QKeySequence::SelectStartOfLine,
            QKeySequence::SelectEndOfLine,
            QKeySequence::SelectStartOfDocument,
            QKeySequence::SelectEndOfDocument,
        };
        // Compared with QKeyEvent's operator==, which matches any of the platform's bindings for
        // each standard key.
        const bool own = std::any_of(std::begin(kOwn), std::end(kOwn),
                                     [key](QKeySequence::StandardKey k) { return key == k; });
        // Accepting the override makes Qt deliver the key to the box as a key press instead of
        // firing a window shortcut on the same keys.
        if (own || IsCtrlY(key) || TypesText(key)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// ---- Layout ----------------------------------------------------------------------------------

void LargeTextBox::UpdateMetrics() {
    const QFontMetricsF metrics(font());
    // The advance of a long run, as text layout places it, rather than one glyph's rounded width.
    charWidth_ = metrics.horizontalAdvance(QString(100, QLatin1Char('x'))) / 100;
    // Guards the divisions by charWidth_ in layout and hit testing.
    if (charWidth_ <= 0) charWidth_ = 1;
    // At least 1 px, since row arithmetic divides by it.
    lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
    ascent_ = qCeil(metrics.ascent());
    // Only a fixed-pitch font lets DrawCells draw a whole run in one drawText and still match the
    // cell grid.
    fixedPitch_ = QFontInfo(font()).fixedPitch();
}

void LargeTextBox::UpdateLayout() {
    // Keep the first character in view in view.
    const std::size_t topPosition = text_.RowAt(TopRow()).start;
    const qreal width = viewport()->width() - 2 * kMargin;
    // Columns are the usable width over the cell width, rounded down, at least 1: 392 px usable
    // with 7.8 px cells gives 50.
    text_.SetColumns(static_cast<std::size_t>(std::max(1.0, std::floor(width / charWidth_))));
    UpdateScrollBar();
    // Set after UpdateScrollBar, so that the new range does not clamp the value. The first
    // character seen before is found again by position, because the rewrap changes row numbers.
    verticalScrollBar()->setValue(static_cast<int>(text_.RowOf(topPosition, false)));
    viewport()->update();
}

void LargeTextBox::UpdateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleRowCount();
    const auto rows = static_cast<long long>(text_.RowCount());
    // The range ends where the last row sits at the bottom: 100 rows with 20 visible gives 0 to
    // 80. It is clamped to int and is never negative for a short text.
    bar->setRange(0, static_cast<int>(std::clamp<long long>(rows - visible, 0, INT_MAX)));
    bar->setPageStep(std::max(visible, 1));
    bar->setSingleStep(1);
}

int LargeTextBox::visibleRowCount() const {
    // Counts whole rows only, so a partly shown last row is not included. At least 1 for a tiny
    // viewport.
    return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight_);
}

int LargeTextBox::firstVisibleRow() const {
    // The scroll bar's value is the index of the top row: one step per row.
    return verticalScrollBar()->value();
}

std::size_t LargeTextBox::TopRow() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void LargeTextBox::EnsureCaretVisible() {
    EnsureRowVisible(text_.RowOf(caret_, atRowEnd_));
}

void LargeTextBox::scrollToPosition(qsizetype position) {
    EnsureRowVisible(text_.RowOf(static_cast<std::size_t>(std::clamp<qsizetype>(
                                     position, 0, static_cast<qsizetype>(text_.Size()))),
                                 false));
}

void LargeTextBox::EnsureRowVisible(std::size_t row) {
    // Scrolls as little as possible: up to put the row at the top, or down to put it at the
    // bottom. With top 10 and 20 visible rows, row 35 gives a new top of 16; a row already in view
    // leaves the view alone.
    const std::size_t top = TopRow();
    const auto visible = static_cast<std::size_t>(visibleRowCount());
    if (row < top) {
        verticalScrollBar()->setValue(static_cast<int>(row));
    } else if (row >= top + visible) {
        verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
    }
}

void LargeTextBox::scrollContentsBy(int, int) {
    // Nothing is moved pixel by pixel: paintEvent draws from TopRow(), so scrolling only needs a
    // full repaint.
    viewport()->update();
}

void LargeTextBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateLayout();
}

void LargeTextBox::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The cell size is measured again before the text is rewrapped with it.
        UpdateMetrics();
        UpdateLayout();
    } else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange ||
               e->type() == QEvent::ActivationChange) {
        // DrawRow picks the palette group when it paints, so these changes only need a repaint.
        viewport()->update();
    }
}

std::size_t LargeTextBox::PositionAt(QPointF point, bool* atRowEnd) const {
    // floor, so a point above the text gives a negative offset and clamps to the first row of the
    // text.
    const long long rowOffset =
        static_cast<long long>(std::floor((point.y() - kMargin) / lineHeight_));
    const auto rows = static_cast<long long>(text_.RowCount());
    const auto row = static_cast<std::size_t>(
        std::clamp<long long>(static_cast<long long>(TopRow()) + rowOffset, 0, rows - 1));
    const LargeText::Row r = text_.RowAt(row);
    // round rather than floor, so a click on the right half of a cell puts the caret after that
    // character. With 7.8 px cells, 20 px into the row gives 2.56, so column 3.
    const double column = std::round((point.x() - kMargin) / charWidth_);
    const auto length = static_cast<double>(r.end - r.start);
    const std::size_t position =
        Snap(r.start + static_cast<std::size_t>(std::clamp(column, 0.0, length)));
    // A point past the end of a wrapped row selects that row's end rather than the start of the
    // next row.
    if (atRowEnd) *atRowEnd = position == r.end && !r.lastOfLine;
    return position;
}

QRectF LargeTextBox::CaretRect() const {
    const std::size_t row = text_.RowOf(caret_, atRowEnd_);
    const LargeText::Row r = text_.RowAt(row);
    // x comes from the column, y from the row's offset from the top row. y is negative, or below
    // the viewport, for a caret out of view.
    const qreal x = kMargin + static_cast<qreal>(caret_ - r.start) * charWidth_;
    const qreal y =
        kMargin + (static_cast<qreal>(row) - static_cast<qreal>(TopRow())) * lineHeight_;
    return {x, y, 1, static_cast<qreal>(lineHeight_)};
}

QRect LargeTextBox::cursorRect() const {
    // Input methods use this to place their windows.
    return CaretRect().toAlignedRect();
}

QRect LargeTextBox::characterRect(qsizetype position) const {
    const auto p = static_cast<std::size_t>(
        std::clamp<qsizetype>(position, 0, static_cast<qsizetype>(text_.Size())));
    // An offset at a wrap point counts as the start of the next row.
    const std::size_t row = text_.RowOf(p, false);
    const LargeText::Row r = text_.RowAt(row);
    const qreal x = kMargin + static_cast<qreal>(p - r.start) * charWidth_;
    const qreal y =
        kMargin + (static_cast<qreal>(row) - static_cast<qreal>(TopRow())) * lineHeight_;
    // One cell wide, whatever glyph is drawn there.
    return QRectF(x, y, charWidth_, lineHeight_).toAlignedRect();
}

qsizetype LargeTextBox::positionAt(QPoint viewportPoint) const {
    return static_cast<qsizetype>(PositionAt(viewportPoint, nullptr));
}

void LargeTextBox::replaceRange(qsizetype from, qsizetype to, const QString& text) {
    const auto size = static_cast<qsizetype>(text_.Size());
    from = std::clamp<qsizetype>(from, 0, size);
    // to is clamped to at least from, so a reversed range becomes an empty insertion at from.
    to = std::clamp<qsizetype>(to, from, size);
    anchor_ = Snap(static_cast<std::size_t>(from));
    // The selection is set directly, so ReplaceSelection replaces exactly this range.
    caret_ = Snap(static_cast<std::size_t>(to));
    ReplaceSelection(Utf16::ToLf(View(text)), LargeText::EditKind::Other);
}

QString LargeTextBox::textRange(qsizetype from, qsizetype to) const {
    const auto size = static_cast<qsizetype>(text_.Size());
    from = std::clamp<qsizetype>(from, 0, size);
    to = std::clamp<qsizetype>(to, from, size);
    return ToQString(
        std::u16string_view(text_.Chars())
            .substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

// ---- Painting --------------------------------------------------------------------------------

void LargeTextBox::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setClipRect(e->rect());
    const std::size_t top = TopRow();
    const std::size_t rows = text_.RowCount();
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // Only rows that cross the damaged rectangle are drawn. With a 20 px line height, the rows
    // from y = 40 to 79 past the margin are k = 2 and 3.
    const int first = std::max(0, (e->rect().top() - kMargin) / lineHeight_);
    const int last = (e->rect().bottom() - kMargin) / lineHeight_;
    // Drawing stops after the text's last row; the area below keeps the background.
    for (int k = first; k <= last && top + static_cast<std::size_t>(k) < rows; ++k) {
        const LargeText::Row row = text_.RowAt(top + static_cast<std::size_t>(k));
        DrawRow(painter, row, kMargin + k * lineHeight_, from, to);
    }

    const QRectF caret = CaretRect();
    // Composing text is only drawn and is never put into text_; it covers as many cells as it has
    // code units.
    if (!preedit_.isEmpty()) {
        // Text being composed by an input method, shown at the caret over what follows it.
        const QRectF area(caret.left(), caret.top(),
                          static_cast<qreal>(preedit_.size()) * charWidth_, lineHeight_);
        painter.fillRect(area, palette().brush(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPointF(area.left(), area.top() + ascent_), preedit_);
        painter.drawLine(
            QLineF(area.bottomLeft() - QPointF(0, 1), area.bottomRight() - QPointF(0, 1)));
    }
    // The caret shows only with focus, and only in the shown half of each blink.
    if (hasFocus() && caretShown_) {
        painter.fillRect(caret, palette().color(QPalette::Text));
    }
}

void LargeTextBox::DrawRow(QPainter& painter, const LargeText::Row& row, qreal y,
                           std::size_t selectionFrom, std::size_t selectionTo) const {
    // Disabled, active and inactive boxes draw text and selection in their own palette colours.
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const qreal baseline = y + ascent_;
    // Up to three runs: before, inside and after the selection.
    const std::size_t selFrom = std::clamp(selectionFrom, row.start, row.end);
    const std::size_t selTo = std::clamp(selectionTo, row.start, row.end);
    auto x = [&](std::size_t position) {
        return kMargin + static_cast<qreal>(position - row.start) * charWidth_;
    };
    // The selection background is drawn before the text, which is then drawn over it.
    if (selFrom < selTo) {
        painter.fillRect(QRectF(x(selFrom), y, x(selTo) - x(selFrom), lineHeight_),
                         palette().brush(group, QPalette::Highlight));
    }
    // A selected line break shows as one selected cell after the line.
    if (row.lastOfLine && row.end < text_.Size() && selectionFrom <= row.end &&
        selectionTo > row.end) {
        // Drawn only for a row that ends its line and does not end the text, since the last line
        // has no break to show.
        painter.fillRect(QRectF(x(row.end), y, charWidth_, lineHeight_),
                         palette().brush(group, QPalette::Highlight));
    }
    const struct {
        std::size_t from, to;
        QPalette::ColorRole role;
    } runs[] = {{row.start, selFrom, QPalette::Text},
                {selFrom, selTo, QPalette::HighlightedText},
                {selTo, row.end, QPalette::Text}};
    for (const auto& run : runs) {
        // An empty run is skipped, as when this row holds no part of the selection.
        if (run.from >= run.to) continue;
        painter.setPen(palette().color(group, run.role));
        DrawCells(painter, x(run.from), baseline, run.from, run.to);
    }
}

void LargeTextBox::DrawCells(QPainter& painter, qreal x, qreal baseline, std::size_t from,
                             std::size_t to) const {
    const char16_t* chars = text_.Chars().data();
    // One drawText for the whole run only when every unit is a plain cell in a fixed-pitch font;
    // otherwise each cell is placed by itself.
    const bool plain = fixedPitch_ && std::all_of(chars + from, chars + to,
                                                  [](char16_t c) { return IsPlainCell(c); });
    if (plain) {
        painter.drawText(QPointF(x, baseline), ToQString({chars + from, to - from}));
        return;
    }
    for (std::size_t k = from; k < to; ++k, x += charWidth_) {
        const char16_t c = chars[k];
        // Tabs and spaces leave their single cell empty; a tab takes one cell, with no tab stops.
        if (c == u'\t' || c == u' ') continue;
        if (Utf16::IsHighSurrogate(c) && k + 1 < to && Utf16::IsLowSurrogate(chars[k + 1])) {
            // The pair's character in its first cell; its second cell stays empty.
            painter.drawText(QPointF(x, baseline), ToQString({chars + k, 2}));
            ++k;
            x += charWidth_;
            continue;
        }
        const QChar q(c);
        // QChar::isPrint is false for controls, format characters and unassigned code points,
        // which draw as a box so that their cell is never blank.
        if (!q.isPrint() || q.isSurrogate()) {
            // Controls, format characters and lone surrogates: a small box, so that nothing in
            // the text is invisible.
            const qreal w = charWidth_ * 0.6, h = ascent_ * 0.6;
            painter.drawRect(QRectF(x + (charWidth_ - w) / 2, baseline - h, w, h));
            continue;
        }
        painter.drawText(QPointF(x, baseline), QString(q));
    }
}

// ---- Caret blinking --------------------------------------------------------------------------

void LargeTextBox::RestartBlink() {
    // The caret shows at once after any move or edit. The timer then toggles it every half flash
    // period, and a period of 0 or less stops the blinking.
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

void LargeTextBox::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        // Only the caret's strip is repainted, one pixel wider on each side.
        viewport()->update(CaretRect().toAlignedRect().adjusted(-1, 0, 1, 0));
    } else if (e->timerId() == autoScroll_.timerId()) {
        // Dragging a selection beyond the top or bottom scrolls, faster the farther out.
        const qreal y = lastMousePoint_.y();
        const int height = viewport()->height();
        // The distance beyond the edge sets the speed. At y = -45 with 20 px rows, each tick
        // scrolls -45/20 - 1 = -3 rows; inside the viewport nothing scrolls.
        const int distance = y < 0        ? static_cast<int>(y)
                             : y > height ? static_cast<int>(y) - height
                                          : 0;
        if (distance != 0) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() + distance / lineHeight_ + (distance < 0 ? -1 : 1));
            bool atRowEnd = false;
            // The caret follows the scrolled text under the pointer, so the selection grows as the
            // view moves.
            const std::size_t position = PositionAt(lastMousePoint_, &atRowEnd);
            MoveTo(position, true, atRowEnd);
        }
    } else if (e->timerId() == tripleClick_.timerId()) {
        // The triple-click window has closed, so the next press is a single click again.
        tripleClick_.stop();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

void LargeTextBox::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    RestartBlink();
    viewport()->update();
}

void LargeTextBox::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // paintEvent also checks hasFocus, so the caret stays hidden until focus returns.
    blink_.stop();
    viewport()->update();
}

// ---- Mouse -----------------------------------------------------------------------------------

void LargeTextBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        bool atRowEnd = false;
        const std::size_t position = PositionAt(e->position(), &atRowEnd);
        // A third press counts only within the window started by the double click and near where
        // it happened.
        if (tripleClick_.isActive() && (e->position() - tripleClickPoint_).manhattanLength() <
                                           QApplication::startDragDistance()) {
            // A third click selects the whole line.
            const std::size_t line = text_.LineOf(position);
            // The first move collapses the selection to the line's start, and the second extends
            // it to the line's end.
            MoveTo(text_.LineStart(line), false);
            MoveTo(text_.LineEnd(line), true);
            tripleClick_.stop();
        } else {
            // Shift+click extends the selection from the existing anchor.
            MoveTo(position, e->modifiers() & Qt::ShiftModifier, atRowEnd);
            mouseSelecting_ = true;
        }
        goalColumn_ = kNoColumn;
        lastMousePoint_ = e->position();
        e->accept();
    } else if (e->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // X11: the middle button pastes the selection of whichever program holds it.
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty()) {
            bool atRowEnd = false;
            // The caret first moves to the click point, dropping any selection, so the text is
            // inserted there.
            MoveTo(PositionAt(e->position(), &atRowEnd), false, atRowEnd);
            insertPlainText(text);
        }
        e->accept();
    } else {
        QAbstractScrollArea::mousePressEvent(e);
    }
}

void LargeTextBox::mouseMoveEvent(QMouseEvent* e) {
    if (!mouseSelecting_ || !(e->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(e);
        return;
    }
    lastMousePoint_ = e->position();
    const qreal y = e->position().y();
    if (y < 0 || y > viewport()->height()) {
        // While the pointer is above or below the viewport, timerEvent keeps scrolling every 50
        // ms, using lastMousePoint_.
        if (!autoScroll_.isActive()) autoScroll_.start(50, this);
    } else {
        autoScroll_.stop();
    }
    bool atRowEnd = false;
    const std::size_t position = PositionAt(e->position(), &atRowEnd);
    // Moves only when the position or its row side changed, so a still pointer sends no signals.
    if (position != caret_ || atRowEnd != atRowEnd_) MoveTo(position, true, atRowEnd);
    e->accept();
}

void LargeTextBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && mouseSelecting_) {
        mouseSelecting_ = false;
        autoScroll_.stop();
        // A finished drag selection is offered to other programs.
        SetSelectionClipboard();
        e->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void LargeTextBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    bool atRowEnd = false;
    const auto [from, to] = text_.WordAt(PositionAt(e->position(), &atRowEnd));
    MoveTo(from, false);
    // The word under the pointer becomes the selection, with the caret at its end.
    MoveTo(to, true);
    SetSelectionClipboard();
    tripleClickPoint_ = e->position();
    // Opens the triple-click window: a left press near this point before the interval ends selects
    // the whole line.
    tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    // The double click's own press had started a drag selection. Ending it keeps mouseMoveEvent
    // from changing the word selection.
    mouseSelecting_ = false;
    e->accept();
}

void LargeTextBox::SetSelectionClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection()) {
        // A fresh SelectionMimeData each time; the clipboard takes ownership of it.
        clipboard->setMimeData(new SelectionMimeData(this), QClipboard::Selection);
    }
}

void LargeTextBox::SelectionMaybeChanged(std::size_t oldAnchor, std::size_t oldCaret) {
    if (oldCaret != caret_) {
        emit cursorPositionChanged();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(
                this, static_cast<int>(std::min<std::size_t>(caret_, INT_MAX)));
            QAccessible::updateAccessibility(&event);
        }
    }
    const bool hadSelection = oldAnchor != oldCaret;
    // selectionChanged fires only when a selection existed before or exists now and an end moved.
    // A bare caret that moves emits only cursorPositionChanged.
    if ((hadSelection || hasSelectedText()) && (oldAnchor != anchor_ || oldCaret != caret_)) {
        emit selectionChanged();
    }
}

// ---- Context menu ----------------------------------------------------------------------------

QMenu* LargeTextBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled,
                   void (LargeTextBox::*slot)()) {
        // The shortcut follows a tab, in the platform's notation. A key with no binding adds
        // nothing.
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action =
            menu->addAction(shortcut.isEmpty() ? text : text + QLatin1Char('\t') + shortcut);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const bool selected = hasSelectedText();
    add(tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), &LargeTextBox::undo)
        ->setObjectName(QStringLiteral("edit-undo"));
    add(tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), &LargeTextBox::redo)
        ->setObjectName(QStringLiteral("edit-redo"));
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, selected, &LargeTextBox::cut)
        ->setObjectName(QStringLiteral("edit-cut"));
    add(tr("&Copy"), QKeySequence::Copy, selected, &LargeTextBox::copy)
        ->setObjectName(QStringLiteral("edit-copy"));
    add(tr("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        &LargeTextBox::paste)
        ->setObjectName(QStringLiteral("edit-paste"));
    // Delete has no standard key here, so it is built without the helper.
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("edit-delete"));
    remove->setEnabled(selected);
    connect(remove, &QAction::triggered, this,
            [this] { ReplaceSelection({}, LargeText::EditKind::Other); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, text_.Size() > 0, &LargeTextBox::selectAll)
        ->setObjectName(QStringLiteral("select-all"));
    return menu;
}

void LargeTextBox::contextMenuEvent(QContextMenuEvent* e) {
    // exec blocks until the menu closes, after which unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->exec(e->globalPos());
}

// ---- Input methods ---------------------------------------------------------------------------

void LargeTextBox::inputMethodEvent(QInputMethodEvent* e) {
    if (e->replacementLength() > 0 || !e->commitString().isEmpty()) {
        // The replacement start is relative to the caret. With the caret at 10, start -2 and
        // length 2, the range 8..10 is selected and the commit string then replaces it; while a
        // selection exists, that selection is replaced instead.
        if (e->replacementLength() > 0 && anchor_ == caret_) {
            // The input method replaces characters around the caret.
            const auto size = static_cast<long long>(text_.Size());
            const long long from = std::clamp<long long>(
                static_cast<long long>(caret_) + e->replacementStart(), 0, size);
            const long long to = std::clamp<long long>(from + e->replacementLength(), from, size);
            MoveTo(static_cast<std::size_t>(from), false);
            MoveTo(static_cast<std::size_t>(to), true);
        }
        // With an empty commit string this just removes the range.
        ReplaceSelection(Utf16::ToLf(View(e->commitString())), LargeText::EditKind::Typing);
    }
    // An empty preedit string ends the composition display.
    preedit_ = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant LargeTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The surrounding text is the caret's line, cut to a window around the caret.
    const std::size_t line = text_.LineOf(caret_);
    const std::size_t lineStart = text_.LineStart(line), lineEnd = text_.LineEnd(line);
    // The window holds up to 1000 units on either side of the caret, within its line. A caret at
    // 5000 in a line spanning 3000 to 9000 gives 4000 to 6000.
    const std::size_t from = caret_ - std::min(caret_ - lineStart, kInputMethodContext);
    const std::size_t to = caret_ + std::min(lineEnd - caret_, kInputMethodContext);
    const auto inWindow = [&](std::size_t p) {
        // Positions are counted from the window's start, and a position outside the window reports
        // its nearest end.
        return static_cast<int>(std::clamp(p, from, to) - from);
    };
    switch (query) {
        case Qt::ImEnabled:
            return isEnabled();
        case Qt::ImCursorRectangle:
            // Mapped from viewport to widget coordinates, as the input method expects them.
            return cursorRect().translated(viewport()->pos());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return inWindow(caret_);
        case Qt::ImAnchorPosition:
            return inWindow(anchor_);
        case Qt::ImAbsolutePosition:
            // The absolute position, counted over the whole text rather than the window.
            return static_cast<qlonglong>(caret_);
        case Qt::ImSurroundingText:
            return ToQString(std::u16string_view(text_.Chars()).substr(from, to - from));
        case Qt::ImTextBeforeCursor:
            return ToQString(std::u16string_view(text_.Chars()).substr(from, caret_ - from));
        case Qt::ImTextAfterCursor:
            return ToQString(std::u16string_view(text_.Chars()).substr(caret_, to - caret_));
        case Qt::ImCurrentSelection: {
            const std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
            // A selection reaching outside the window is reported as empty.
            if (a < from || b > to) return QString();  // larger than the window offered
            return ToQString(std::u16string_view(text_.Chars()).substr(a, b - a));
        }
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImReadOnly:
            return false;
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}
