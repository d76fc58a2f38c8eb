// SPDX-License-Identifier: MIT
#include "QtFormWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "AppIcon.h"
#include "BusyCursor.h"
#include "CommandWork.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "QtText.h"
#include "Utf16.h"
#include "X11Clipboard.h"

namespace {

int Px(int twips) {
    return static_cast<int>(twips / QtFormWindow::kTwipsPerPixel);
}

}  // namespace

QtFormWindow::QtFormWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setWindowIcon(AppIcon());
    // The controls keep their places whatever the window's size.
    resize(Px(10845), Px(4605));

    // A box built for multi-megabyte texts: Qt's own lay out a whole paragraph at once, which
    // takes seconds for an encoding shown as one line.
    text1_ = new LargeTextBox(this);
    text1_->setObjectName("text1");
    text1_->setGeometry(Px(1260), Px(60), Px(9495), Px(4455));
    QFont font;
    font.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(8.25);
    text1_->setFont(font);
    // Tab moves on to the buttons (the box never takes it), so the keyboard alone can reach
    // every control.
    text1_->setAccessibleName("Text");

    command7_ = AddButton("Command7", "&Paste", 120, 120);
    command6_ = AddButton("Command6", "&Copy", 120, 2040);
    command5_ = AddButton("Command5", "&Clear", 120, 1560);
    command4_ = AddButton("Command4", "&Encode", 120, 600);
    command3_ = AddButton("Command3", "&Save", 120, 2520);
    command2_ = AddButton("Command2", "E&xit", 120, 3480);
    command1_ = AddButton("Command1", "&Decode", 120, 1080);
    cmdWebsite_ = AddButton("cmdWebsite", "&Website", 120, 3000);

    chkWrap_ = new QCheckBox("Wrap", this);
    chkWrap_->setObjectName("chkWrap");
    chkWrap_->setGeometry(Px(240), Px(4080), Px(915), Px(315));

    QWidget* order[] = {text1_,    command7_, command6_, command5_,   command4_,
                        command3_, command2_, command1_, cmdWebsite_, chkWrap_};
    for (std::size_t k = 0; k + 1 < std::size(order); ++k) setTabOrder(order[k], order[k + 1]);
}

QPushButton* QtFormWindow::AddButton(const char* name, const QString& caption, int left, int top) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(Px(left), Px(top), Px(1050), Px(420));
    button->setAutoDefault(false);
    return button;
}

void QtFormWindow::ConnectTo(Form1& form) {
    ConnectSaveAs(form);
    // A command that sets the text several times (Decode shows what it stripped while its
    // messages are up) is still one undo step of the box: these run before and after it.
    QPushButton* const commands[] = {command7_, command6_, command5_, command4_,
                                     command3_, command2_, command1_, cmdWebsite_};
    for (QPushButton* button : commands) {
        connect(button, &QPushButton::clicked, this, [this] {
            inCommand_ = true;
            textSetInCommand_ = false;
        });
    }
    // Each command shows the busy cursor when the text it handles is large (CommandWork.h);
    // Paste knows its size only once the clipboard is read (ClipboardText). Clear is quick at
    // any size.
    const auto box = [this] { return static_cast<std::size_t>(text1_->characterCount()); };
    connect(command7_, &QPushButton::clicked, this, [&form] {
        const BusyCursor busy(0);
        form.Command7_Click();
    });
    connect(command6_, &QPushButton::clicked, this, [&form, box] {
        const BusyCursor busy(CommandWork::Before(&Form1::Command6_Click, form, box()));
        form.Command6_Click();
    });
    connect(command5_, &QPushButton::clicked, this, [&form] { form.Command5_Click(); });
    connect(command4_, &QPushButton::clicked, this, [&form, box] {
        const BusyCursor busy(CommandWork::Before(&Form1::Command4_Click, form, box()));
        form.Command4_Click();
    });
    connect(command3_, &QPushButton::clicked, this, [&form, box] {
        const BusyCursor busy(CommandWork::Before(&Form1::Command3_Click, form, box()));
        form.Command3_Click();
    });
    connect(command2_, &QPushButton::clicked, this, [&form] { form.Command2_Click(); });
    connect(command1_, &QPushButton::clicked, this, [&form, box] {
        const BusyCursor busy(CommandWork::Before(&Form1::Command1_Click, form, box()));
        form.Command1_Click();
    });
    connect(cmdWebsite_, &QPushButton::clicked, this, [&form] { form.cmdWebsite_Click(); });
    for (QPushButton* button : commands) {
        connect(button, &QPushButton::clicked, this, [this] { inCommand_ = false; });
    }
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

void QtFormWindow::SetSaveEnabled(bool enabled) {
    command3_->setEnabled(enabled);
}

void QtFormWindow::SetCaption(const std::u16string& caption) {
    setWindowTitle(QStringOf(caption));
}

void QtFormWindow::ShowMessage(const std::u16string& text, const std::u16string& title) {
    QMessageBox box(QMessageBox::Information, QStringOf(title), QStringOf(text), QMessageBox::Ok,
                    this);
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

std::optional<std::u16string> QtFormWindow::AskSaveAsPath(const std::u16string& suggestedName) {
    if (saveAsFolder_.isEmpty()) saveAsFolder_ = QDir::homePath();
    QFileDialog dialog(this, tr("Save Result As"),
                       QDir(saveAsFolder_).filePath(QStringOf(suggestedName)));
    dialog.setObjectName("saveAsDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    saveAsFolder_ = QFileInfo(path).absolutePath();
    return U16StringOf(QDir::toNativeSeparators(path));
}

std::optional<std::u16string> QtFormWindow::ClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::optional<std::u16string> text;
    if (QGuiApplication::platformName() == u"xcb" && !clipboard->ownsClipboard()) {
        // Another program's text: read from the X server, which tells a failed read apart.
        text = X11Clipboard::ReadText(nullptr, [] { BusyCursor::ShowNow(); });
    } else {
        // Our own text, or a platform where Qt's reading is all there is.
        text = Utf16::ToCrLf(U16StringOf(clipboard->text()));
    }
    // What remains is putting it in the box.
    if (text) BusyCursor::ShowFor(CommandWork::Pasted(text->size()));
    return text;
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

void QtFormWindow::ConnectSaveAs(Form1& form) {
    // Anywhere in the window, the text box included (it leaves Ctrl+Shift+S alone), and whether
    // or not there is a result: with none, Save As says so as Save does.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    shortcut->setObjectName("saveAsShortcut");
    connect(shortcut, &QShortcut::activated, this, [&form] { form.SaveAs_Click(); });

    // The box's own menu with Save As below it, greyed while Save is.
    text1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text1_, &QWidget::customContextMenuRequested, this, [this, &form](QPoint at) {
        std::unique_ptr<QMenu> menu(text1_->createStandardContextMenu());
        menu->addSeparator();
        QAction* saveAs = menu->addAction(
            tr("Save Result As\u2026") + QLatin1Char('\t') +
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText));
        saveAs->setObjectName("save-result-as");
        saveAs->setEnabled(command3_->isEnabled());
        connect(saveAs, &QAction::triggered, this, [&form] { form.SaveAs_Click(); });
        menu->exec(text1_->viewport()->mapToGlobal(at));
    });
}
