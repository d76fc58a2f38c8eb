// SPDX-License-Identifier: MIT
// The large text box alone in a window, with the focus, in the program's font.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "LargeTextBox.h"
#include "QtTestApp.h"

// All the characters of a text store, as UTF-16 whichever form it holds them in.
inline std::u16string CharsOf(const LargeText& text) {
    return text.Slice(0, text.Size());
}

class TextBoxFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        box = new LargeTextBox;
        QFont font;
        font.setFamilies({"Liberation Mono", "DejaVu Sans Mono"});
        font.setStyleHint(QFont::Monospace);
        font.setPointSizeF(8.25);
        box->setFont(font);
        layout->addWidget(box);
        AddBelowBox(*layout);
        window.resize(400, 240);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // Further widgets under the box, for a test that needs one.
    virtual void AddBelowBox(QVBoxLayout&) {}

    // A point inside the cell of a position, in the viewport.
    QPoint At(qsizetype position) const {
        const QRect cell = box->characterRect(position);
        return cell.topLeft() + QPoint(cell.width() / 3, cell.height() / 2);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(box, key, mods);
    }

    QWidget window;
    LargeTextBox* box = nullptr;
};
