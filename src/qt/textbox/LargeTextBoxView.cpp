// SPDX-License-Identifier: MIT
// The text box as it is seen: rows laid out at the box's width, the scroll bar, painting, and
// the caret's blink.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "LargeTextBox.h"
#include "QtText.h"
#include "Utf16.h"

namespace {

// Characters every monospaced font draws one cell wide: a row made only of these is drawn in
// one go; any other row cell by cell, so that the arithmetic of the layout holds whatever the
// font does with the rest (combining marks, wide or missing glyphs, controls, soft hyphens).
bool IsPlainCell(char16_t c) {
    // Printable ASCII and the Latin-1 range from no-break space on, minus the soft hyphen: 'é'
    // (0xE9) counts as plain, a combining accent such as 0x0301 does not.
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF && c != 0xAD);
}

}  // namespace

// ---- Layout ----------------------------------------------------------------------------------

void LargeTextBox::updateMetrics() {
    const QFontMetricsF metrics(font());
    // The advance of a long run, as text layout places it, rather than one glyph's rounded width.
    charWidth_ = metrics.horizontalAdvance(QString(100, QLatin1Char('x'))) / 100;
    // Divisions by charWidth_ in the layout, point mapping and drawing rely on it being positive.
    if (charWidth_ <= 0) charWidth_ = 1;
    // At least 1, since visibleRowCount, pointPosition and paintEvent divide by lineHeight_.
    lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
    ascent_ = qCeil(metrics.ascent());
    // Only a fixed-pitch font lets drawCells draw a plain run with one drawText call.
    fixedPitch_ = QFontInfo(font()).fixedPitch();
}

void LargeTextBox::updateLayout() {
    // Keep the first character in view in view.
    const std::size_t topPosition = text_.RowAt(topRow()).start;
    const qreal width = viewport()->width() - 2 * kMargin;
    // For example, 800 pixels inside the margins at 8.4 pixels per character gives floor(95.2) =
    // 95 columns; a box narrower than one character still gets 1.
    text_.SetColumns(static_cast<std::size_t>(std::max(1.0, std::floor(width / charWidth_))));
    // The range must follow the new row count before setValue, or the value would be clamped to
    // the old range.
    updateScrollBar();
    verticalScrollBar()->setValue(static_cast<int>(text_.RowOf(topPosition, false)));
    viewport()->update();
}

void LargeTextBox::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleRowCount();
    const auto rows = static_cast<long long>(text_.RowCount());
    // The maximum lets the last row reach the bottom of the view, not the top: 1000 rows with 40
    // visible gives 0..960, and a text shorter than the view gives 0..0.
    bar->setRange(0, static_cast<int>(std::clamp<long long>(rows - visible, 0, INT_MAX)));
    bar->setPageStep(std::max(visible, 1));
    bar->setSingleStep(1);
}

int LargeTextBox::visibleRowCount() const {
    // Integer division leaves out a partly shown row: 410 pixels at 20 per row shows 20 rows.
    return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight_);
}

int LargeTextBox::firstVisibleRow() const {
    return verticalScrollBar()->value();
}

std::size_t LargeTextBox::topRow() const {
    // The same scroll bar value as firstVisibleRow, kept non-negative for unsigned row arithmetic.
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void LargeTextBox::ensureCaretVisible() {
    ensureRowVisible(text_.RowOf(caret_, atRowEnd_));
}

void LargeTextBox::scrollToPosition(qsizetype position) {
    ensureRowVisible(text_.RowOf(static_cast<std::size_t>(std::clamp<qsizetype>(
                                     position, 0, static_cast<qsizetype>(text_.Size()))),
                                 false));
}

// Scrolls as little as possible: a row above the view becomes the top, a row below becomes the
// bottom. With top 100, 40 visible and row 150, the value becomes 111, showing rows 111 to 150.
void LargeTextBox::ensureRowVisible(std::size_t row) {
    const std::size_t top = topRow();
    const auto visible = static_cast<std::size_t>(visibleRowCount());
    if (row < top) {
        verticalScrollBar()->setValue(static_cast<int>(row));
    } else if (row >= top + visible) {
        verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
    }
}

void LargeTextBox::scrollContentsBy(int, int) {
    // Painting places rows from the scroll bar value, so the whole viewport is redrawn rather than
    // shifted.
    viewport()->update();
}

void LargeTextBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateLayout();
}

