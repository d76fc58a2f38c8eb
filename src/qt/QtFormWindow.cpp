// SPDX-License-Identifier: MIT
#include "QtFormWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "AppIcon.h"
#include "BusyCursor.h"
#include "CommandTable.h"
#include "CommandWork.h"
#include "DroppedFiles.h"
#include "FileBytes.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "MailPartChooser.h"
#include "NativePath.h"
#include "OpenFileDialog.h"
#include "QtText.h"
#include "Utf16.h"
#include "X11Clipboard.h"

namespace {

int Px(int twips) {
    return static_cast<int>(twips / QtFormWindow::kTwipsPerPixel);
}

QWidget* MakeControl(const ControlTable::Control& row, QWidget* parent) {
    const QString caption = QStringOf(row.caption);
    QWidget* control = nullptr;
    switch (row.kind) {
        case ControlTable::Kind::TextBox: {
            // A box built for multi-megabyte texts: Qt's own lay out a whole paragraph at once,
            // which takes seconds for an encoding shown as one line.
            auto* box = new LargeTextBox(parent);
            QFont font;
            font.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
            font.setStyleHint(QFont::Monospace);
            font.setPointSizeF(8.25);
            box->setFont(font);
            control = box;
            break;
        }
        case ControlTable::Kind::Button: {
            auto* button = new QPushButton(caption, parent);
            // Enter presses the button with the focus, as Space does.
            button->setAutoDefault(true);
            control = button;
            break;
        }
        case ControlTable::Kind::CheckBox:
            control = new QCheckBox(caption, parent);
            break;
    }
    control->setObjectName(
        QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size())));
    control->setAccessibleName(QStringOf(row.accessibleName));
    return control;
}

// For assistive tools the window is a frame named by its caption, not a bare panel.
QAccessibleInterface* FrameOf(const QString& className, QObject* object) {
    if (className != QLatin1String("QtFormWindow") || !object || !object->isWidgetType()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

QtFormWindow::QtFormWindow(QWidget* parent) : QWidget(parent) {
    static const bool frame = (QAccessible::installFactory(FrameOf), true);
    Q_UNUSED(frame);
    setObjectName("Form1");
    setWindowTitle("Form1");
    setWindowIcon(AppIcon());
    // Opens at its designed size, and is never made smaller: every control stays in view.
    setMinimumSize(Px(ControlTable::kClientWidth), Px(ControlTable::kClientHeight));
    resize(minimumSize());
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        controls_[k] = MakeControl(ControlTable::kControls[k], this);
        // The table is in tab order. Tab leaves the text box too (it never takes Tab), so the
        // keyboard alone reaches every control.
        if (k > 0) setTabOrder(controls_[k - 1], controls_[k]);
    }
    PlaceControls();
    text1_ = static_cast<LargeTextBox*>(controls_[ControlTable::kText]);
    chkWrap_ = static_cast<QCheckBox*>(controls_[ControlTable::kWrap]);
    chkUtf8_ = static_cast<QCheckBox*>(controls_[ControlTable::kUtf8]);
    command3_ = static_cast<QAbstractButton*>(controls_[ControlTable::kSave]);
}

void QtFormWindow::ConnectTo(Form1& form) {
    ConnectCommands(form);
    // A dropped file is encoded once the drop is over, so that the other program is not kept
    // waiting by the work or a message.
    connect(
        text1_, &LargeTextBox::urlsDropped, this,
        [this, &form](const QList<QUrl>& urls) { Dropped(form, urls); }, Qt::QueuedConnection);
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        const ControlTable::Control& row = ControlTable::kControls[k];
        if (!row.click) continue;
        connect(static_cast<QAbstractButton*>(controls_[k]), &QAbstractButton::clicked, this,
                [this, &form, row] {
                    RunCommand(
                        [&form, &row] { (form.*row.click)(); },
                        CommandWork::Before(row.work, form,
                                            static_cast<std::size_t>(text1_->characterCount())));
                });
    }
}

void QtFormWindow::RunCommand(const std::function<void()>& command, std::size_t work) {
    // A command that sets the text several times (Decode shows what it stripped while its
    // messages are up) is still one undo step of the box.
    inCommand_ = true;
    textSetInCommand_ = false;
    {
        const BusyCursor busy(work);
        command();
    }
    inCommand_ = false;
}

void QtFormWindow::PlaceControls() {
    const int width = static_cast<int>(this->width() * kTwipsPerPixel);
    const int height = static_cast<int>(this->height() * kTwipsPerPixel);
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        const ControlTable::Place place =
            ControlTable::PlaceIn(ControlTable::kControls[k], width, height);
        controls_[k]->setGeometry(Px(place.left), Px(place.top), Px(place.width), Px(place.height));
    }
}

void QtFormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

std::u16string QtFormWindow::Text() const {
    return text1_->Text();
}

