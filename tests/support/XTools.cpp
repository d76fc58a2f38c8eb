// SPDX-License-Identifier: MIT
#include "XTools.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace XTools {

// Checks done() before any wait, then every 10 ms while QTest::qWait runs events, so conditions
// that need the event loop can come true.
bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(10);
    }
    return true;
}

bool Run(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    // No pipes out: xclip leaves a child behind to serve the clipboard, which would hold them.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) return false;
    // Closing the write channel after the input lets the program see end of input and finish.
    process.write(input);
    process.closeWriteChannel();
    // Success needs a start, an end within ten seconds, a normal exit and exit code 0; a program
    // still running then counts as failure.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool OfferClipboard(const QByteArray& utf8) {
    // xclip reads the bytes from its standard input and offers them under the UTF8_STRING target.
    if (!Run("xclip", {"-selection", "clipboard", "-t", "UTF8_STRING", "-i"}, utf8)) return false;
    // xclip's parent may leave before its child has told the server it owns the clipboard.
    return WaitUntil([&] { return ClipboardAsOthersSeeIt() == utf8; });
}

QByteArray ClipboardAsOthersSeeIt() {
    QProcess process;
    process.start("xclip", {"-selection", "clipboard", "-o"});
    process.closeWriteChannel();
    // An empty result stands both for a failed read and for an empty clipboard.
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

bool Keys(const char* keys) {
    return Run("xdotool", {"key", "--clearmodifiers", keys});
}

bool ClickAt(QPoint global, int button) {
    // Moves the pointer to screen coordinates, then clicks the X button with that number.
    return Run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                           "click", QString::number(button)});
}

QString Missing() {
    // "xcb" is Qt's X11 platform; under any other platform the tools cannot reach the window.
    if (QGuiApplication::platformName() != u"xcb") {
        return "needs an X server (runs under xvfb-run): the clipboard is fed by another X client "
               "and keys come through the server";
    }
    // Tools are checked in order; the reason names the first one missing.
    for (const char* tool : {"xclip", "xdotool"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            return QString("%1 is not installed (scripts/install-deps.sh installs it)").arg(tool);
        }
    }
    return {};
}

}  // namespace XTools
