// SPDX-License-Identifier: MIT
// The main window on Qt: its controls, and the window operations the command logic uses.
#pragma once

#include <QWidget>

#include "FormWindow.h"

class Form1;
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

    std::u16string Text() const override;
    void SetText(const std::u16string& text) override;
    int WrapValue() const override;
    void SetWrapValue(int value) override;
    void SetSaveEnabled(bool enabled) override;
    void SetCaption(const std::u16string& caption) override;
    void ShowMessage(const std::u16string& text, const std::u16string& title) override;
    void ClearClipboard() override;
    void SetClipboardText(const std::u16string& text) override;
    std::optional<std::u16string> ClipboardText() override;
    std::optional<std::u16string> AskSaveAsPath(const std::u16string& suggestedName) override;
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

  private:
    QPushButton* AddButton(const char* name, const QString& caption, int left, int top);
    // Ctrl+Shift+S and the text box's "Save Result As..." entry.
    void ConnectSaveAs(Form1& form);

    LargeTextBox* text1_;
    QPushButton* command7_;
    QPushButton* command6_;
    QPushButton* command5_;
    QPushButton* command4_;
    QPushButton* command3_;
    QPushButton* command2_;
    QPushButton* command1_;
    QPushButton* cmdWebsite_;
    QCheckBox* chkWrap_;
    bool inCommand_ = false;         // a button's command is running
    bool textSetInCommand_ = false;  // and has set the text already
    QString saveAsFolder_;           // where the Save As dialog opens: the folder used last
};
