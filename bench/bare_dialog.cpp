// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "bench/bare_dialog.hpp"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Returns as soon as the requested kind is complete, so Empty creates no layout or children. The
// caller owns the dialog, which deletes its child widgets.
QDialog* MakeBareDialog(BareKind kind) {
  auto* dialog = new QDialog;
  if (kind == BareKind::Empty) {
    return dialog;
  }
  auto* layout = new QVBoxLayout(dialog);
  if (kind == BareKind::Text) {
    layout->addWidget(new QLabel(QStringLiteral("p = "), dialog));
    layout->addWidget(new QLabel(QString::fromUtf8("値を設定してCalcボタンをクリック"), dialog));
    return dialog;
  }
  auto* button = new QPushButton(QStringLiteral("Calc"), dialog);
  // window_click finds the button and the log by these object names.
  button->setObjectName(QStringLiteral("buttonOK"));
  auto* log = new QPlainTextEdit(dialog);
  log->setObjectName(QStringLiteral("richTextBox1"));
  layout->addWidget(button);
  layout->addWidget(log);
  // With the log as context object, the connection ends before the captured pointer can dangle.
  QObject::connect(button, &QPushButton::clicked, log, [log] {
    // Each append raises the block count, which RepaintClock::Click checks.
    log->appendPlainText(
        QStringLiteral("\np = 0.5\nn = 2147483647\nProb(Sn <= 1073741823) = 0.5000000\n"
                       "Prob(Sn >= 1073741823) = 0.5000172"));
  });
  return dialog;
}