void QtFormWindow::SetText(const std::u16string& text) {
    // Ctrl+Z in the box takes back what a command did to the text (LargeText::ReplaceAll says
    // how much it keeps).
    text1_->replaceAllText(text, inCommand_ && textSetInCommand_);
    textSetInCommand_ = inCommand_;
}

void QtFormWindow::TakeText(std::u16string&& text) {
    TakeLines(std::move(text), 0);  // 0: no known shape, the box reads the text
}

void QtFormWindow::TakeLines(std::u16string&& lines, std::size_t lineLength) {
    text1_->replaceAllText(std::move(lines), inCommand_ && textSetInCommand_, lineLength);
    textSetInCommand_ = inCommand_;
}

std::optional<std::string> QtFormWindow::NarrowText() const {
    return text1_->NarrowText();
}

void QtFormWindow::TakeNarrowText(std::string&& text) {
    TakeNarrowLines(std::move(text), 0);  // 0: no known shape, the box reads the text
}

void QtFormWindow::TakeNarrowLines(std::string&& lines, std::size_t lineLength) {
    text1_->replaceAllNarrow(std::move(lines), inCommand_ && textSetInCommand_, lineLength);
    textSetInCommand_ = inCommand_;
}

int QtFormWindow::WrapValue() const {
    switch (chkWrap_->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void QtFormWindow::SetWrapValue(int value) {
    chkWrap_->setCheckState(value == 1   ? Qt::Checked
                            : value == 2 ? Qt::PartiallyChecked
                                         : Qt::Unchecked);
}

bool QtFormWindow::Utf8Value() const {
    return chkUtf8_->isChecked();
}

void QtFormWindow::SetUtf8Value(bool ticked) {
    // Programmatic: no clicked signal, so no command runs.
    chkUtf8_->setChecked(ticked);
}

void QtFormWindow::SetSaveEnabled(bool enabled) {
    command3_->setEnabled(enabled);
}

void QtFormWindow::SetCaption(const std::u16string& caption) {
    setWindowTitle(QStringOf(caption));
}

void QtFormWindow::ShowMessage(const std::u16string& text, const std::u16string& title) {
    // A message of several paragraphs has CR LF breaks, as all the program's text; Qt wants LF.
    QMessageBox box(QMessageBox::Information, QStringOf(title), QStringOf(Utf16::ToLf(text)),
                    QMessageBox::Ok, this);
    // Exactly the text: a path such as /tmp/<b>B</b> is not markup.
    box.setTextFormat(Qt::PlainText);
    const BusyCursor::Pause waitingForTheUser;
    box.exec();
}

void QtFormWindow::ClearClipboard() {
    QGuiApplication::clipboard()->clear();
}

void QtFormWindow::SetClipboardText(const std::u16string& text) {
    // Qt gives the clipboard the platform's own line breaks from LF.
    QGuiApplication::clipboard()->setText(QStringOf(Utf16::ToLf(text)));
}

std::optional<std::u16string> QtFormWindow::AskSaveAsPath(const std::u16string& folder,
                                                          const std::u16string& suggestedName) {
    // The folder and the name go in apart: a name joined to the folder would be read as a path,
    // and a part of it such as "~user" or ".." could lead elsewhere.
    QFileDialog dialog(this, tr("Save Result As"));
    dialog.setDirectory(QStringOf(folder));
    dialog.selectFile(QStringOf(suggestedName));
    dialog.setObjectName("saveAsDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return U16StringOf(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

std::optional<std::size_t> QtFormWindow::ChooseMailPart(const std::vector<MailPartEntry>& parts,
                                                        std::size_t selected) {
    return MailPartChooser::Ask(this, parts, selected);
}

ClipboardContent QtFormWindow::ClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardContent content;
    if (QGuiApplication::platformName() == u"xcb" && !clipboard->ownsClipboard()) {
        // Another program's text: read from the X server, which tells a failed read apart, keeps
        // to Paste's limit and lets Escape end a long transfer.
        content = X11Clipboard::Read(nullptr, [] { BusyCursor::ShowNow(); });
    } else {
        // Our own text, or a platform where Qt's reading is all there is: Qt has taken it whole
        // already, so only the memory at hand limits it.
        try {
            content.text = Utf16::ToCrLf(U16StringOf(clipboard->text()));
        } catch (const std::bad_alloc&) {
            content = ClipboardContent{};
            content.failure = ClipboardFailure::kTooLarge;
        }
    }
    // What remains is putting it in the box.
    if (content.text) BusyCursor::ShowFor(CommandWork::Pasted(content.text->size()));
    if (content.narrow) BusyCursor::ShowFor(CommandWork::Pasted(content.narrow->size()));
    return content;
}

double QtFormWindow::ScreenWidth() const {
    return screen()->geometry().width() * kTwipsPerPixel;
}
double QtFormWindow::ScreenHeight() const {
    return screen()->geometry().height() * kTwipsPerPixel;
}
double QtFormWindow::Width() const {
    return frameGeometry().width() * kTwipsPerPixel;
}
double QtFormWindow::Height() const {
    return frameGeometry().height() * kTwipsPerPixel;
}
double QtFormWindow::Left() const {
    return frameGeometry().x() * kTwipsPerPixel;
}
double QtFormWindow::Top() const {
    return frameGeometry().y() * kTwipsPerPixel;
}

WindowState QtFormWindow::State() const {
    if (isMinimized()) return WindowState::Minimised;
    if (isMaximized()) return WindowState::Maximised;
    return WindowState::Normal;
}

void QtFormWindow::Move(double left, double top) {
    const QRect screenArea = screen()->geometry();
    move(screenArea.x() + static_cast<int>(left / kTwipsPerPixel),
         screenArea.y() + static_cast<int>(top / kTwipsPerPixel));
}

void QtFormWindow::Show() {
    show();
}

void QtFormWindow::CloseAndQuit() {
    close();
    QCoreApplication::exit(0);
}

std::uintptr_t QtFormWindow::Handle() const {
    return static_cast<std::uintptr_t>(winId());
}

void QtFormWindow::ConnectCommands(Form1& form) {
    const auto run = [this, &form](const CommandTable::Command& command) {
        RunCommand([&form, &command] { (form.*command.handler)(); },
                   CommandWork::Before(command.work, form,
                                       static_cast<std::size_t>(text1_->characterCount())));
    };
    // Anywhere in the window, the text box included (it leaves these keys alone), and whether
    // or not an entry is greyed: a command with nothing to do says so.
    for (const CommandTable::Command& command : CommandTable::kCommands) {
        const auto key = static_cast<Qt::Key>(Qt::Key_A + (command.key - 'A'));
        const Qt::KeyboardModifiers modifiers =
            command.shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(modifiers, key)), this);
        shortcut->setObjectName(
            QString::fromLatin1(command.name.data(), static_cast<qsizetype>(command.name.size())) +
            "Shortcut");
        connect(shortcut, &QShortcut::activated, this, [run, &command] { run(command); });
    }
    // The box's own menu with the commands below it.
    text1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text1_, &QWidget::customContextMenuRequested, this, [this, run](QPoint at) {
        std::unique_ptr<QMenu> menu(text1_->createStandardContextMenu());
        menu->addSeparator();
        for (const CommandTable::Command& command : CommandTable::kCommands) {
            QAction* entry = menu->addAction(QStringOf(command.caption) + QLatin1Char('\t') +
                                             QStringOf(CommandTable::ShortcutText(command)));
            entry->setObjectName(QString::fromLatin1(command.name.data(),
                                                     static_cast<qsizetype>(command.name.size())));
            entry->setEnabled(!command.greyedWithSave || command3_->isEnabled());
            connect(entry, &QAction::triggered, this, [run, &command] { run(command); });
        }
        menu->exec(text1_->viewport()->mapToGlobal(at));
    });
}

