// SPDX-License-Identifier: MIT
// The window as a desktop and assistive technology see it: its icon, the accessible names of its
// controls and their access keys. Also run at 200 % scaling.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "ControlTable.h"
#include "Form1.h"
#include "LargeTextBox.h"
#include "OstraneFacts.h"
#include "QtFormWindow.h"
#include "QtTestApp.h"

namespace {

class DesktopIntegrationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQApplication(); }
    void SetUp() override {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QPushButton* Button(const char* name) {
        auto* button = window.findChild<QPushButton*>(name);
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // No form is connected: a click reaches only the spies, and Exit does not end the test.
    QtFormWindow window;
};

// The largest difference in any channel of any pixel; pixmaps keep their pixels premultiplied,
// which rounds half-transparent ones by a step or two.
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST_F(DesktopIntegrationTest, WindowIconIsThePictureInstalledForTheDesktop) {
    const qreal scale = window.devicePixelRatio();
    for (int size : {16, 32, 48}) {
        const int pixels = qRound(size * scale);
        const QString file =
            QString(OSTRANE_PACKAGING_DIR "/icons/%1-%2.png").arg(OstraneFacts::kAppId).arg(pixels);
        const QImage installed(file);
        ASSERT_FALSE(installed.isNull()) << file.toStdString();
        const QImage shown = window.windowIcon().pixmap(QSize(size, size), scale).toImage();
        // A blurred upscale of a smaller picture, or a different picture, would differ here.
        ASSERT_EQ(shown.size(), QSize(pixels, pixels)) << size;
        EXPECT_LE(LargestDifference(shown, installed), 2) << "icon at " << size << " x " << scale;
    }
}

TEST_F(DesktopIntegrationTest, EveryControlHasAnAccessibleName) {
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(controls.size(), static_cast<qsizetype>(ControlTable::kCount));
    QStringList names;
    for (QWidget* control : controls) {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(a11y, nullptr) << control->objectName().toStdString();
        const QString name = a11y->text(QAccessible::Name);
        EXPECT_FALSE(name.trimmed().isEmpty()) << control->objectName().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // Screen readers say the caption without the access key's marker.
            EXPECT_EQ(name, QString(button->text()).remove('&'))
                << control->objectName().toStdString();
        }
        names << name;
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), controls.size()) << names.join(", ").toStdString();
    // The text box is the one control without a caption to take its name from: it is named
    // for what it holds.
    QAccessibleInterface* box =
        QAccessible::queryAccessibleInterface(window.findChild<LargeTextBox*>("text1"));
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Name), "Text to encode or decode");
    // The window is a frame (not a bare panel) named by its caption.
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    window.SetCaption(Form1::kCaption);
    EXPECT_EQ(frame->text(QAccessible::Name), QString::fromStdU16String(Form1::kCaption));
}

TEST_F(DesktopIntegrationTest, AccessKeysClickTheirButtons) {
    window.SetSaveEnabled(true);
    const struct {
        Qt::Key key;
        const char* button;
    } keys[] = {{Qt::Key_P, "Command7"}, {Qt::Key_E, "Command4"},   {Qt::Key_D, "Command1"},
                {Qt::Key_S, "Command3"}, {Qt::Key_W, "cmdWebsite"}, {Qt::Key_X, "Command2"}};
    // Sent to the text box, which has the focus almost always: it must not type the letter.
    auto* box = window.findChild<LargeTextBox*>("text1");
    for (const auto& k : keys) {
        box->setFocus();
        QSignalSpy clicked(Button(k.button), &QAbstractButton::clicked);
        QTest::keyClick(box, k.key, Qt::AltModifier);
        EXPECT_TRUE(clicked.count() == 1 || clicked.wait(1000)) << k.button;
        EXPECT_EQ(clicked.count(), 1) << k.button;
    }
    EXPECT_EQ(box->characterCount(), 0);
}

TEST_F(DesktopIntegrationTest, SharedAccessKeyReachesBothCopyAndClear) {
    // "&Copy" and "&Clear" share Alt+C: each press moves to the next of the two, clicking neither.
    // A button an access key presses is down, and has said so, at once (its click follows a
    // moment later): neither is, once the keys' events are through.
    QAbstractButton* copy = Button("Command6");
    QAbstractButton* clear = Button("Command5");
    QSignalSpy copyPressed(copy, &QAbstractButton::pressed);
    QSignalSpy clearPressed(clear, &QAbstractButton::pressed);
    QSignalSpy copyClicked(copy, &QAbstractButton::clicked);
    QSignalSpy clearClicked(clear, &QAbstractButton::clicked);
    QStringList reached;
    window.findChild<LargeTextBox*>("text1")->setFocus();
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCoreApplication::processEvents();
        reached << QApplication::focusWidget()->objectName();
        EXPECT_FALSE(copy->isDown() || clear->isDown()) << "after press " << press;
    }
    reached.sort();
    EXPECT_EQ(reached, QStringList({"Command5", "Command6"}));
    EXPECT_EQ(copyPressed.count() + copyClicked.count(), 0);
    EXPECT_EQ(clearPressed.count() + clearClicked.count(), 0);
}

TEST_F(DesktopIntegrationTest, CaptionsFitTheirControls) {
    for (auto* button : window.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        const QString caption = QString(button->text()).remove('&');
        const QFontMetrics metrics(button->font());
        // Room for the caption inside the button's frame, or beside the check box's box.
        const int room =
            qobject_cast<QPushButton*>(button) ? button->width() - 8 : button->width() - 20;
        EXPECT_LE(metrics.horizontalAdvance(caption), room) << caption.toStdString();
        EXPECT_LE(metrics.height(), button->height()) << caption.toStdString();
    }
}

}  // namespace
