// SPDX-License-Identifier: MIT
#include "LargeTextBoxMimeData.h"

#include "LargeTextBox.h"

SelectionMimeData::SelectionMimeData(LargeTextBox* box) : box_(box) {}

void SelectionMimeData::keep() {
    // kept_ makes keep() a one-time copy, so a later call cannot replace the kept text with a
    // newer selection; with box_ null (the QPointer clears once the box is destroyed) nothing is
    // copied.
    if (kept_ || !box_) return;
    text_ = box_->selectedText();
    kept_ = true;
}

QStringList SelectionMimeData::formats() const {
    return {QStringLiteral("text/plain")};
}

bool SelectionMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == QLatin1String("text/plain");
}

QVariant SelectionMimeData::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType != QLatin1String("text/plain")) return {};
    // Once kept, the copy is answered; until then the box's current selection is read afresh on
    // each request.
    if (kept_) return text_;
    return box_ ? QVariant(box_->selectedText()) : QVariant();
}