void QtFormWindow::Dropped(Form1& form, const QList<QUrl>& urls) {
    const DroppedFiles::Drop drop = DroppedFiles::Examine(urls);
    RunCommand([&form, &drop] {
        switch (drop.kind) {
            case DroppedFiles::Drop::Kind::kLocalFile:
                form.EncodeFile(NativePath::PathText(drop.path));
                break;
            case DroppedFiles::Drop::Kind::kSeveral:
                form.SeveralFilesDropped(drop.count);
                break;
            case DroppedFiles::Drop::Kind::kRemote:
                form.FileUnreadable(
                    U16StringOf(drop.address),
                    {FileFailure::Kind::kSystem, u"only files on this computer are read"});
                break;
        }
    });
}

void QtFormWindow::WorkAhead(std::size_t work) {
    BusyCursor::ShowFor(work);
}

std::optional<std::u16string> QtFormWindow::AskOpenPath(const std::u16string& title,
                                                        const std::u16string& folder) {
    // The folder as the dialog knows it; one whose name is not UTF-8 is named by the program's
    // own handle on it (QtFileOutput::HomeFolder), which leads there all the same. The dialog
    // keeps names as bytes, so that a file whose name is not UTF-8 opens too.
    const std::optional<std::string> where = NativePath::Utf8Of(folder);
    OpenFileDialog dialog(this, QStringOf(title), where.value_or("/"));
    dialog.setObjectName("openFileDialog");
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return NativePath::PathText(dialog.chosen());
}

std::variant<std::string, FileFailure> QtFormWindow::ReadAll(const std::u16string& path,
                                                             std::size_t mostBytes) {
    return FileBytes::Read(NativePath::NativeOf(path), mostBytes);
}

std::u16string QtFormWindow::Shown(const std::u16string& path) const {
    // Readable whatever the name's bytes: any that are no UTF-8 show as U+FFFD.
    return NativePath::DisplayForm(NativePath::NativeOf(path));
}
