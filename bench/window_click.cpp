// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Time from a Calc click to the end of the repaint that shows its report, measured inside
// the process on the real window (or, with --bare, on the bare dialog with a log), on an X
// display. The clock stops when the window's first update that repaints the log has been
// flushed and the X server has caught up.
//
// With --paste BYTES it times instead a paste of that many digits, one line without a break
// point, into the empty log (Ctrl+V from the clipboard), and then one Calc click after it.
//
// window_click [--bare] [--clicks N] [--paste BYTES]: prints one JSON line, the times in
// milliseconds.

#include "bench/bare_dialog.hpp"
#include "numberformat/system_number_format.hpp"
#include "window/form1.hpp"
#include "window/startup.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "window_click: %s\n", what);
  std::exit(1);
}

class RepaintClock : public QObject {
 public:
  RepaintClock(QWidget* window, QPlainTextEdit* log) : window_(window), log_(log) {
    window_->installEventFilter(this);
    log_->viewport()->installEventFilter(this);
  }

  // Times one click; returns milliseconds, or a negative number when no report was painted.
  double Click(QPushButton* button) {
    const int blocks = log_->blockCount();
    return Time([&] {
      QTest::mouseClick(button, Qt::LeftButton);
      if (log_->blockCount() == blocks) {
        Fail("the click added no report to the log");
      }
    });
  }

  // Times Ctrl+V of the clipboard's text into the log, as Click does.
  double Paste() {
    log_->setFocus();
    const int length = log_->document()->characterCount();
    return Time([&] {
      QTest::keyClick(log_, Qt::Key_V, Qt::ControlModifier);
      if (log_->document()->characterCount() == length) {
        Fail("the paste added nothing to the log");
      }
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_) {
      return false;
    }
    // The click has added the report and scrolled to it before returning, so the log's first
    // paint after it shows the report.
    if (watched == log_->viewport() && event->type() == QEvent::Paint) {
      reportPainted_ = true;
    }
    if (watched == window_ && event->type() == QEvent::UpdateRequest && !inUpdate_) {
      // Let the window paint and flush first, then wait for the X server.
      inUpdate_ = true;
      static_cast<QObject*>(window_)->event(event);
      QGuiApplication::sync();
      inUpdate_ = false;
      if (reportPainted_) {
        elapsedNs_ = timer_.nsecsElapsed();
        armed_ = false;
        done_ = true;
        loop_->quit();
      }
      return true;
    }
    return false;
  }

 private:
  // The action must change the log and bring the change into view before it returns.
  template <typename Action>
  double Time(Action action) {
    armed_ = false;
    reportPainted_ = false;
    done_ = false;
    timer_.start();
    action();
    armed_ = true;
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    loop_ = nullptr;
    armed_ = false;
    return done_ ? static_cast<double>(elapsedNs_) / 1e6 : -1.0;
  }

  QWidget* window_;
  QPlainTextEdit* log_;
  QElapsedTimer timer_;
  QEventLoop* loop_ = nullptr;
  qint64 elapsedNs_ = 0;
  bool armed_ = false;
  bool reportPainted_ = false;
  bool inUpdate_ = false;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool bare = false;
  int clicks = 20;
  int pasteBytes = 0;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--bare") {
      bare = true;
    } else if (args[i] == "--clicks" && i + 1 < args.size()) {
      clicks = args[++i].toInt();
    } else if (args[i] == "--paste" && i + 1 < args.size()) {
      pasteBytes = args[++i].toInt();
    } else {
      Fail("usage: window_click [--bare] [--clicks N] [--paste BYTES]");
    }
  }

  if (!bare) {
    Pellmora::InstallFontSubstitutions();
  }
  const std::unique_ptr<QDialog> window(bare ? MakeBareDialog(BareKind::Log)
                                             : new Pellmora::Form1(Pellmora::SystemNumberFormat()));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get(), 30000)) {
    Fail("the window was not exposed within 30 s");
  }
  auto* button = window->findChild<QPushButton*>("buttonOK");
  auto* log = window->findChild<QPlainTextEdit*>("richTextBox1");
  if (button == nullptr || log == nullptr) {
    Fail("no buttonOK or richTextBox1 in the window");
  }
  const std::pair<const char*, const char*> fields[] = {
      {"textBox1", "0.5"}, {"textBoxN", "2147483647"}, {"textBoxX", "1073741823"}};
  for (const auto& [name, text] : fields) {
    if (auto* field = window->findChild<QLineEdit*>(name)) {
      field->setText(text);
    }
  }

  RepaintClock clock(window.get(), log);
  if (pasteBytes > 0) {
    // What a user pastes who copied a long number: digits with no space to break at.
    QApplication::clipboard()->setText(QString(pasteBytes, QLatin1Char('7')));
    QTest::qWait(20);
    const double paste = clock.Paste();
    QTest::qWait(20);
    const double calc = clock.Click(button);
    if (paste < 0 || calc < 0) {
      Fail("the log was not painted within 120 s");
    }
    std::printf("{\"paste_ms\": %f, \"calc_after_paste_ms\": %f}\n", paste, calc);
    return 0;
  }
  std::string times;
  for (int i = 0; i < clicks; ++i) {
    QTest::qWait(20);
    const double ms = clock.Click(button);
    if (ms < 0) {
      Fail("the report was not painted within 120 s");
    }
    times += (i == 0 ? "" : ", ") + std::to_string(ms);
  }
  std::printf("{\"click_ms\": [%s]}\n", times.c_str());
  return 0;
}