void LargeTextBox::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Metrics first, because updateLayout divides by the new charWidth_.
        updateMetrics();
        updateLayout();
    } else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange ||
               e->type() == QEvent::ActivationChange) {
        // These change the colour group drawRow picks, but not the layout.
        viewport()->update();
    }
}

std::size_t LargeTextBox::pointPosition(QPointF point, bool* atRowEnd) const {
    // Negative above the text, as during a drag past the top; the clamp below then puts the point
    // on row 0.
    const long long rowOffset =
        static_cast<long long>(std::floor((point.y() - kMargin) / lineHeight_));
    const auto rows = static_cast<long long>(text_.RowCount());
    // Any point below the last row maps to the end of the text.
    if (static_cast<long long>(topRow()) + rowOffset >= rows) {
        // Below the last line: the end of the text.
        if (atRowEnd) *atRowEnd = false;
        return text_.Size();
    }
    const auto row = static_cast<std::size_t>(
        std::clamp<long long>(static_cast<long long>(topRow()) + rowOffset, 0, rows - 1));
    const LargeText::Row r = text_.RowAt(row);
    const std::size_t position = snap(text_.PositionAtCell(r, (point.x() - kMargin) / charWidth_));
    // True only when the point falls at the end of a wrapped row that continues on the next, so
    // that RowOf keeps the caret at the end of this row.
    if (atRowEnd) *atRowEnd = position == r.end && !r.lastOfLine;
    return position;
}

QRectF LargeTextBox::caretRect() const {
    const std::size_t row = text_.RowOf(caret_, atRowEnd_);
    const LargeText::Row r = text_.RowAt(row);
    const qreal x = kMargin + static_cast<qreal>(text_.CellOf(r, caret_)) * charWidth_;
    const qreal y =
        kMargin + (static_cast<qreal>(row) - static_cast<qreal>(topRow())) * lineHeight_;
    // One pixel wide and a full row high; y goes outside the viewport when the caret's row is
    // scrolled out of view.
    return {x, y, 1, static_cast<qreal>(lineHeight_)};
}

QRect LargeTextBox::cursorRect() const {
    return caretRect().toAlignedRect();
}

QRect LargeTextBox::characterRect(qsizetype position) const {
    const auto p = static_cast<std::size_t>(
        std::clamp<qsizetype>(position, 0, static_cast<qsizetype>(text_.Size())));
    const std::size_t row = text_.RowOf(p, false);
    const LargeText::Row r = text_.RowAt(row);
    const std::size_t cell = text_.CellOf(r, p);
    const qreal x = kMargin + static_cast<qreal>(cell) * charWidth_;
    const qreal y =
        kMargin + (static_cast<qreal>(row) - static_cast<qreal>(topRow())) * lineHeight_;
    // The cells the character takes, given the cell it starts in; past the row's last character (a
    // line break or the end of the text) one cell is used.
    const std::size_t cells = p < r.end ? text_.CellWidth(text_.At(p), cell) : 1;
    return QRectF(x, y, static_cast<qreal>(cells) * charWidth_, lineHeight_).toAlignedRect();
}

qsizetype LargeTextBox::positionAt(QPoint viewportPoint) const {
    return static_cast<qsizetype>(pointPosition(viewportPoint, nullptr));
}

void LargeTextBox::replaceRange(qsizetype from, qsizetype to, const QString& text) {
    const auto size = static_cast<qsizetype>(text_.Size());
    from = std::clamp<qsizetype>(from, 0, size);
    to = std::clamp<qsizetype>(to, from, size);
    // Called before anchor_ and caret_ move, while the old selection is still in place.
    keepPrimary();
    anchor_ = snap(static_cast<std::size_t>(from));
    caret_ = snap(static_cast<std::size_t>(to));
    // The new text has its line breaks turned into LF before going in as one edit.
    replaceSelection(Utf16::ToLf(ViewOf(text)), LargeText::EditKind::Other);
}

