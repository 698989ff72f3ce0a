// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Many Calc requests in one window: nothing lost or doubled, and no memory kept per request.
#include "tests/support/number_formats.hpp"
#include "tests/support/report_blocks.hpp"
#include "window/form1.hpp"
#include "window/tests/message_dismisser.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <random>

namespace {

struct Request {
  const char* p;
  const char* n;
  const char* x;
  const char* block;    // for a valid request
  const char* message;  // for a rejected one
};

// The blocks and messages the calculator's own tests expect for these requests.
const Request kRequests[] = {
    {"0.5", "10", "5", Pellmora::TestSupport::kDefaultBlock, nullptr},
    {"0.5", "9", "8", "\np = 0.5\nn = 9\nProb(Sn <= 8) = 0.9980469\nProb(Sn >= 8) = 0.0195313\n",
     nullptr},
    {"0.5", "10", "0", "\np = 0.5\nn = 10\nProb(Sn <= 0) = 0.0009766\nProb(Sn >= 0) = 1.0000000\n",
     nullptr},
    {"0", "10", "3", "\np = 0\nn = 10\nProb(Sn <= 3) = 1.0000000\nProb(Sn >= 3) = 0.0000000\n",
     nullptr},
    {"0.3", "20", "7", "\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\nProb(Sn >= 7) = 0.3919902\n",
     nullptr},
    // Symmetry at p = 1/2 and odd n: Prob(Sn <= (n - 1) / 2) is exactly 1/2.
    {"0.5", "2147483647", "1073741823",
     "\np = 0.5\nn = 2147483647\nProb(Sn <= 1073741823) = 0.5000000\n"
     "Prob(Sn >= 1073741823) = 0.5000172\n",
     nullptr},
    {"1.5", "10", "5", nullptr, "Invalid value for p...p = 1.5"},
    {"0.5", "0", "5", nullptr, "Invalid value for n...n = 0"},
    {"0.5", "10", "11", nullptr, "Invalid value for x...x = 11"},
    {"abc", "10", "5", nullptr, "Invalid value for p...p = abc"},
};

std::size_t HeapInUse() { return mallinfo2().uordblks; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMallocCounts = false;  // the sanitizer's allocator bypasses malloc's books
#else
constexpr bool kMallocCounts = true;
#endif

TEST(Form1LongRun, TenThousandRequestsKeepEveryBlockInOrder) {
  Pellmora::Form1 form(Pellmora::TestSupport::English());
  form.show();
  auto* p = form.findChild<QLineEdit*>(QStringLiteral("textBox1"));
  auto* n = form.findChild<QLineEdit*>(QStringLiteral("textBoxN"));
  auto* x = form.findChild<QLineEdit*>(QStringLiteral("textBoxX"));
  auto* calc = form.findChild<QPushButton*>(QStringLiteral("buttonOK"));
  auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("richTextBox1"));
  ASSERT_TRUE(p && n && x && calc && log);

  Pellmora::TestSupport::MessageDismisser dismisser;
  // Runs the same requests, picked at random, each time; returns how many were rejected.
  const auto run = [&](int count, QString& expectedLog) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kRequests) - 1);
    int rejected = 0;
    for (int i = 0; i < count; ++i) {
      const Request& request = kRequests[pick(random)];
      p->setText(QString::fromUtf8(request.p));
      n->setText(QString::fromUtf8(request.n));
      x->setText(QString::fromUtf8(request.x));
      if (request.block != nullptr) {
        expectedLog += QString::fromUtf8(request.block);
      } else {
        dismisser.Expect(QString::fromUtf8(request.message));
        ++rejected;
      }
      calc->click();
    }
    return rejected;
  };
  const auto clearLog = [&] {
    log->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  constexpr int kRequestsPerRound = 10000;
  QString expectedLog;
  const int rejected = run(kRequestsPerRound, expectedLog);
  EXPECT_EQ(log->toPlainText(), expectedLog);
  EXPECT_EQ(dismisser.shown(), rejected);
  EXPECT_EQ(dismisser.wrong(), 0);
  if (!kMallocCounts) {
    return;
  }

  // The text document keeps its storage at the size of the largest log it held, so the
  // first round sets the high-water mark; a second, shorter round of the same requests
  // must then end where the first did.
  expectedLog.clear();
  expectedLog.squeeze();
  clearLog();
  const std::size_t heapAfterFirst = HeapInUse();
  {
    QString secondLog;
    run(kRequestsPerRound / 2, secondLog);
    EXPECT_EQ(log->toPlainText(), secondLog);
  }
  clearLog();
  const std::size_t heapAfterSecond = HeapInUse();
  EXPECT_LT(heapAfterSecond, heapAfterFirst + std::size_t{256} * 1024)
      << "heap in use after the first round " << heapAfterFirst << ", after the second "
      << heapAfterSecond << " bytes";
  EXPECT_EQ(dismisser.wrong(), 0);
}

}  // namespace
