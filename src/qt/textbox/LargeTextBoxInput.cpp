// SPDX-License-Identifier: MIT
// The box's input: keys, mouse, input methods and the context menu.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <cstddef>
#include <memory>

#include "LargeTextBox.h"
#include "QtText.h"
#include "Utf16.h"

namespace {

// Text a key press types: printable characters, with neither Ctrl nor Alt (both together are
// AltGr on some systems) and no Meta. Alt with a letter is the window's access key.
bool TypesText(const QKeyEvent* e) {
    // Text with control characters is refused too. Example: Tab gives "\t" and Enter "\r", both
    // below 0x20, so neither is typed here.
    const QString text = e->text();
    if (text.isEmpty()) return false;
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Ctrl alone or Alt alone blocks typing, while both together pass, so AltGr characters
    // reported as Ctrl+Alt still type.
    if (bool(mods & Qt::ControlModifier) != bool(mods & Qt::AltModifier)) return false;
    if (mods & Qt::MetaModifier) return false;
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Ctrl+Y redoes everywhere, as people know it from other systems; on X11 the standard redo is
// only Ctrl+Shift+Z.
bool IsCtrlY(const QKeyEvent* e) {
    // The keypad modifier is masked off, so Ctrl+Y matches from either key block, while
    // Ctrl+Shift+Y does not.
    return e->key() == Qt::Key_Y && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Up, Down, PgUp and PgDn keep the column the caret had before the first of them.
bool IsVerticalMove(const QKeyEvent* e) {
    // keyPressEvent keeps the goal column only after keys this returns true for.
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

}  // namespace

// ---- Keys ----------------------------------------------------------------------------------

bool LargeTextBox::handleMovementKey(QKeyEvent* e) {
    const std::size_t row = text_.RowOf(caret_, atRowEnd_);
    const LargeText::Row current = text_.RowAt(row);
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // At least one row, so a page move still moves when no row fits in the view.
    const auto page = static_cast<long>(std::max(visibleRowCount(), 1));
    auto scrollPage = [this](long rows) {
        QScrollBar* bar = verticalScrollBar();
        // The bar's value moves by the row count given.
        bar->setValue(bar->value() + static_cast<int>(rows));
    };

    if (e == QKeySequence::MoveToNextChar) {
        // With a selection, Right collapses it to its far end and Left to its near end, without
        // stepping a further character.
        moveTo(from != to ? to : nextCharacter(caret_), false);
    } else if (e == QKeySequence::MoveToPreviousChar) {
        moveTo(from != to ? from : previousCharacter(caret_), false);
    } else if (e == QKeySequence::SelectNextChar) {
        // Extending keeps the anchor and steps the caret by a whole cluster.
        moveTo(nextCharacter(caret_), true);
    } else if (e == QKeySequence::SelectPreviousChar) {
        moveTo(previousCharacter(caret_), true);
    } else if (e == QKeySequence::MoveToNextWord) {
        moveTo(text_.NextWordStart(caret_), false);
    } else if (e == QKeySequence::MoveToPreviousWord) {
        moveTo(text_.PreviousWordStart(caret_), false);
    } else if (e == QKeySequence::SelectNextWord) {
        moveTo(text_.NextWordStart(caret_), true);
    } else if (e == QKeySequence::SelectPreviousWord) {
        moveTo(text_.PreviousWordStart(caret_), true);
    } else if (e == QKeySequence::MoveToNextLine || e == QKeySequence::SelectNextLine) {
        moveByRows(1, e == QKeySequence::SelectNextLine);
    } else if (e == QKeySequence::MoveToPreviousLine || e == QKeySequence::SelectPreviousLine) {
        moveByRows(-1, e == QKeySequence::SelectPreviousLine);
    } else if (e == QKeySequence::MoveToNextPage || e == QKeySequence::SelectNextPage) {
        // The view is scrolled by a page before the caret moves the same number of rows.
        scrollPage(page);
        moveByRows(page, e == QKeySequence::SelectNextPage);
    } else if (e == QKeySequence::MoveToPreviousPage || e == QKeySequence::SelectPreviousPage) {
        scrollPage(-page);
        moveByRows(-page, e == QKeySequence::SelectPreviousPage);
    } else if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::SelectStartOfLine) {
        // Home and End work on the screen row, not the whole line.
        moveTo(current.start, e == QKeySequence::SelectStartOfLine);
    } else if (e == QKeySequence::MoveToEndOfLine || e == QKeySequence::SelectEndOfLine) {
        // End sets atRowEnd on a wrapped row, so the caret stays at its end instead of jumping to
        // the next row's start.
        moveTo(current.end, e == QKeySequence::SelectEndOfLine, !current.lastOfLine);
    } else if (e == QKeySequence::MoveToStartOfBlock || e == QKeySequence::SelectStartOfBlock) {
        // The block keys go to the start or end of the whole line between breaks.
        moveTo(text_.LineStart(current.line), e == QKeySequence::SelectStartOfBlock);
    } else if (e == QKeySequence::MoveToEndOfBlock || e == QKeySequence::SelectEndOfBlock) {
        moveTo(text_.LineEnd(current.line), e == QKeySequence::SelectEndOfBlock);
    } else if (e == QKeySequence::MoveToStartOfDocument ||
               e == QKeySequence::SelectStartOfDocument) {
        moveTo(0, e == QKeySequence::SelectStartOfDocument);
    } else if (e == QKeySequence::MoveToEndOfDocument || e == QKeySequence::SelectEndOfDocument) {
        moveTo(text_.Size(), e == QKeySequence::SelectEndOfDocument);
    } else {
        return false;
    }
    return true;
}

bool LargeTextBox::handleEditingKey(QKeyEvent* e) {
    using Kind = LargeText::EditKind;
    // Keys are tried in this order, and the first that matches wins.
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
        // Ctrl+Y redoes as well, wherever the platform's own redo key differs.
        redo();
    } else if (e == QKeySequence::Delete) {
        // Delete removes the whole cluster after the caret, or the selection if there is one.
        deleteTo(nextCharacter(caret_), Kind::DeleteForward);
    } else if (e == QKeySequence::DeleteEndOfWord) {
        deleteTo(text_.NextWordStart(caret_), Kind::Other);
    } else if (e == QKeySequence::DeleteStartOfWord) {
        deleteTo(text_.PreviousWordStart(caret_), Kind::Other);
    } else if (e == QKeySequence::InsertParagraphSeparator ||
               e == QKeySequence::InsertLineSeparator) {
        // A new line is an undo step of its own, as in Qt's boxes.
        replaceSelection(u"\n", Kind::Other);
    } else if (e->key() == Qt::Key_Backspace &&
               !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        deleteTo(previousCharacter(caret_), Kind::DeleteBackward);
    } else {
        return false;
    }
    return true;
}

// Keys are tried in turn: Shift+F10, movement, editing, then typed text; anything left is ignored
// so it goes to the parent.
void LargeTextBox::keyPressEvent(QKeyEvent* e) {
    // Only Shift exactly, so Ctrl+Shift+F10 and others do not open the menu.
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) {
        // Shift+F10 opens the context menu, as the Menu key does: at the caret, through the
        // same route, so that a menu the window gives the box opens too.
        const QPoint at = cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport(), &menu);
        e->accept();
        return;
    }
    if (handleMovementKey(e)) {
        // Any movement key other than Up, Down, PgUp and PgDn forgets the goal column, so the next
        // vertical move starts from the new column.
        goalColumn_ = IsVerticalMove(e) ? goalColumn_ : kNoColumn;
        // Shift-extended moves update PRIMARY with the new selection.
        if (e->modifiers() & Qt::ShiftModifier) setSelectionClipboard();
        e->accept();
        return;
    }
    if (handleEditingKey(e)) {
        e->accept();
        return;
    }
    if (TypesText(e)) {
        // Typed text needs no LF conversion, since TypesText refused control characters.
        replaceSelection(ViewOf(e->text()), LargeText::EditKind::Typing);
        e->accept();
        return;
    }
    // Ignoring lets Qt pass the key to the parent widget.
    e->ignore();
}

