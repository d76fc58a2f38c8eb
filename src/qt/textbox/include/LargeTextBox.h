// SPDX-License-Identifier: MIT
// An editable plain-text box that stays quick with texts of many megabytes, even as one single
// line: the font is monospaced, so a long line is wrapped at the box's width by arithmetic, and
// only the rows in view are ever laid out and drawn.
//
// It does what people expect of a text box: typing and deleting, a blinking caret, selection by
// mouse and Shift+keys, the standard shortcuts (Ctrl+A/C/X/V/Z/Y and the rest), a context menu,
// scroll bar and wheel, Home/End/PgUp/PgDn, input methods, drag and drop, and X11's PRIMARY
// selection. Tab moves the focus on; Alt with a letter is left to the window's access keys.
//
// Its text has LF line breaks (as Qt's own boxes do); Text and SetText speak the program's
// CR LF. Every character is kept as given, no-break spaces included.
//
// LargeTextBox.cpp holds the widget's text, editing and caret movement, LargeTextBoxView.cpp its
// layout, painting and blinking caret, LargeTextBoxInput.cpp its input (keys, mouse, input
// methods, context menu), LargeTextBoxDrag.cpp drag and drop (dropped files are handed to the
// window), and LargeTextBoxCharacters.cpp the grapheme clusters the caret steps over; the
// accessibility adapter and the data handed to other programs are classes of their own.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "LargeText.h"

class QMenu;
class QMimeData;
class QPainter;
class SelectionMimeData;

