/*
 * Offers only plain text, taken from the box's selection at the moment another program asks for
 * it.
 */
#include "LargeTextBoxMimeData.h"

#include "LargeTextBox.h"

SelectionMimeData::SelectionMimeData(LargeTextBox* box) : box_(box) {}

QStringList SelectionMimeData::formats() const {
    return {QStringLiteral("text/plain")};
}

bool SelectionMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == QLatin1String("text/plain");
}

QVariant SelectionMimeData::retrieveData(const QString& mimeType, QMetaType) const {
    // QPointer turns null once the box is destroyed, so a late request gets an empty value.
    if (mimeType != QLatin1String("text/plain") || !box_) return {};
    return box_->selectedText();
}
