// SPDX-License-Identifier: MIT
// The window as a desktop user handles it, on a real X server with a window manager (openbox):
// maximised it shows a large text box, it cannot be shrunk below its designed size, Enter
// presses the focused button and Shift+F10 opens the text box's menu. Keys come through the X
// server (xdotool).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "ControlTable.h"
#include "FakeShell.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "SystemConverter.h"
#include "XTools.h"

namespace {

using XTools::WaitUntil;

pid_t windowManager = -1;

bool WindowManagerRuns() {
    const int status = std::system(
        "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | "
        "grep -q 'window id'");
    return status == 0;
}

class WindowManagerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Before the program connects: Qt learns at start-up whether a window manager runs.
        const char* display = std::getenv("DISPLAY");
        if (display && *display && !QStandardPaths::findExecutable("openbox").isEmpty()) {
            windowManager = fork();
            if (windowManager == 0) {
                execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
                _exit(127);
            }
            // It manages the screen once it has named its check window on the root window.
            for (int tries = 0; tries < 100 && !WindowManagerRuns(); ++tries) usleep(100'000);
        }
        EnsureQApplication();
    }
    static void TearDownTestSuite() {
        if (windowManager > 0) {
            kill(windowManager, SIGTERM);
            waitpid(windowManager, nullptr, 0);
        }
        windowManager = -1;
    }

    void SetUp() override {
        if (const QString missing = XTools::Missing(); !missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        if (QStandardPaths::findExecutable("openbox").isEmpty()) {
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
        }
        ASSERT_TRUE(WindowManagerRuns()) << "openbox did not start";
        window.ConnectTo(form);
        form.Form_Load();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget* Control(std::size_t row) {
        return window.findChild<QWidget*>(
            QString::fromLatin1(ControlTable::kControls[row].name.data(),
                                static_cast<qsizetype>(ControlTable::kControls[row].name.size())));
    }
    QString WindowId() const { return QString::number(window.winId()); }

    QtFormWindow window;
    QtFileOutput files;
    FakeShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
};

TEST_F(WindowManagerTest, MaximisedTheTextBoxTakesTheRoomAndTheButtonsStay) {
    const QSize designed = window.size();
    std::vector<QRect> before;
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) before.push_back(Control(k)->geometry());
    window.showMaximized();
    ASSERT_TRUE(WaitUntil([&] { return window.width() > designed.width() + 200; }));
    const QSize grown = window.size() - designed;
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        const QRect now = Control(k)->geometry();
        if (k == ControlTable::kText) {
            // The text box keeps its margins to the window's right and bottom edges.
            EXPECT_EQ(now.topLeft(), before[k].topLeft());
            EXPECT_EQ(now.size(), before[k].size() + grown);
        } else {
            EXPECT_EQ(now, before[k]) << ControlTable::kControls[k].name;
        }
    }
    // And back: the designed size, the designed places.
    window.showNormal();
    ASSERT_TRUE(WaitUntil([&] { return window.size() == designed; }));
    EXPECT_EQ(Control(ControlTable::kText)->geometry(), before[ControlTable::kText]);
}

// Every size a widget takes, for a test that must see none of them is too small.
class SizeWatch : public QObject {
  public:
    explicit SizeWatch(QWidget& widget) : smallest(widget.size()) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            smallest = smallest.boundedTo(static_cast<QResizeEvent*>(e)->size());
        }
        return false;
    }
    QSize smallest;
};

TEST_F(WindowManagerTest, TheWindowCannotBeShrunkBelowItsDesignedSize) {
    const QSize designed = window.size();
    const SizeWatch watch(window);
    // As a user drags the frame: the window manager asks, the window's hints answer.
    ASSERT_TRUE(XTools::Run("xdotool", {"windowsize", WindowId(), "200", "120"}));
    ASSERT_TRUE(XTools::Run("xdotool", {"windowsize", WindowId(), "600", "200"}));
    // The refused sizes come to nothing, which has no event of its own: a size the hints allow,
    // asked for after them, is the event that says the window manager has dealt with them.
    const QSize allowed = designed + QSize(40, 30);
    ASSERT_TRUE(XTools::Run("xdotool", {"windowsize", WindowId(), QString::number(allowed.width()),
                                        QString::number(allowed.height())}));
    ASSERT_TRUE(WaitUntil([&] { return window.size() == allowed; }));
    EXPECT_GE(watch.smallest.width(), designed.width());
    EXPECT_GE(watch.smallest.height(), designed.height());
    for (std::size_t k = 0; k < ControlTable::kCount; ++k) {
        EXPECT_TRUE(window.rect().contains(Control(k)->geometry()))
            << ControlTable::kControls[k].name;
    }
}

TEST_F(WindowManagerTest, EnterPressesTheFocusedButtonAndShiftF10OpensTheMenu) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* box = window.findChild<LargeTextBox*>("text1");
    auto* encode = window.findChild<QPushButton*>("Command4");
    box->SetText(u"ABC");
    encode->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return encode->hasFocus(); }));
    ASSERT_TRUE(XTools::Keys("Return"));
    ASSERT_TRUE(WaitUntil([&] { return form.LatestResult() == u"QUJD"; }));
    EXPECT_TRUE(form.Encoded);

    box->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
    // The menu runs an event loop of its own: it is read and closed from there.
    bool saveAs = false, encodeFile = false, openMail = false, opened = false;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // The text box's own menu, with the window's entries below it.
        saveAs = menu->findChild<QAction*>("saveAs") != nullptr;
        encodeFile = menu->findChild<QAction*>("encodeFile") != nullptr;
        openMail = menu->findChild<QAction*>("openMail") != nullptr;
        opened = true;
        menu->close();
    });
    reader.start(10);
    ASSERT_TRUE(XTools::Keys("shift+F10"));
    ASSERT_TRUE(WaitUntil([&] { return opened; }));
    EXPECT_TRUE(saveAs);
    EXPECT_TRUE(encodeFile);
    EXPECT_TRUE(openMail);
}

}  // namespace