class LargeTextBox : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit LargeTextBox(QWidget* parent = nullptr);
    ~LargeTextBox() override;

    // The whole text, each line break as CR LF.
    std::u16string Text() const;
    // The same as Windows-1252 bytes, one a character, while the box holds its text so (as it
    // does while every character has such a byte); nothing otherwise.
    std::optional<std::string> NarrowText() const;
    // Replaces the whole text; CR LF, a lone CR and a lone LF each become one line break. The
    // caret goes to the start and the undo history is forgotten. This and replaceAllText throw
    // std::bad_alloc when memory runs out, and then leave the box as it was.
    void SetText(const std::u16string& text);

    // Replaces the whole text as one step that Ctrl+Z takes back, keeping the history before it
    // (within the budget of LargeText::ReplaceAll). With join, a replacement right after another
    // one is part of its step, so that Ctrl+Z goes back to the text from before the first.
    void replaceAllText(const std::u16string& text, bool join);
    // The same for a text the caller gives up: its storage becomes the box's. A lineLength other
    // than 0 says it is lines of that many characters each followed by CR LF (see
    // LargeText::ReplaceAllOwned).
    void replaceAllText(std::u16string&& text, bool join, std::size_t lineLength = 0);
    // The same for Windows-1252 bytes, one a character; here lines of lineLength characters are
    // each followed by LF (see LargeText::ReplaceAllNarrow).
    void replaceAllNarrow(std::string&& text, bool join, std::size_t lineLength = 0);

    // The text with LF line breaks, as Qt's plain-text boxes have it.
    QString toPlainText() const;

    // Lines, counting an empty last one.
    int blockCount() const;

    // Caret and selection, as positions in the LF text.
    qsizetype cursorPosition() const { return static_cast<qsizetype>(caret_); }
    qsizetype anchorPosition() const { return static_cast<qsizetype>(anchor_); }
    void setSelection(qsizetype anchor, qsizetype position);
    bool hasSelectedText() const { return anchor_ != caret_; }
    QString selectedText() const;

    bool isUndoAvailable() const { return text_.CanUndo(); }
    bool isRedoAvailable() const { return text_.CanRedo(); }

    // Layout, for tests: characters per row, the first row in view, rows in view, the caret's
    // rectangle in the viewport.
    int columnCount() const { return static_cast<int>(text_.Columns()); }
    int firstVisibleRow() const;
    int visibleRowCount() const;
    int rowCount() const { return static_cast<int>(text_.RowCount()); }
    QRect cursorRect() const;

    // Where a position is drawn (viewport coordinates), and the position nearest a point.
    QRect characterRect(qsizetype position) const;
    qsizetype positionAt(QPoint viewportPoint) const;
    // Scrolls so that the row of a position is in view; the caret stays.
    void scrollToPosition(qsizetype position);
    // Characters from..to of the LF text, and how many there are.
    QString textRange(qsizetype from, qsizetype to) const;
    qsizetype characterCount() const { return static_cast<qsizetype>(text_.Size()); }
    // Replaces the characters from..to (LF text) as one edit, as an assistive tool may.
    void replaceRange(qsizetype from, qsizetype to, const QString& text);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Undo, Redo, Cut, Copy, Paste, Delete and Select All; the caller owns it.
    QMenu* createStandardContextMenu();

    // Puts text (line breaks of any kind) in at position, selected, as one edit: what a drop
    // does.
    void insertDropped(qsizetype position, std::u16string_view text);

  public slots:
    void selectAll();
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    void clear();
    void insertPlainText(const QString& text);

  signals:
    // Files or other addresses were dropped (a drop of several, or of a remote one, too); what
    // becomes of them is the window's business.
    void urlsDropped(const QList<QUrl>& urls);
    void textChanged();
    void selectionChanged();
    void cursorPositionChanged();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    static constexpr std::size_t kNoColumn = std::numeric_limits<std::size_t>::max();

    // Editing: the selection (or nothing, at the caret) replaced by text with LF breaks.
    void assign(std::u16string_view text);
    void afterWholeText(std::size_t oldAnchor, std::size_t oldCaret);
    void replaceSelection(std::u16string_view text, LargeText::EditKind kind);
    void deleteTo(std::size_t position, LargeText::EditKind kind);
    void afterEdit(LargeText::Caret caret);

    // Caret movement; keepAnchor extends the selection.
    void moveTo(std::size_t position, bool keepAnchor, bool atRowEnd = false);
    void moveByRows(long rows, bool keepAnchor);
    bool handleMovementKey(QKeyEvent* event);
    bool handleEditingKey(QKeyEvent* event);

    // Layout.
    void updateMetrics();
    void updateLayout();
    void updateScrollBar();
    void ensureCaretVisible();
    void ensureRowVisible(std::size_t row);
    std::size_t topRow() const;
    std::size_t pointPosition(QPointF point, bool* atRowEnd) const;
    QRectF caretRect() const;
    // The nearest boundary of a character as people see it (a grapheme cluster) at or before
    // position, and the boundaries either side of one.
    std::size_t snap(std::size_t position) const;
    std::size_t nextCharacter(std::size_t position) const;
    std::size_t previousCharacter(std::size_t position) const;
    void drawRow(QPainter& painter, const LargeText::Row& row, qreal y, std::size_t selectionFrom,
                 std::size_t selectionTo) const;
    void drawCells(QPainter& painter, const LargeText::Row& row, qreal baseline, std::size_t from,
                   std::size_t to) const;

    void restartBlink();
    void setSelectionClipboard();
    // Before the selection goes or the text changes: PRIMARY keeps the selected text.
    void keepPrimary();
    // Dragging the selection out, and text or a file dropped in.
    void startDrag();
    bool acceptsDrop(const QMimeData* data) const;
    void selectionMaybeChanged(std::size_t oldAnchor, std::size_t oldCaret);

    LargeText text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    bool atRowEnd_ = false;               // at a wrap, the caret shows at the end of the row above
    std::size_t goalColumn_ = kNoColumn;  // kept while moving up and down

    qreal charWidth_ = 7;
    int lineHeight_ = 14;
    int ascent_ = 11;
    bool fixedPitch_ = true;
    static constexpr int kMargin = 4;

    QBasicTimer blink_;
    bool caretShown_ = true;
    QBasicTimer autoScroll_;
    QPointF lastMousePoint_;
    bool mouseSelecting_ = false;
    QBasicTimer tripleClick_;
    QPointF tripleClickPoint_;
    QString preedit_;

    // A double click selects words, and dragging on from it extends the selection by words.
    bool wordSelecting_ = false;
    std::size_t wordFrom_ = 0, wordTo_ = 0;
    // A press inside the selection may start a drag once the mouse moves far enough.
    bool dragPending_ = false;
    QPointF dragStartPoint_;
    // Where a drop would go while something is dragged over the box.
    std::optional<std::size_t> dropCaret_;
    bool droppedInside_ = false;  // the drag that this box started ended in a drop on it
    QPointer<SelectionMimeData> primary_;
};
