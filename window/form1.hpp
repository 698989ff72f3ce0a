// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/calc_request.hpp"
#include "calculator/window_common.hpp"

#include <QDialog>
#include <QMargins>
#include <QString>
#include <QTextCursor>

#include <memory>
#include <string>

class QAbstractNativeEventFilter;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QMoveEvent;
class QResizeEvent;
class QScrollArea;
class QShowEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Pellmora {

// The calculator's one window, built from the design table (design/form1_design.hpp). Each
// control's object name is its field name, so tests and tools can find it with findChild.
class Form1 : public QDialog, private WindowOperations {
  Q_OBJECT

 public:
  // Numbers are read and written with the given symbols.
  explicit Form1(const NumberFormat& format, QWidget* parent = nullptr);
  ~Form1() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void InitializeComponent();
  // Keeps the minimum size, and the size, within the screen's area for windows.
  void FitScreen();
  // The window manager's frame around the window, as far as it is known.
  QMargins FrameMargins() const;
  // The window manager has set the window's frame anew: the frame is fitted into the screen.
  void FrameChanged();

  void Run(WindowAction action);

  void buttonOK_Click();
  void buttonCopy_Click();
  void buttonExit_Click();

  void SetStatusText(const std::string& text) override;
  void RepaintNow() override;
  void ProcessPendingEvents() override;
  std::string ReadFieldText(InputField field) override;
  void ShowMessage(const std::string& text) override;
  std::string ReadLogText() override;
  void ReplaceLogText(const std::string& text) override;
  void AppendToLog(const std::string& text) override;
  void FocusLogAndScrollToCaret() override;
  void FocusExit() override;

  // The log's text as toPlainText() gives it, in UTF-8, kept while only the request edits
  // the log, so that a Calc on a long log does not convert the whole document each time.
  const std::string& LogText();
  // Adds the text at the end of the log; returns a cursor just after it.
  QTextCursor InsertAtLogEnd(const QString& text);

  const NumberFormat numberFormat_;
  ClickQueue clicks_{[this](WindowAction action) { Run(action); }};
  bool exiting_ = false;
  QScrollArea* canvasArea_ = nullptr;
  QWidget* canvas_ = nullptr;
  bool watchingScreen_ = false;
  QMetaObject::Connection screenArea_;
  std::unique_ptr<QAbstractNativeEventFilter> frameWatch_;
  LogTextCache logText_;
  bool ownLogEdit_ = false;

  QLineEdit* textBox1 = nullptr;
  QLabel* label1 = nullptr;
  QPushButton* buttonCopy = nullptr;
  QPlainTextEdit* richTextBox1 = nullptr;
  QPushButton* buttonExit = nullptr;
  QPushButton* buttonOK = nullptr;
  QLineEdit* textBoxX = nullptr;
  QLineEdit* textBoxN = nullptr;
  QLabel* label3 = nullptr;
  QLabel* label2 = nullptr;
  QLabel* labelMsg = nullptr;
};

}  // namespace Pellmora
