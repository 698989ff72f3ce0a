// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Random sequences of the window's own actions: after each step the window must still stand,
// and its log must have changed only by whole report blocks or by what was typed or pasted.
//   PELLMORA_RANDOM_SEED       the seed (default 20261220); sequence i uses seed + i
//   PELLMORA_RANDOM_SEQUENCES  how many sequences (default 100), each on a fresh window
//   PELLMORA_RANDOM_SECONDS    stop starting new sequences after this long (default 300)
#include "calculator/calc_request.hpp"
#include "tests/support/number_formats.hpp"
#include "window/form1.hpp"
#include "window/tests/message_dismisser.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

const Pellmora::NumberFormat kEnglish = Pellmora::TestSupport::English();

std::uint64_t Setting(const char* name, std::uint64_t fallback) {
  bool ok = false;
  const qulonglong value = qEnvironmentVariable(name).toULongLong(&ok);
  return ok ? value : fallback;
}

// Field texts, valid and not; n stays small, so that no Calc runs long.
const std::array<const char*, 9> kP = {"0.5", "0", "1", "0.3", "-0", "5e-1", "1.5", "abc", ""};
const std::array<const char*, 8> kN = {"10", "20", "1", "9", "1030", "0", "-3", "x"};
const std::array<const char*, 7> kX = {"5", "0", "7", "10", "515", "-1", "11"};
// What the user types or pastes: words, a line break, a no-break space, Japanese, digits.
const std::array<const char*, 9> kPieces = {"a",    "note ",         "\n", "\u00A0", "計算", "0.5",
                                            "p = ", "Prob(Sn <= 5)", " "};

// What toPlainText() gives back of typed or pasted text.
QString AsPlainText(QString text) {
  text.replace(QChar::Nbsp, QLatin1Char(' '));
  return text;
}

// Types the text key by key, calling typed after each; QTest knows keys for ASCII only.
void TypeText(QWidget* widget, const QString& text, const std::function<void()>& typed = {}) {
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      QTest::keyClick(widget, Qt::Key_Return);
    } else if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    if (typed) {
      typed();
    }
  }
}

class RandomActions {
 public:
  explicit RandomActions(std::uint64_t seed) : random_(seed), form_(kEnglish) {
    form_.show();
    p_ = Find<QLineEdit>("textBox1");
    n_ = Find<QLineEdit>("textBoxN");
    x_ = Find<QLineEdit>("textBoxX");
    calc_ = Find<QPushButton>("buttonOK");
    copy_ = Find<QPushButton>("buttonCopy");
    exit_ = Find<QPushButton>("buttonExit");
    log_ = Find<QPlainTextEdit>("richTextBox1");
    history_.push_back(log_->toPlainText());
  }

  // Runs up to the given number of steps; false once a check has failed.
  void Run(int steps) {
    for (int step = 0; step < steps && form_.isVisible(); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      Step();
      if (testing::Test::HasFailure()) {
        return;
      }
    }
  }

