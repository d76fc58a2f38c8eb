// The box's selection as other programs get it.
#pragma once

#include <QMimeData>
#include <QPointer>

class LargeTextBox;

// The selection for middle-click pasting on X11, produced only when another program asks for
// it: selecting all of a 50 MB text should not copy 100 MB each time.
class SelectionMimeData : public QMimeData {
  public:
    explicit SelectionMimeData(LargeTextBox* box);
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    QPointer<LargeTextBox> box_;
};
