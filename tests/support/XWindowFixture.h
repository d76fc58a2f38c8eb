// SPDX-License-Identifier: MIT
// The real window on an X server, for tests that drive it through other X clients (XTools): a
// fresh home folder for each test to save in, the test skipped where the server or a tool is
// missing, and the window active before each test.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "FakeShell.h"
#include "Form1.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "SystemConverter.h"
#include "XTools.h"

class XWindowFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The program's start-up, too, sees no real home folder.
        static QTemporaryDir startHome;
        qputenv("HOME", startHome.path().toLocal8Bit());
        EnsureQApplication();
    }

    void SetUp() override {
        if (const QString missing = XTools::Missing(); !missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        window.ConnectTo(form);
        form.Form_Load();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Each test's own home folder, set before its window exists: the cases of a program run one
    // after another in one process, and none finds what another saved.
    struct FreshHome {
        FreshHome() { qputenv("HOME", dir.path().toLocal8Bit()); }
        QTemporaryDir dir;
    };
    FreshHome freshHome;
    QTemporaryDir* const home = &freshHome.dir;
    QtFormWindow window;
    QtFileOutput files;
    FakeShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
};
