// SPDX-License-Identifier: MIT
#include "LargeTextBoxAccessible.h"

#include <algorithm>
#include <climits>

#include "LargeTextBox.h"

namespace {

// Assistive tools count in int; a text past 2 G characters is cut at what they can name.
int ToInt(qsizetype n) {
    return static_cast<int>(std::min<qsizetype>(n, INT_MAX));
}

}  // namespace

LargeTextBoxAccessible::LargeTextBoxAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText) {}

QAccessibleInterface* LargeTextBoxAccessible::factory(const QString& className, QObject* object) {
    // The box's constructor installs this factory; it matches by class name, so every other object
    // gets null and falls to Qt's other factories.
    if (className == QLatin1String("LargeTextBox") && object && object->isWidgetType()) {
        return new LargeTextBoxAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

LargeTextBox* LargeTextBoxAccessible::box() const {
    // The factory builds this adapter only for LargeTextBox objects, which is what makes this cast
    // hold.
    return static_cast<LargeTextBox*>(widget());
}

void* LargeTextBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The explicit casts return the pointer to the matching base sub-object, which under multiple
    // inheritance differs from this.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LargeTextBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

int LargeTextBoxAccessible::childCount() const {
    return 0;
}

QAccessibleInterface* LargeTextBoxAccessible::child(int) const {
    return nullptr;
}

int LargeTextBoxAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* LargeTextBoxAccessible::childAt(int, int) const {
    return nullptr;
}

QString LargeTextBoxAccessible::text(QAccessible::Text t) const {
    // The value is the whole text with LF breaks.
    if (t == QAccessible::Value) return box()->toPlainText();
    return QAccessibleWidget::text(t);
}

void LargeTextBoxAccessible::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    if (index != 0 || !box()->hasSelectedText()) return;
    *start = ToInt(std::min(box()->anchorPosition(), box()->cursorPosition()));
    *end = ToInt(std::max(box()->anchorPosition(), box()->cursorPosition()));
}

int LargeTextBoxAccessible::selectionCount() const {
    return box()->hasSelectedText() ? 1 : 0;
}

void LargeTextBoxAccessible::addSelection(int start, int end) {
    // The box holds one selection, so adding one replaces whatever was selected.
    box()->setSelection(start, end);
}

void LargeTextBoxAccessible::removeSelection(int) {
    // Removing the selection collapses it at the caret, leaving the caret where it is.
    box()->setSelection(box()->cursorPosition(), box()->cursorPosition());
}

void LargeTextBoxAccessible::setSelection(int, int start, int end) {
    box()->setSelection(start, end);
}

int LargeTextBoxAccessible::cursorPosition() const {
    return ToInt(box()->cursorPosition());
}

void LargeTextBoxAccessible::setCursorPosition(int position) {
    // Setting the cursor also drops any selection.
    box()->setSelection(position, position);
}

QString LargeTextBoxAccessible::text(int start, int end) const {
    return box()->textRange(start, end);
}

int LargeTextBoxAccessible::characterCount() const {
    return ToInt(box()->characterCount());
}

QRect LargeTextBoxAccessible::characterRect(int offset) const {
    const QRect r = box()->characterRect(offset);
    // The box gives viewport coordinates; tools expect screen coordinates.
    return QRect(box()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int LargeTextBoxAccessible::offsetAtPoint(const QPoint& point) const {
    // The reverse mapping: a screen point to viewport coordinates, then to a text position.
    return ToInt(box()->positionAt(box()->viewport()->mapFromGlobal(point)));
}

void LargeTextBoxAccessible::scrollToSubstring(int start, int) {
    box()->scrollToPosition(start);
}

QString LargeTextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

void LargeTextBoxAccessible::deleteText(int start, int end) {
    // Deleting, inserting and replacing all go through replaceRange.
    box()->replaceRange(start, end, {});
}

void LargeTextBoxAccessible::insertText(int offset, const QString& text) {
    box()->replaceRange(offset, offset, text);
}

void LargeTextBoxAccessible::replaceText(int start, int end, const QString& text) {
    box()->replaceRange(start, end, text);
}
