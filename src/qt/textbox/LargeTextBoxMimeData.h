// SPDX-License-Identifier: MIT
// The box's selection as other programs get it.
#pragma once

#include <QMimeData>
#include <QPointer>

class LargeTextBox;

// The selection for middle-click pasting on X11, produced only when another program asks for
// it: selecting all of a 50 MB text should not copy 100 MB each time. When that selection goes,
// keep() takes a copy, since PRIMARY holds the last text selected until another takes it.
class SelectionMimeData : public QMimeData {
  public:
    explicit SelectionMimeData(LargeTextBox* box);
    void keep();
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    QPointer<LargeTextBox> box_;
    bool kept_ = false;
    QString text_;
};
