// SPDX-License-Identifier: MIT
// The real window on an X server, for tests that drive it through other X clients (XTools): a
// fresh home folder for Save to write in, the test skipped where the server or a tool is
// missing, and the window active before each test.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "Form1.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "SystemConverter.h"
#include "XTools.h"

class XWindowFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        qputenv("HOME", home->path().toLocal8Bit());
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

    static inline QTemporaryDir* home = nullptr;
    QtFormWindow window;
    QtFileOutput files;
    Form1 form{window, files, FrontEndConverter()};
};