 private:
  template <typename Control>
  Control* Find(const char* name) {
    auto* control = form_.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  QLineEdit* AnyField() {
    const std::array<QLineEdit*, 3> fields = {p_, n_, x_};
    return fields[static_cast<std::size_t>(Pick(3))];
  }

  QString Text() {
    QString text;
    const int pieces = 1 + Pick(4);
    for (int i = 0; i < pieces; ++i) {
      text += QString::fromUtf8(
          kPieces[static_cast<std::size_t>(Pick(static_cast<int>(kPieces.size())))]);
    }
    return text;
  }

  void SetClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    switch (Pick(5)) {
      case 0:
        clipboard->clear();
        break;
      case 1:
        clipboard->setMimeData(new QMimeData);
        break;
      case 2: {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), QByteArray(8, '\x89'));
        clipboard->setMimeData(data);
        break;
      }
      case 3:
        // A run without a space long enough to switch the log's wrapping.
        clipboard->setText(QString(1001 + Pick(1500), QLatin1Char('7')));
        break;
      default:
        clipboard->setText(Text());
    }
  }

  QString ClipboardText() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText() ? data->text() : QString();
  }

  // The log with [start, end) replaced by the text.
  QString Replaced(const QString& before, const QTextCursor& cursor, const QString& text) const {
    const int start = cursor.selectionStart();
    return before.left(start) + AsPlainText(text) + before.mid(cursor.selectionEnd());
  }

  void MoveInLog() {
    log_->setFocus();
    QTextCursor cursor = log_->textCursor();
    const int length = static_cast<int>(log_->toPlainText().size());
    switch (Pick(3)) {
      case 0:
        cursor.movePosition(QTextCursor::End);
        break;
      case 1:
        cursor.setPosition(Pick(length + 1));
        break;
      default:
        cursor.setPosition(Pick(length + 1));
        cursor.setPosition(Pick(length + 1), QTextCursor::KeepAnchor);
    }
    log_->setTextCursor(cursor);
  }

  // One random action and the check of what it may do to the log.
  void Step() {
    const QString before = log_->toPlainText();
    QString expected = before;
    bool userEdit = false;
    bool undo = false;
    const int messages = dismisser_.shown();
    int expectedMessages = messages;
    switch (Pick(13)) {
      case 0: {
        SCOPED_TRACE("type into the fields");
        const auto type = [](QLineEdit* field, const char* text) {
          field->setFocus();
          QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
          TypeText(field, QString::fromUtf8(text));
        };
        type(p_, kP[static_cast<std::size_t>(Pick(static_cast<int>(kP.size())))]);
        type(n_, kN[static_cast<std::size_t>(Pick(static_cast<int>(kN.size())))]);
        type(x_, kX[static_cast<std::size_t>(Pick(static_cast<int>(kX.size())))]);
        break;
      }
      case 1: {
        QLineEdit* field = AnyField();
        field->setFocus();
        QTest::keyClicks(field, QString(QLatin1Char(" .e-a"[Pick(5)])));
        break;
      }
      case 2: {
        MoveInLog();
        const QString typed = Text();
        expected = Replaced(before, log_->textCursor(), typed);
        // Undo may take back any part of the typing, the selection's removal first.
        history_.push_back(Replaced(before, log_->textCursor(), QString()));
        TypeText(log_, typed, [this] { history_.push_back(log_->toPlainText()); });
        userEdit = true;
        break;
      }
      case 3:
      case 4: {
        SetClipboard();
        MoveInLog();
        const QString pasted = ClipboardText();
        if (!pasted.isEmpty()) {
          expected = Replaced(before, log_->textCursor(), pasted);
          history_.push_back(Replaced(before, log_->textCursor(), QString()));
        }
        QTest::keyClick(log_, Qt::Key_V, Qt::ControlModifier);
        userEdit = true;
        break;
      }
      case 5: {
        SetClipboard();
        QLineEdit* field = AnyField();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        break;
      }
      case 6:
      case 7: {
        // A Calc, with clicks that arrive while it runs.
        const int queued = Pick(4);
        for (int i = 0; i < queued; ++i) {
          QMetaObject::invokeMethod(
              &form_, [this] { QTest::mouseClick(calc_, Qt::LeftButton); }, Qt::QueuedConnection);
        }
        QTest::mouseClick(calc_, Qt::LeftButton);
        const Pellmora::CalcOutcome outcome = Pellmora::Calculate(
            p_->text().toStdString(), n_->text().toStdString(), x_->text().toStdString(), kEnglish);
        for (int i = 0; i <= queued; ++i) {
          if (outcome.accepted) {
            expected += QString::fromStdString(outcome.text);
          } else {
            ++expectedMessages;
          }
        }
        // A report cannot be undone; a rejected request leaves the log and its undo alone.
        if (outcome.accepted) {
          history_.clear();
        }
        break;
      }
      case 8:
        QTest::mouseClick(copy_, Qt::LeftButton);
        ++expectedMessages;
        if (!before.isEmpty()) {
          EXPECT_EQ(ClipboardText(), before);
        }
        break;
      case 9:
        MoveInLog();
        break;
      case 10: {
        QWidget* target = Pick(2) == 0 ? static_cast<QWidget*>(log_) : AnyField();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        undo = target == log_;
        break;
      }
      case 11:
        form_.resize(100 + Pick(1500), 100 + Pick(1100));
        break;
      default: {
        if (QWidget* focused = QApplication::focusWidget()) {
          QTest::keyClick(focused, Pick(2) == 0 ? Qt::Key_Tab : Qt::Key_Backtab);
        }
        break;
      }
    }
    ASSERT_TRUE(form_.isVisible());
    const QString after = log_->toPlainText();
    if (undo) {
      // Undo goes back to a state of the log since the last report, never into one.
      EXPECT_TRUE(history_.contains(after) || after == before)
          << "after undo: " << after.toStdString() << "\nbefore: " << before.toStdString()
          << "\nhistory:\n"
          << history_.join("\n----\n").toStdString();
    } else {
      ASSERT_EQ(after, expected);
    }
    EXPECT_EQ(dismisser_.shown(), expectedMessages);
    if (userEdit || undo) {
      history_.push_back(before);
    }
    if (history_.isEmpty() || history_.back() != after) {
      history_.push_back(after);
    }
  }

  std::mt19937_64 random_;
  Pellmora::TestSupport::MessageDismisser dismisser_;
  Pellmora::Form1 form_;
  QLineEdit* p_ = nullptr;
  QLineEdit* n_ = nullptr;
  QLineEdit* x_ = nullptr;
  QPushButton* calc_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QStringList history_;
};

TEST(Form1RandomActions, TheWindowStandsAndItsLogChangesOnlyByBlocksOrByWhatWasEntered) {
  const std::uint64_t seed = Setting("PELLMORA_RANDOM_SEED", 20261220);
  const std::uint64_t sequences = Setting("PELLMORA_RANDOM_SEQUENCES", 100);
  const std::uint64_t seconds = Setting("PELLMORA_RANDOM_SECONDS", 300);
  QElapsedTimer elapsed;
  elapsed.start();
  std::uint64_t run = 0;
  for (; run < sequences && elapsed.elapsed() < static_cast<qint64>(seconds) * 1000; ++run) {
    SCOPED_TRACE("PELLMORA_RANDOM_SEED=" + std::to_string(seed + run) +
                 " PELLMORA_RANDOM_SEQUENCES=1 replays this sequence");
    RandomActions actions(seed + run);
    actions.Run(1 + static_cast<int>((seed + run) % 24));
    if (HasFailure()) {
      break;
    }
  }
  std::cout << run << " random sequences from seed " << seed << " in " << elapsed.elapsed()
            << " ms\n";
}

}  // namespace
