// SPDX-License-Identifier: MIT
// The main window on Qt: its controls, built from the control table, and the window operations
// the command logic uses.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ControlTable.h"
#include "FormWindow.h"

class Form1;
class QAbstractButton;
class QCheckBox;
class LargeTextBox;
class QPushButton;

class QtFormWindow : public QWidget, public FormWindow {
    Q_OBJECT
  public:
    // Twips per logical pixel: the layout was measured on a 96 dpi screen.
    static constexpr double kTwipsPerPixel = 15.0;

    explicit QtFormWindow(QWidget* parent = nullptr);

    // One connection per button to its handler; the form must outlive this window.
    void ConnectTo(Form1& form);
    // A saved message (chosen with Ctrl+Shift+O or "Open Mail...", or named on the command
    // line) read and handed to the form, which puts it in the box and decodes it.
    void OpenMailFile(Form1& form, const std::string& path);  // native bytes

    std::u16string Text() const override;
    void SetText(const std::u16string& text) override;
    void TakeText(std::u16string&& text) override;
    void TakeLines(std::u16string&& lines, std::size_t lineLength) override;
    int WrapValue() const override;
    void SetWrapValue(int value) override;
    bool Utf8Value() const override;
    void SetUtf8Value(bool ticked) override;
    void SetSaveEnabled(bool enabled) override;
    void SetCaption(const std::u16string& caption) override;
    void ShowMessage(const std::u16string& text, const std::u16string& title) override;
    void ClearClipboard() override;
    void SetClipboardText(const std::u16string& text) override;
    ClipboardContent ClipboardText() override;
    std::optional<std::u16string> AskSaveAsPath(const std::u16string& folder,
                                                const std::u16string& suggestedName) override;
    std::optional<std::size_t> ChooseMailPart(const std::vector<MailPartEntry>& parts,
                                              std::size_t selected) override;
    double ScreenWidth() const override;
    double ScreenHeight() const override;
    double Width() const override;
    double Height() const override;
    double Left() const override;
    double Top() const override;
    WindowState State() const override;
    void Move(double left, double top) override;
    void Show() override;
    void CloseAndQuit() override;
    std::uintptr_t Handle() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The text box grows with the window; the other controls keep their places.
    void PlaceControls();
    // Ctrl+Shift+S, Ctrl+O and Ctrl+Shift+O, and the text box's "Save Result As...", "Encode
    // File..." and "Open Mail..." entries.
    void ConnectFileCommands(Form1& form);
    // A file dropped on the text box or chosen with Ctrl+O or "Encode File...": its bytes
    // encoded as they are. path is native bytes.
    void EncodeFile(Form1& form, const std::string& path);
    // Addresses dropped on the text box: one file here is encoded, anything else refused.
    void Dropped(Form1& form, const QList<QUrl>& urls);
    void AskFileToEncode(Form1& form);
    void AskMailToOpen(Form1& form);

    // Every control, by its row in the control table.
    std::array<QWidget*, ControlTable::kCount> controls_{};
    LargeTextBox* text1_;
    QCheckBox* chkWrap_;
    QCheckBox* chkUtf8_;
    QAbstractButton* command3_;
    bool inCommand_ = false;         // a button's command is running
    bool textSetInCommand_ = false;  // and has set the text already
};