bool LargeTextBox::event(QEvent* e) {
    // Accepting a ShortcutOverride makes Qt deliver the key as a key press to this box rather than
    // fire a matching window shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys the box handles itself win over the window's shortcuts (the buttons have Alt
        // access keys; a box must keep Ctrl+C, Delete, Home and typing).
        auto* key = static_cast<QKeyEvent*>(e);
        // Movement, editing and selection keys this box claims over window shortcuts.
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
        const bool own = std::any_of(std::begin(kOwn), std::end(kOwn),
                                     [key](QKeySequence::StandardKey k) { return key == k; });
        // Alt with a letter makes TypesText false, so the window's access key still works.
        if (own || IsCtrlY(key) || TypesText(key)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// ---- Mouse -----------------------------------------------------------------------------------

void LargeTextBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Pressing focuses the box first, so keys that follow go to it.
        setFocus(Qt::MouseFocusReason);
        bool atRowEnd = false;
        const std::size_t position = pointPosition(e->position(), &atRowEnd);
        // The character under the pointer, rather than the gap nearest it.
        const std::size_t under =
            pointPosition(e->position() - QPointF(charWidth_ / 2, 0), nullptr);
        const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
        wordSelecting_ = false;
        // The timer runs only after a double click, and the third press must land within the drag
        // distance of it.
        if (tripleClick_.isActive() && (e->position() - tripleClickPoint_).manhattanLength() <
                                           QApplication::startDragDistance()) {
            // A third click selects the whole line with its line break.
            const std::size_t line = text_.LineOf(position);
            const bool lastLine = line + 1 == text_.LineCount();
            // Anchor at the line's start, caret after its break; the last line has no break to
            // include.
            moveTo(text_.LineStart(line), false);
            moveTo(text_.LineEnd(line) + (lastLine ? 0 : 1), true);
            tripleClick_.stop();
        } else if (!(e->modifiers() & Qt::ShiftModifier) && from <= under && under < to) {
            // On the selection: a drag may start; a click without one puts the caret there.
            dragPending_ = true;
            dragStartPoint_ = e->position();
        } else {
            // Shift extends from the anchor; mouseSelecting_ makes later moves extend the
            // selection too.
            moveTo(position, e->modifiers() & Qt::ShiftModifier, atRowEnd);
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
            // The caret goes to the click first, ending any selection, so the text is inserted
            // there rather than over what was selected.
            moveTo(pointPosition(e->position(), &atRowEnd), false, atRowEnd);
            insertPlainText(text);
        }
        e->accept();
    } else {
        QAbstractScrollArea::mousePressEvent(e);
    }
}

