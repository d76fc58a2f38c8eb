// SPDX-License-Identifier: MIT
// The main window on Qt: its controls, built from the control table, its menu entries and
// shortcuts, built from the command table, the window operations the command logic uses, and
// the file input (its dialog, and paths as the bytes of names).
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "ControlTable.h"
#include "FileInput.h"
#include "FormWindow.h"

class Form1;
class QAbstractButton;
class QCheckBox;
class LargeTextBox;
class QPushButton;

class QtFormWindow : public QWidget, public FormWindow, public FileInput {
    Q_OBJECT
  public:
    // Twips per logical pixel: the layout was measured on a 96 dpi screen.
    static constexpr double kTwipsPerPixel = 15.0;

    explicit QtFormWindow(QWidget* parent = nullptr);

    // One connection per button, menu entry and shortcut to its handler; the form must outlive
    // this window.
    void ConnectTo(Form1& form);
    // Runs command as the buttons run theirs: one undo step of the box, with the busy cursor
    // from the start when work is large (CommandWork.h).
    void RunCommand(const std::function<void()>& command, std::size_t work = 0);

    // Paths are the bytes of names, as NativePath::PathText holds them.
    std::optional<std::u16string> AskOpenPath(const std::u16string& title,
                                              const std::u16string& folder) override;
    std::variant<std::string, FileFailure> ReadAll(const std::u16string& path,
                                                   std::size_t mostBytes) override;
    std::u16string Shown(const std::u16string& path) const override;

    std::u16string Text() const override;
    void SetText(const std::u16string& text) override;
    void TakeText(std::u16string&& text) override;
    void TakeLines(std::u16string&& lines, std::size_t lineLength) override;
    std::optional<std::string> NarrowText() const override;
    void TakeNarrowText(std::string&& text) override;
    void TakeNarrowLines(std::string&& lines, std::size_t lineLength) override;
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
    void WorkAhead(std::size_t work) override;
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
    // The command table's shortcuts, and its entries below the text box's own menu.
    void ConnectCommands(Form1& form);
    // Addresses dropped on the text box: one file here is encoded, anything else refused.
    void Dropped(Form1& form, const QList<QUrl>& urls);

    // Every control, by its row in the control table.
    std::array<QWidget*, ControlTable::kCount> controls_{};
    LargeTextBox* text1_;
    QCheckBox* chkWrap_;
    QCheckBox* chkUtf8_;
    QAbstractButton* command3_;
    bool inCommand_ = false;         // a button's command is running
    bool textSetInCommand_ = false;  // and has set the text already
};
