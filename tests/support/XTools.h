// SPDX-License-Identifier: MIT
// Other X clients, for tests that drive the real window as people do: xclip feeds and reads the
// clipboard, xdotool sends keys and clicks through the X server to whatever has the focus.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <functional>

namespace XTools {

// Processes events until done() holds; false when the deadline passes first.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 15000);

// Runs a program to its end with input on its standard input; true when it succeeded.
bool Run(const QString& program, const QStringList& arguments, const QByteArray& input = {});

// Another X client takes the clipboard and serves bytes as UTF-8 text; true once it owns it.
bool OfferClipboard(const QByteArray& utf8);
// What another X client reads from the clipboard now.
QByteArray ClipboardAsOthersSeeIt();

// Keys, as xdotool names them, to the window with the focus.
bool Keys(const char* keys);
bool ClickAt(QPoint global, int button);

// Why a test cannot run here (no X server, a tool missing), or empty when it can.
QString Missing();

}  // namespace XTools
