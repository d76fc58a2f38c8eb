// SPDX-License-Identifier: MIT
#include "MailPartChooser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BusyCursor.h"
#include "QtText.h"

namespace MailPartChooser {

// The dialog lives on the stack, so it and every widget parented to it are gone when Ask returns.
// The answer is read from the list's current row after exec returns, not from a signal.
std::optional<std::size_t> Ask(QWidget* parent, const std::vector<MailPartEntry>& parts,
                               std::size_t selected) {
    QDialog dialog(parent);
    dialog.setObjectName("mailPartChooser");
    dialog.setWindowTitle(QDialog::tr("Decode Which Part?"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(
        QDialog::tr("The text holds several parts that can be decoded. Choose one:"), &dialog);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);

    // One top-level row per entry, in the order of parts, so a row's number is also that part's
    // index in parts.
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName("mailParts");
    list->setAccessibleName(QDialog::tr("Parts that can be decoded"));
    list->setColumnCount(3);
    list->setHeaderLabels({QDialog::tr("Name"), QDialog::tr("Type"), QDialog::tr("Size")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const MailPartEntry& part : parts) {
        auto* item = new QTreeWidgetItem(
            list, {QStringOf(part.name), QStringOf(part.type), QStringOf(part.size)});
        // Column 2 holds the size, aligned right so that the numbers line up.
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // An index past the end finds no item, so no row starts current. Accepting then gives nothing,
    // because the row read below is -1.
    list->setCurrentItem(list->topLevelItem(static_cast<int>(selected)));
    label->setBuddy(list);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The & makes Alt+D press the button.
    buttons->button(QDialogButtonBox::Ok)->setText(QDialog::tr("&Decode"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Enter on the list, or a double click, takes the part under it.
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(480, 240);
    list->setFocus();

    // Held for the whole modal exec, until Ask returns.
    const BusyCursor::Pause waitingForTheUser;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // With no current item, indexOfTopLevelItem gives -1.
    const int row = list->indexOfTopLevelItem(list->currentItem());
    if (row < 0) return std::nullopt;
    return static_cast<std::size_t>(row);
}

}  // namespace MailPartChooser