QString LargeTextBox::textRange(qsizetype from, qsizetype to) const {
    const auto size = static_cast<qsizetype>(text_.Size());
    from = std::clamp<qsizetype>(from, 0, size);
    // to is clamped against from, so a reversed range yields an empty string.
    to = std::clamp<qsizetype>(to, from, size);
    return QStringOf(text_, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

// ---- Painting --------------------------------------------------------------------------------

void LargeTextBox::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setClipRect(e->rect());
    const std::size_t top = topRow();
    const std::size_t rows = text_.RowCount();
    // The anchor may come after the caret, so the selection is put in order.
    const std::size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    // Only rows meeting the exposed rectangle are drawn: with lineHeight_ 20, a band 45 to 84
    // pixels below the margin paints rows 2 to 4 past the top.
    const int first = std::max(0, (e->rect().top() - kMargin) / lineHeight_);
    const int last = (e->rect().bottom() - kMargin) / lineHeight_;
    // Stops at the text's last row even when the exposed area reaches further down.
    for (int k = first; k <= last && top + static_cast<std::size_t>(k) < rows; ++k) {
        const LargeText::Row row = text_.RowAt(top + static_cast<std::size_t>(k));
        drawRow(painter, row, kMargin + k * lineHeight_, from, to);
    }

    const QRectF caret = caretRect();
    if (!preedit_.isEmpty()) {
        // Text being composed by an input method, shown at the caret over what follows it.
        const QRectF area(caret.left(), caret.top(),
                          static_cast<qreal>(preedit_.size()) * charWidth_, lineHeight_);
        // Filling with the base colour hides the text underneath; the width counts UTF-16 units,
        // one cell each.
        painter.fillRect(area, palette().brush(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPointF(area.left(), area.top() + ascent_), preedit_);
        painter.drawLine(
            QLineF(area.bottomLeft() - QPointF(0, 1), area.bottomRight() - QPointF(0, 1)));
    }
    // Drawn after the rows so it lies on top, and only with focus and in the shown half of the
    // blink.
    if (hasFocus() && caretShown_) {
        painter.fillRect(caret, palette().color(QPalette::Text));
    }
    if (dropCaret_) {
        // Where a drop would go.
        const QRect at = characterRect(static_cast<qsizetype>(*dropCaret_));
        painter.fillRect(QRect(at.left(), at.top(), 2, at.height()),
                         palette().color(QPalette::Text));
    }
}

void LargeTextBox::drawRow(QPainter& painter, const LargeText::Row& row, qreal y,
                           std::size_t selectionFrom, std::size_t selectionTo) const {
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const qreal baseline = y + ascent_;
    // Up to three runs: before, inside and after the selection.
    const std::size_t selFrom = std::clamp(selectionFrom, row.start, row.end);
    const std::size_t selTo = std::clamp(selectionTo, row.start, row.end);
    auto x = [&](std::size_t position) {
        return kMargin + static_cast<qreal>(text_.CellOf(row, position)) * charWidth_;
    };
    if (selFrom < selTo) {
        painter.fillRect(QRectF(x(selFrom), y, x(selTo) - x(selFrom), lineHeight_),
                         palette().brush(group, QPalette::Highlight));
    }
    // A selected line break shows as one selected cell after the line.
    if (row.lastOfLine && row.end < text_.Size() && selectionFrom <= row.end &&
        selectionTo > row.end) {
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
        // Runs left empty by the clamping are skipped.
        if (run.from >= run.to) continue;
        painter.setPen(palette().color(group, run.role));
        drawCells(painter, row, baseline, run.from, run.to);
    }
}

void LargeTextBox::drawCells(QPainter& painter, const LargeText::Row& row, qreal baseline,
                             std::size_t from, std::size_t to) const {
    // The run's characters alone, as UTF-16 whatever form the text holds them in.
    const QString run = QStringOf(text_, from, to);
    const auto* chars = reinterpret_cast<const char16_t*>(run.utf16());
    const std::size_t n = to - from;
    std::size_t cell = text_.CellOf(row, from);
    // Any character outside IsPlainCell, or a proportional font, sends the whole run through the
    // per-cell loop below.
    const bool plain =
        fixedPitch_ && std::all_of(chars, chars + n, [](char16_t c) { return IsPlainCell(c); });
    if (plain) {
        painter.drawText(QPointF(kMargin + static_cast<qreal>(cell) * charWidth_, baseline), run);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t c = chars[k];
        const qreal x = kMargin + static_cast<qreal>(cell) * charWidth_;
        // The cell advances before the skip, so tabs and spaces still take their cells while
        // nothing is drawn.
        cell += text_.CellWidth(c, cell);
        if (c == u'\t' || c == u' ') continue;
        // Only a high surrogate followed by a low one within the run is treated as a pair.
        if (Utf16::IsHighSurrogate(c) && k + 1 < n && Utf16::IsLowSurrogate(chars[k + 1])) {
            // The pair's character in its first cell; its second cell stays empty.
            painter.drawText(QPointF(x, baseline), QStringOf({chars + k, 2}));
            // The low surrogate is consumed here without a CellWidth call of its own; its one cell
            // is added by hand.
            ++k;
            cell += 1;
            continue;
        }
        const QChar q(c);
        // Lone surrogates, from either half of a broken pair, land here as well.
        if (!q.isPrint() || q.isSurrogate()) {
            // Controls, format characters and lone surrogates: a small box, so that nothing in
            // the text is invisible.
            const qreal w = charWidth_ * 0.6, h = ascent_ * 0.6;
            // Six tenths of the cell's width and of the ascent, centred in the cell and resting on
            // the baseline.
            painter.drawRect(QRectF(x + (charWidth_ - w) / 2, baseline - h, w, h));
            continue;
        }
        painter.drawText(QPointF(x, baseline), QString(q));
    }
}

// ---- Caret blinking --------------------------------------------------------------------------

void LargeTextBox::restartBlink() {
    // Shown at once, so a caret that just moved is never caught in its hidden phase.
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        // A whole flash is one shown and one hidden phase, so the timer ticks at half of it; a
        // flash time of 0 or less stops blinking and leaves the caret shown.
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

void LargeTextBox::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        // Only the caret's area is repainted, widened by a pixel on each side to cover the
        // rounding of its aligned rectangle.
        viewport()->update(caretRect().toAlignedRect().adjusted(-1, 0, 1, 0));
    } else if (e->timerId() == autoScroll_.timerId()) {
        // Dragging a selection beyond the top or bottom scrolls, faster the farther out.
        const qreal y = lastMousePoint_.y();
        const int height = viewport()->height();
        // The pointer's distance outside the viewport in pixels, negative above it and 0 inside.
        const int distance = y < 0        ? static_cast<int>(y)
                             : y > height ? static_cast<int>(y) - height
                                          : 0;
        if (distance != 0) {
            QScrollBar* bar = verticalScrollBar();
            // At least one row per tick plus one per line height beyond: 45 pixels below at 20 per
            // row scrolls 3 rows, 30 pixels above scrolls 2 up.
            bar->setValue(bar->value() + distance / lineHeight_ + (distance < 0 ? -1 : 1));
            bool atRowEnd = false;
            // Mapped after scrolling, so the selection follows the text now under the pointer.
            const std::size_t position = pointPosition(lastMousePoint_, &atRowEnd);
            moveTo(position, true, atRowEnd);
        }
    } else if (e->timerId() == tripleClick_.timerId()) {
        // It is stopped after its first expiry, so it runs only for one interval after it is
        // started.
        tripleClick_.stop();
    } else {
        // Timers not owned here go to the base class.
        QAbstractScrollArea::timerEvent(e);
    }
}

void LargeTextBox::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // After the base call the box has focus, so restartBlink starts the timer.
    restartBlink();
    viewport()->update();
}

void LargeTextBox::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // With focus gone, paintEvent no longer draws the caret; the update removes the one already
    // drawn.
    blink_.stop();
    viewport()->update();
}