void LargeTextBox::mouseMoveEvent(QMouseEvent* e) {
    // Example: with a drag distance of 10, moving 6 right and 3 down (9) does nothing yet; 7 and 3
    // (10) starts the drag, and exec blocks until it ends.
    if (dragPending_ && (e->buttons() & Qt::LeftButton)) {
        if ((e->position() - dragStartPoint_).manhattanLength() >=
            QApplication::startDragDistance()) {
            dragPending_ = false;
            startDrag();
        }
        e->accept();
        return;
    }
    if (!mouseSelecting_ || !(e->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(e);
        return;
    }
    lastMousePoint_ = e->position();
    const qreal y = e->position().y();
    // Above or below the viewport, a 50 ms timer keeps scrolling; lastMousePoint_ tells it where
    // the pointer is.
    if (y < 0 || y > viewport()->height()) {
        if (!autoScroll_.isActive()) autoScroll_.start(50, this);
    } else {
        autoScroll_.stop();
    }
    bool atRowEnd = false;
    const std::size_t position = pointPosition(e->position(), &atRowEnd);
    if (wordSelecting_) {
        // After a double click the selection grows by whole words, from the word clicked.
        const auto [from, to] = text_.WordAt(position);
        // Example: after a double click on "bar" at 4..7 of "foo bar baz", dragging onto "foo"
        // selects 7 back to 0, onto "baz" selects 4..11, within "bar" keeps 4..7.
        if (position < wordFrom_) {
            setSelection(static_cast<qsizetype>(wordTo_), static_cast<qsizetype>(from));
        } else {
            setSelection(static_cast<qsizetype>(wordFrom_),
                         static_cast<qsizetype>(std::max(to, wordTo_)));
        }
    } else if (position != caret_ || atRowEnd != atRowEnd_) {
        moveTo(position, true, atRowEnd);
    }
    e->accept();
}

void LargeTextBox::mouseReleaseEvent(QMouseEvent* e) {
    // A click on the selection with no drag drops the selection and puts the caret under the
    // pointer.
    if (e->button() == Qt::LeftButton && dragPending_) {
        dragPending_ = false;
        bool atRowEnd = false;
        moveTo(pointPosition(e->position(), &atRowEnd), false, atRowEnd);
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && mouseSelecting_) {
        mouseSelecting_ = false;
        wordSelecting_ = false;
        autoScroll_.stop();
        // PRIMARY is set once, when the drag selection ends, not on every move.
        setSelectionClipboard();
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
    // The first press of a double click on a selection set a pending drag; the word selection
    // replaces it.
    dragPending_ = false;
    bool atRowEnd = false;
    const auto [from, to] = text_.WordAt(pointPosition(e->position(), &atRowEnd));
    // Anchor at the word's start, caret at its end.
    moveTo(from, false);
    moveTo(to, true);
    setSelectionClipboard();
    tripleClickPoint_ = e->position();
    // The triple-click window lasts one double-click interval; mousePressEvent checks it.
    tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    wordSelecting_ = true;
    wordFrom_ = from;
    wordTo_ = to;
    // Word selection and mouse selection are both on, so moving with the button held grows the
    // selection by whole words.
    mouseSelecting_ = true;
    e->accept();
}

// ---- Context menu ----------------------------------------------------------------------------

QMenu* LargeTextBox::createStandardContextMenu() {
    // A new menu each time, with the box as parent; contextMenuEvent deletes it after use.
    auto* menu = new QMenu(this);
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled,
                   void (LargeTextBox::*slot)()) {
        // The tab before the platform's shortcut text puts the shortcut in the menu's shortcut
        // column; with none on this platform the label stands alone.
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action =
            menu->addAction(shortcut.isEmpty() ? text : text + QLatin1Char('\t') + shortcut);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const bool selected = hasSelectedText();
    // Enabled states are read once, when the menu is built.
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
    // Delete is added without the helper, so its label carries no shortcut; it removes the
    // selection as one Other edit.
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("edit-delete"));
    remove->setEnabled(selected);
    connect(remove, &QAction::triggered, this,
            [this] { replaceSelection({}, LargeText::EditKind::Other); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, text_.Size() > 0, &LargeTextBox::selectAll)
        ->setObjectName(QStringLiteral("select-all"));
    return menu;
}

void LargeTextBox::contextMenuEvent(QContextMenuEvent* e) {
    // exec blocks until the menu closes, after which the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->exec(e->globalPos());
}

// ---- Input methods ---------------------------------------------------------------------------

void LargeTextBox::inputMethodEvent(QInputMethodEvent* e) {
    if (e->replacementLength() > 0 || !e->commitString().isEmpty()) {
        // A replacement counts from the caret, and is taken only with no selection; otherwise the
        // commit replaces the selection. Example: caret 10, start -2, length 2 selects 8..10;
        // caret 1, start -3 clamps to 0..2.
        if (e->replacementLength() > 0 && anchor_ == caret_) {
            // The input method replaces characters around the caret.
            const auto size = static_cast<long long>(text_.Size());
            const long long from = std::clamp<long long>(
                static_cast<long long>(caret_) + e->replacementStart(), 0, size);
            const long long to = std::clamp<long long>(from + e->replacementLength(), from, size);
            moveTo(static_cast<std::size_t>(from), false);
            moveTo(static_cast<std::size_t>(to), true);
        }
        // An empty commit with a replacement deletes the selected range; a commit is converted to
        // LF and recorded as typing.
        replaceSelection(Utf16::ToLf(ViewOf(e->commitString())), LargeText::EditKind::Typing);
    }
    // The preedit string replaces the previous one each event; an empty one clears it.
    preedit_ = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant LargeTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The surrounding text is the caret's line, cut to a window around the caret.
    const std::size_t line = text_.LineOf(caret_);
    const std::size_t lineStart = text_.LineStart(line), lineEnd = text_.LineEnd(line);
    const std::size_t from = caret_ - std::min(caret_ - lineStart, kInputMethodContext);
    const std::size_t to = caret_ + std::min(lineEnd - caret_, kInputMethodContext);
    const auto inWindow = [&](std::size_t p) {
        // Positions outside the window are clamped to its edges, so a far anchor reports as the
        // window's edge.
        return static_cast<int>(std::clamp(p, from, to) - from);
    };
    switch (query) {
        case Qt::ImEnabled:
            return isEnabled();
        case Qt::ImCursorRectangle:
            // cursorRect is in viewport coordinates; shifting by the viewport's offset gives this
            // widget's coordinates.
            return cursorRect().translated(viewport()->pos());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return inWindow(caret_);
        case Qt::ImAnchorPosition:
            return inWindow(anchor_);
        case Qt::ImAbsolutePosition:
            // Unlike the windowed positions, this is the caret's position in the whole text.
            return static_cast<qlonglong>(caret_);
        case Qt::ImSurroundingText:
            return QStringOf(text_, from, to);
        case Qt::ImTextBeforeCursor:
            return QStringOf(text_, from, caret_);
        case Qt::ImTextAfterCursor:
            return QStringOf(text_, caret_, to);
        case Qt::ImCurrentSelection: {
            const std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
            // A selection reaching past the window is reported as empty rather than cut.
            if (a < from || b > to) return QString();  // larger than the window offered
            return QStringOf(text_, a, b);
        }
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImReadOnly:
            return false;
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}
