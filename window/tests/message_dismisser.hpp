// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Pellmora::TestSupport {

// Answers each message box as soon as the modal loop runs, counting them, and counts those
// whose text is not the one expected (if one is set); counts only, so that the check itself
// holds no memory.
class MessageDismisser {
 public:
  MessageDismisser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++shown_;
        if (box->text() != expected_) {
          ++wrong_;
        }
        box->accept();
      }
    });
    timer_.start(0);
  }
  void Expect(const QString& text) { expected_ = text; }
  int shown() const { return shown_; }
  int wrong() const { return wrong_; }

 private:
  QTimer timer_;
  QString expected_;
  int shown_ = 0;
  int wrong_ = 0;
};

}  // namespace Pellmora::TestSupport
