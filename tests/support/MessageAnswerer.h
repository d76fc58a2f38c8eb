// SPDX-License-Identifier: MIT
// Answers every message the window shows, as a user pressing OK would, and keeps each one as
// "title: text", for tests that run commands while a modal message may come up.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages.push_back(box->windowTitle().toStdString() + ": " +
                                   box->text().toStdString());
                box->accept();
            }
        });
        timer_.start(5);
    }
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;

    std::vector<std::string> messages;

  private:
    QTimer timer_;
};
