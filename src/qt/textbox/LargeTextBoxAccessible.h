// SPDX-License-Identifier: MIT
// What screen readers and other assistive tools see of the large text box: an editable
// multi-line text, read and changed through the box's public positions.
#pragma once

#include <QAccessibleWidget>

class LargeTextBox;

class LargeTextBoxAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
  public:
    explicit LargeTextBoxAccessible(QWidget* widget);
    // For QAccessible::installFactory: the adapter of a LargeTextBox, null for anything else.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // No children: the box is one text to assistive tools. Its viewport (the focus proxy of the
    // box, so it reports the focus as well) and the scroll bars' holders would each show as an
    // unnamed "filler" beside it, and a screen reader may announce the one that has the focus.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

  private:
    LargeTextBox* box() const;
};
