// SPDX-License-Identifier: MIT
// The real Qt window and its form, for tests that press its buttons and read its messages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "FakeShell.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "QtFileOutput.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"
#include "SystemConverter.h"

class WindowFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        window.ConnectTo(form);
        form.Form_Load();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void Press(const char* button) {
        auto* b = window.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // A message box as the user sees it: its title, the text its label shows, how the label
    // reads that text, whether the busy cursor is over it.
    struct Message {
        QString title, text;
        Qt::TextFormat format;
        QMessageBox::Icon icon;
        bool busy;
    };

    // Closes each message box as it opens, recording it. The timer dies with the fixture, so
    // no answer outlives its test.
    void AnswerMessages() {
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            messages.push_back({box->windowTitle(), label ? label->text() : QString(),
                                label ? label->textFormat() : Qt::AutoText, box->icon(),
                                QGuiApplication::overrideCursor() != nullptr});
            box->accept();
        });
        answerer.start(5);
    }

    std::vector<Message> messages;
    QTimer answerer;
    QtFormWindow window;
    QtFileOutput files;
    FakeShell shell;
    Form1 form{window, files, window, shell, FrontEndConverter()};
};
