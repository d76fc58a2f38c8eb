// SPDX-License-Identifier: MIT
// The dialog that chooses a file to open (to encode, or to open as mail). Qt's own file dialog
// leaves out every file whose name is not UTF-8 (a QString cannot hold such a name), so this one
// reads the folders itself and keeps each name's bytes: a name shown with U+FFFD for a byte that is
// no UTF-8 still opens the very file it stands for.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

class OpenFileDialog : public QDialog {
    Q_OBJECT
  public:
    // Opens on folder (native bytes).
    OpenFileDialog(QWidget* parent, const QString& title, std::string folder);

    // The file chosen, once the dialog is accepted: its path as native bytes.
    const std::string& chosen() const { return chosen_; }
    // The folder shown, as native bytes.
    const std::string& folder() const { return folder_; }

  public slots:
    // Open: the folder named in the name box is entered, a file named there chosen.
    void accept() override;

  private:
    struct Entry {
        std::string name;  // its bytes
        QString shown;     // as the list shows it
        bool folder = false;
    };
    void showFolder(std::string folder);
    void openEntry(const std::string& path, bool isFolder);

    std::string folder_;
    std::string chosen_;
    std::vector<Entry> entries_;  // in the list's order
    QLineEdit* where_;
    QListWidget* list_;
    QLineEdit* name_;
};
