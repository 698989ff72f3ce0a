// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "window/form1.hpp"
#include "tests/support/number_formats.hpp"
#include "tests/support/report_blocks.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#ifdef PELLMORA_QT_PLATFORM_ACCESSIBILITY
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <ostream>
#include <string_view>
#include <vector>

// Readable failure messages; found by gtest next to the Qt types.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}

namespace {

using Pellmora::Form1;
using Pellmora::NumberFormat;

// The format the expected texts below are written in.
const NumberFormat kEnglish = Pellmora::TestSupport::English();

const QString kInitial = QString::fromUtf8("値を設定してCalcボタンをクリック");
const QString kBusy = QString::fromUtf8("計算中です。");
const QString kFinished = QString::fromUtf8("計算を終了しました。");

// The blocks of a Calc with the defaults and with p = 0.3, n = 20, x = 7, whose exact
// rational tails are 0.77227179741... and 0.39199018779...
const QString kDefaultsBlock = QString::fromUtf8(Pellmora::TestSupport::kDefaultBlock);
const QString kBlock0_3_20_7 =
    QStringLiteral("\np = 0.3\nn = 20\nProb(Sn <= 7) = 0.7722718\nProb(Sn >= 7) = 0.3919902\n");

// Each control as designed: its place, font and first text.
struct Design {
  const char* name;
  const char* className;
  QRect geometry;  // of a label, only the top-left corner: it sizes itself to its text
  bool autoSized;
  qreal points;  // 0: the window's default font
  QString text;
};
const Design kDesign[] = {
    {"labelMsg", "QLabel", {71, 26, 315, 24}, true, 14.25, kInitial},
    {"label1", "QLabel", {150, 63, 48, 24}, true, 13.8, "p = "},
    {"textBox1", "QLineEdit", {192, 63, 132, 30}, false, 13.8, "0.5"},
    {"buttonOK", "QPushButton", {415, 88, 100, 29}, false, 0, "Calc"},
    {"buttonExit", "QPushButton", {573, 88, 100, 29}, false, 0, "Exit"},
    {"textBoxN", "QLineEdit", {192, 109, 132, 31}, false, 14.25, "10"},
    {"label2", "QLabel", {151, 112, 48, 24}, true, 14.25, "n = "},
    {"buttonCopy", "QPushButton", {491, 154, 100, 29}, false, 0, "Copy"},
    {"textBoxX", "QLineEdit", {192, 166, 132, 31}, false, 14.25, "5"},
    {"label3", "QLabel", {151, 169, 47, 24}, true, 14.25, "x = "},
    {"richTextBox1", "QPlainTextEdit", {75, 251, 567, 204}, false, 0, ""},
};

const Design& DesignOf(const char* name) {
  return *std::find_if(std::begin(kDesign), std::end(kDesign),
                       [name](const Design& d) { return std::string_view(d.name) == name; });
}

struct ShownMessage {
  QString text;
  QString title;
  Qt::TextFormat format;
  QMessageBox::Icon icon;
  QList<QAbstractButton*>::size_type buttonCount;
  QString buttonText;
  QRect box;          // the box with its frame, in screen coordinates
  QRect button;       // its first button, in screen coordinates
  QRect available;    // the screen's area for windows
  bool textWhole;     // the text is drawn unwrapped, in a label as large as it needs
  QString clipboard;  // the clipboard's text while the box is shown
};

// While it lives, answers every message box that opens with a click on its button, as a
// user would, and keeps what each one showed.
class MessageCatcher {
 public:
  MessageCatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(5);
  }

  const std::vector<ShownMessage>& messages() const { return messages_; }

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      return;
    }
    const QList<QAbstractButton*> buttons = box->buttons();
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    QRect button;
    if (!buttons.isEmpty()) {
      button = QRect(buttons.front()->mapToGlobal(QPoint(0, 0)), buttons.front()->size());
    }
    messages_.push_back({box->text(), box->windowTitle(), box->textFormat(), box->icon(),
                         buttons.size(), buttons.isEmpty() ? QString() : buttons.front()->text(),
                         box->frameGeometry(), button, box->screen()->availableGeometry(),
                         label != nullptr && box->rect().contains(label->geometry()) &&
                             !label->wordWrap() && label->size() == label->sizeHint(),
                         QApplication::clipboard()->text()});
    if (!buttons.isEmpty()) {
      QTest::mouseClick(buttons.front(), Qt::LeftButton);
    } else {
      box->done(0);
    }
  }

  QTimer timer_;
  std::vector<ShownMessage> messages_;
};

class Form1Test : public testing::Test {
 protected:
  void SetUp() override {
    Find(labelMsg, "labelMsg");
    Find(label1, "label1");
    Find(textBox1, "textBox1");
    Find(buttonOK, "buttonOK");
    Find(buttonExit, "buttonExit");
    Find(textBoxN, "textBoxN");
    Find(label2, "label2");
    Find(buttonCopy, "buttonCopy");
    Find(textBoxX, "textBoxX");
    Find(label3, "label3");
    Find(richTextBox1, "richTextBox1");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  template <typename Control>
  void Find(Control*& control, const char* name) {
    control = form.findChild<Control*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << name;
  }

  static QWidget* Focused() { return QApplication::focusWidget(); }

  // Replaces a field's text the way a user does: select all, then type.
  static void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }

  Form1 form{kEnglish};
  QLabel* labelMsg = nullptr;
  QLabel* label1 = nullptr;
  QLineEdit* textBox1 = nullptr;
  QPushButton* buttonOK = nullptr;
  QPushButton* buttonExit = nullptr;
  QLineEdit* textBoxN = nullptr;
  QLabel* label2 = nullptr;
  QPushButton* buttonCopy = nullptr;
  QLineEdit* textBoxX = nullptr;
  QLabel* label3 = nullptr;
  QPlainTextEdit* richTextBox1 = nullptr;
};

TEST_F(Form1Test, OpensWithTheDefaultsTheInitialStatusAndTheFocusInP) {
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(form.size(), QSize(707, 504));
  EXPECT_EQ(labelMsg->text(), kInitial);
  EXPECT_EQ(textBox1->text(), "0.5");
  EXPECT_EQ(textBoxN->text(), "10");
  EXPECT_EQ(textBoxX->text(), "5");
  EXPECT_EQ(richTextBox1->toPlainText(), "");
  EXPECT_FALSE(richTextBox1->isReadOnly());
  EXPECT_EQ(Focused(), textBox1);
  // Selected, so that typing replaces it.
  EXPECT_EQ(textBox1->selectedText(), "0.5");
  QTest::keyClicks(textBox1, "0.3");
  EXPECT_EQ(textBox1->text(), "0.3");
}

TEST_F(Form1Test, ControlsHaveTheirDesignPlaceFontAndText) {
  for (const Design& control : kDesign) {
    SCOPED_TRACE(control.name);
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(control.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), control.className);
    EXPECT_EQ(widget->pos(), control.geometry.topLeft());
    EXPECT_EQ(widget->size(), control.autoSized ? widget->sizeHint() : control.geometry.size());
    if (control.points > 0) {
      EXPECT_EQ(widget->font().family(), "MS UI Gothic");
      // Stored and read back, never computed: equal to the bit.
      EXPECT_EQ(widget->font().pointSizeF(), control.points);
      EXPECT_FALSE(widget->font().bold());
      EXPECT_FALSE(widget->font().italic());
    } else {
      EXPECT_FALSE(widget->testAttribute(Qt::WA_SetFont));
    }
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      text = field->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      text = button->text();
    } else if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) {
      text = log->toPlainText();
    }
    EXPECT_EQ(text, control.text);
  }

  // Stacking runs from the back to the front: the first control added is frontmost.
  QStringList stacking;
  // All on one canvas, the log's parent.
  for (QObject* child : richTextBox1->parentWidget()->children()) {
    if (child->isWidgetType() && !child->objectName().isEmpty()) {
      stacking.prepend(child->objectName());
    }
  }
  EXPECT_EQ(stacking,
            QStringList({"textBox1", "label1", "buttonCopy", "richTextBox1", "buttonExit",
                         "buttonOK", "textBoxX", "textBoxN", "label3", "label2", "labelMsg"}));
}

TEST_F(Form1Test, FieldsAndLogHaveAccessibleNamesAndTheLabelsAreTheirBuddies) {
  struct Expected {
    QLabel* label;
    QWidget* control;
    const char* name;
  };
  const Expected expected[] = {{label1, textBox1, "p"},
                               {label2, textBoxN, "n"},
                               {label3, textBoxX, "x"},
                               {nullptr, richTextBox1, "Results"}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(e.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), e.name);
    if (e.label == nullptr) {
      continue;
    }
    EXPECT_EQ(e.label->buddy(), e.control);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(e.label);
    ASSERT_NE(label, nullptr);
    // What a screen reader reads as "labelled by" and "label for".
    const auto labelledBy = control->relations(QAccessible::Label);
    ASSERT_EQ(labelledBy.size(), 1);
    EXPECT_EQ(labelledBy.front().first, label);
    const auto labelFor = label->relations(QAccessible::Labelled);
    ASSERT_EQ(labelFor.size(), 1);
    EXPECT_EQ(labelFor.front().first, control);
  }
}

// While it lives, stands in for a screen reader: keeps the accessible name of every object
// whose name-change event is sent.
class AccessibleNameChanges {
 public:
  AccessibleNameChanges() : previous_(QAccessible::installUpdateHandler(&Record)) {
    SetActive(true);
  }
  ~AccessibleNameChanges() {
    SetActive(false);
    QAccessible::installUpdateHandler(previous_);
    changes().clear();
  }

  // Without an assistive technology connected Qt sends no events at all, and only the
  // platform can say that one is.
  static bool CanActivate() {
#ifdef PELLMORA_QT_PLATFORM_ACCESSIBILITY
    return QGuiApplicationPrivate::platformIntegration()->accessibility() != nullptr;
#else
    return false;
#endif
  }

  static std::vector<std::pair<QObject*, QString>>& changes() {
    static std::vector<std::pair<QObject*, QString>> recorded;
    return recorded;
  }

 private:
  static void Record(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged) {
      QAccessibleInterface* changed = event->accessibleInterface();
      changes().emplace_back(event->object(),
                             changed != nullptr ? changed->text(QAccessible::Name) : QString());
    }
  }

  static void SetActive([[maybe_unused]] bool active) {
#ifdef PELLMORA_QT_PLATFORM_ACCESSIBILITY
    if (QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility()) {
      platform->setActive(active);
    }
#endif
  }

  QAccessible::UpdateHandler previous_;
};

TEST_F(Form1Test, EachStatusTextIsAnnouncedToScreenReaders) {
  if (!AccessibleNameChanges::CanActivate()) {
    GTEST_SKIP() << "built without Qt's platform interface (qt6-base-private-dev)";
  }
  AccessibleNameChanges announced;
  MessageCatcher catcher;
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  Type(textBox1, "2");
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  std::vector<QString> status;
  for (const auto& [object, name] : AccessibleNameChanges::changes()) {
    if (object == labelMsg) {
      status.push_back(name);
    }
  }
  EXPECT_EQ(status, std::vector<QString>({kBusy, kFinished, kBusy}));
}

TEST_F(Form1Test, StatusLabelFitsEachStatusText) {
  MessageCatcher catcher;
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(labelMsg->text(), kFinished);
  EXPECT_EQ(labelMsg->size(), labelMsg->sizeHint());
  Type(textBox1, "2");
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(labelMsg->text(), kBusy);
  EXPECT_EQ(labelMsg->size(), labelMsg->sizeHint());
  EXPECT_EQ(labelMsg->pos(), DesignOf("labelMsg").geometry.topLeft());
}

TEST_F(Form1Test, TabWalksFieldsButtonsAndLogInOrder) {
  ASSERT_EQ(Focused(), textBox1);
  const std::vector<QWidget*> forward = {textBoxN,   textBoxX,     buttonOK, buttonCopy,
                                         buttonExit, richTextBox1, textBox1};
  for (QWidget* next : forward) {
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), next) << next->objectName().toStdString();
  }
  QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), richTextBox1);
  QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), buttonExit);
}

TEST_F(Form1Test, ReturnAndEscapeDoNothingInFieldsAndLog) {
  MessageCatcher catcher;
  for (QPushButton* button : {buttonOK, buttonCopy, buttonExit}) {
    EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
  }
  for (QLineEdit* field : {textBox1, textBoxN, textBoxX}) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(field, Qt::Key_Escape);
  }
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_Escape);

  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(richTextBox1->toPlainText(), "");
  EXPECT_EQ(labelMsg->text(), kInitial);
  EXPECT_TRUE(catcher.messages().empty());
  EXPECT_EQ(textBox1->text(), "0.5");
  EXPECT_EQ(textBoxN->text(), "10");
  EXPECT_EQ(textBoxX->text(), "5");
}

TEST_F(Form1Test, ReturnPressesTheFocusedButton) {
  MessageCatcher catcher;
  buttonOK->setFocus();
  QTest::keyClick(buttonOK, Qt::Key_Return);
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock);

  buttonCopy->setFocus();
  QTest::keyClick(buttonCopy, Qt::Key_Return);
  ASSERT_EQ(catcher.messages().size(), 1U);
  EXPECT_EQ(catcher.messages()[0].text, "Copied on the clipboard.");

  buttonExit->setFocus();
  QTest::keyClick(buttonExit, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(Form1Test, CalcWithTheDefaultsShowsBusyThenWritesTheBlockAndFocusesExit) {
  // Runs in the request's one pass over pending events, before anything is computed.
  QString statusWhilePending;
  QString logWhilePending = QStringLiteral("never ran");
  QTimer::singleShot(0, &form, [&] {
    statusWhilePending = labelMsg->text();
    logWhilePending = richTextBox1->toPlainText();
  });
  MessageCatcher catcher;
  QTest::mouseClick(buttonOK, Qt::LeftButton);

  EXPECT_EQ(statusWhilePending, kBusy);
  EXPECT_EQ(logWhilePending, "");
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock);
  EXPECT_EQ(labelMsg->text(), kFinished);
  EXPECT_EQ(Focused(), buttonExit);
  EXPECT_TRUE(richTextBox1->textCursor().atEnd());
  EXPECT_TRUE(catcher.messages().empty());
}

TEST_F(Form1Test, AfterCalcReturnClosesTheWindowAndTabTwiceReachesP) {
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(Focused(), buttonExit);
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), richTextBox1);
  QTest::keyClick(Focused(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), textBox1);

  QTest::mouseClick(buttonOK, Qt::LeftButton);
  QTest::keyClick(Focused(), Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
}

// Runs the action in the next pass over pending events: inside a running request, in its one
// pass, as a click that arrives while it runs. Each call is an event of its own, as each click
// of a burst is.
void WhilePending(QObject* context, const std::function<void()>& action) {
  QMetaObject::invokeMethod(context, action, Qt::QueuedConnection);
}

// An address in the caller's stack frame, to see how deep a call runs.
[[gnu::noinline]] std::uintptr_t StackAddress() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

TEST_F(Form1Test, ClicksDuringARequestRunAfterItInTheirOrder) {
  MessageCatcher catcher;
  // In the first request's pass: a Calc, new inputs (which that request then reads), Copy,
  // two Calcs, Exit and a Calc after it.
  WhilePending(&form, [&] { QTest::mouseClick(buttonOK, Qt::LeftButton); });
  WhilePending(&form, [&] {
    Type(textBox1, "0.3");
    Type(textBoxN, "20");
    Type(textBoxX, "7");
  });
  WhilePending(&form, [&] { QTest::mouseClick(buttonCopy, Qt::LeftButton); });
  WhilePending(&form, [&] { QTest::mouseClick(buttonOK, Qt::LeftButton); });
  WhilePending(&form, [&] { QTest::mouseClick(buttonOK, Qt::LeftButton); });
  WhilePending(&form, [&] { QTest::mouseClick(buttonExit, Qt::LeftButton); });
  WhilePending(&form, [&] { QTest::mouseClick(buttonOK, Qt::LeftButton); });
  QTest::mouseClick(buttonOK, Qt::LeftButton);

  // Each Calc read the inputs when it ran, after the one before had ended.
  EXPECT_EQ(richTextBox1->toPlainText(), kBlock0_3_20_7.repeated(4));
  ASSERT_EQ(catcher.messages().size(), 1U);
  EXPECT_EQ(catcher.messages()[0].text, "Copied on the clipboard.");
  EXPECT_EQ(catcher.messages()[0].clipboard, kBlock0_3_20_7.repeated(2));
  // Exit closed the window after the Calcs before it; the click after it was dropped.
  EXPECT_FALSE(form.isVisible());
}

TEST_F(Form1Test, EachQueuedCalcShowsItsOwnBusyTextAndMovesTheFocus) {
  if (!AccessibleNameChanges::CanActivate()) {
    GTEST_SKIP() << "built without Qt's platform interface (qt6-base-private-dev)";
  }
  AccessibleNameChanges announced;
  std::vector<QWidget*> focusAtBusy;
  const auto recordFocus = [&] { focusAtBusy.push_back(Focused()); };
  for (int i = 0; i < 2; ++i) {
    WhilePending(&form, [&] { QTest::mouseClick(buttonOK, Qt::LeftButton); });
  }
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  recordFocus();
  std::vector<QString> status;
  for (const auto& [object, name] : AccessibleNameChanges::changes()) {
    if (object == labelMsg) {
      status.push_back(name);
    }
  }
  EXPECT_EQ(status, std::vector<QString>({kBusy, kFinished, kBusy, kFinished, kBusy, kFinished}));
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock.repeated(3));
  EXPECT_EQ(focusAtBusy, std::vector<QWidget*>({buttonExit}));
}

TEST_F(Form1Test, ABurstOfClicksDuringARequestGivesOneBlockEachAtAConstantDepth) {
  // Each click an event of its own: run inside the request they arrive in, as they were, each
  // would run its whole request one level deeper, in the pass of the one before.
  constexpr int kQueued = 500;
  std::uintptr_t deepest = UINTPTR_MAX;
  std::uintptr_t shallowest = 0;
  QObject::connect(richTextBox1->document(), &QTextDocument::contentsChange, &form, [&] {
    const std::uintptr_t at = StackAddress();
    deepest = std::min(deepest, at);
    shallowest = std::max(shallowest, at);
  });
  for (int i = 0; i < kQueued; ++i) {
    WhilePending(&form, [&] { QTest::mouseClick(buttonOK, Qt::LeftButton); });
  }
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock.repeated(kQueued + 1));
  EXPECT_EQ(labelMsg->text(), kFinished);
  EXPECT_EQ(Focused(), buttonExit);
  // Every report line was written at the same depth, give or take a frame; nested, the
  // requests would span hundreds of kilobytes.
  const std::uintptr_t spread = shallowest - deepest;
  std::cout << "stack spread over " << kQueued + 1 << " requests: " << spread << " bytes\n";
  EXPECT_LT(spread, 16U * 1024U);
}

TEST_F(Form1Test, APressDuringARequestAndItsReleaseAfterItAreOneClick) {
  // The press lands in the request's pass; the request then moves the focus to the log and
  // to Exit, and the release comes after it has ended.
  WhilePending(&form, [&] { QTest::mousePress(buttonOK, Qt::LeftButton); });
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(richTextBox1->toPlainText(), kDefaultsBlock);
  EXPECT_EQ(Focused(), buttonExit);
  QTest::mouseRelease(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock.repeated(2));

  // Pressed in one request's pass and released in the pass of the next one queued behind it.
  // Posted while a pass runs, the release waits for the next pass.
  WhilePending(&form, [&] {
    QTest::mouseClick(buttonOK, Qt::LeftButton);
    QTest::mousePress(buttonOK, Qt::LeftButton);
    WhilePending(&form, [&] { QTest::mouseRelease(buttonOK, Qt::LeftButton); });
  });
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock.repeated(5));

  // Released off the button, the press is no click, as ever.
  WhilePending(&form, [&] { QTest::mousePress(buttonOK, Qt::LeftButton); });
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  QTest::mouseRelease(buttonOK, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_EQ(richTextBox1->toPlainText(), kDefaultsBlock.repeated(6));
  EXPECT_FALSE(buttonOK->isDown());
}

TEST_F(Form1Test, LaterBlocksFollowAfterOneEmptyLineAndUserEditsStay) {
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(richTextBox1->toPlainText(), kDefaultsBlock + kDefaultsBlock);

  // The user writes at the start of the log and leaves a selection in its middle.
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(richTextBox1, "note");
  QTextCursor selection = richTextBox1->textCursor();
  selection.setPosition(8);
  selection.setPosition(14, QTextCursor::KeepAnchor);
  richTextBox1->setTextCursor(selection);

  Type(textBox1, "0.3");
  Type(textBoxN, "20");
  Type(textBoxX, "7");
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), "note" + kDefaultsBlock + kDefaultsBlock + kBlock0_3_20_7);
  EXPECT_TRUE(richTextBox1->textCursor().atEnd());
  EXPECT_FALSE(richTextBox1->textCursor().hasSelection());
}

TEST_F(Form1Test, EditsBetweenCalcsAreReadAfreshAndReportsCannotBeUndone) {
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  // The user types at the end, including a no-break space, and undoes part of it.
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(richTextBox1, QString::fromUtf8("a\u00A0b"));
  QTest::keyClick(richTextBox1, Qt::Key_Return);
  QTest::keyClicks(richTextBox1, "gone");
  QTest::keyClick(richTextBox1, Qt::Key_Z, Qt::ControlModifier);
  const QString edited = richTextBox1->toPlainText();
  ASSERT_TRUE(edited.startsWith(kDefaultsBlock + "a b")) << edited.toStdString();
  ASSERT_FALSE(edited.contains("gone"));

  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), edited + kDefaultsBlock);
  // Undo stops at the report: its lines stay whole.
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(richTextBox1->toPlainText(), edited + kDefaultsBlock);

  // A log replaced from outside the request is read anew too.
  richTextBox1->setPlainText("fresh");
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), "fresh" + kDefaultsBlock);
}

TEST_F(Form1Test, CalcScrollsTheLogToItsNewestLines) {
  QString earlier;
  for (int line = 1; line <= 200; ++line) {
    earlier += QStringLiteral("line %1\n").arg(line);
  }
  richTextBox1->setPlainText(earlier);
  richTextBox1->verticalScrollBar()->setValue(0);

  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), earlier + kDefaultsBlock);
  EXPECT_TRUE(richTextBox1->textCursor().atEnd());
  EXPECT_GT(richTextBox1->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(richTextBox1->viewport()->rect().contains(richTextBox1->cursorRect()));
}

TEST_F(Form1Test, RejectedInputShowsItsMessageAndChangesNothing) {
  struct Case {
    QString p, n, x, message;
  };
  const Case cases[] = {
      {"1.5", "10", "5", "Invalid value for p...p = 1.5"},
      {"0.5", "0", "5", "Invalid value for n...n = 0"},
      {"0.5", "10", "11", "Invalid value for x...x = 11"},
      {"2", "0", "-1", "Invalid value for p...p = 2"},
      {"0.5", "10", "-1", "Invalid value for x...x = -1"},
      // Echoed text is shown as typed, never as markup.
      {"<b>2</b>", "10", "5", "Invalid value for p...p = <b>2</b>"},
  };
  const QString earlier = QStringLiteral("kept by the user\n") + kDefaultsBlock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    richTextBox1->setPlainText(earlier);
    Type(textBox1, c.p);
    Type(textBoxN, c.n);
    Type(textBoxX, c.x);
    MessageCatcher catcher;
    QTest::mouseClick(buttonOK, Qt::LeftButton);

    ASSERT_EQ(catcher.messages().size(), 1U);
    const ShownMessage& shown = catcher.messages()[0];
    EXPECT_EQ(shown.text, c.message);
    EXPECT_EQ(shown.title, "");
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
    EXPECT_EQ(shown.buttonCount, 1);
    EXPECT_EQ(shown.buttonText, "OK");
    EXPECT_EQ(richTextBox1->toPlainText(), earlier);
    EXPECT_EQ(labelMsg->text(), kBusy);
    EXPECT_EQ(textBox1->text(), c.p);
    EXPECT_EQ(textBoxN->text(), c.n);
    EXPECT_EQ(textBoxX->text(), c.x);
  }
}

// A right-to-left override would show "5.0" as "0.5", and a byte-order mark or a zero-width
// space cannot be seen: pasted into a field, they are shown as escapes.
TEST_F(Form1Test, InvisibleCharactersInARejectedTextAreShownAsEscapes) {
  const struct {
    QLineEdit* field;
    QString pasted;
    QString message;
  } cases[] = {
      {textBox1, "\u202E5.0", "Invalid value for p...p = \\u202e5.0"},
      // Built from its character: QString drops a byte-order mark that starts UTF-8.
      {textBox1, QChar(0xFEFF) + QStringLiteral("0.3"), "Invalid value for p...p = \\ufeff0.3"},
      {textBoxN, "1\u200B0", "Invalid value for n...n = 1\\u200b0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    Type(textBox1, "0.5");
    Type(textBoxN, "10");
    c.field->setFocus();
    QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(c.field->text(), c.pasted);
    MessageCatcher catcher;
    QTest::mouseClick(buttonOK, Qt::LeftButton);
    ASSERT_EQ(catcher.messages().size(), 1U);
    EXPECT_EQ(catcher.messages()[0].text, c.message);
    EXPECT_EQ(c.field->text(), c.pasted);
  }
}

// The box must fit the screen with its OK button, whatever the message: long lines end in
// "…", and a last line "…" stands for the lines left out.
void ExpectFitsTheScreen(const ShownMessage& shown) {
  EXPECT_PRED2([](const QRect& outer, const QRect& inner) { return outer.contains(inner); },
               shown.available, shown.box);
  EXPECT_PRED2([](const QRect& outer, const QRect& inner) { return outer.contains(inner); },
               shown.box, shown.button);
  EXPECT_TRUE(shown.textWhole);
}

TEST_F(Form1Test, AVeryLongRejectedTextIsShownByItsStartInABoxThatFits) {
  // A field takes up to 32767 characters.
  textBox1->setText(QString(40000, QLatin1Char('9')));
  ASSERT_EQ(textBox1->text().size(), 32767);
  MessageCatcher catcher;
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(catcher.messages().size(), 1U);
  const ShownMessage& shown = catcher.messages()[0];
  EXPECT_TRUE(shown.text.startsWith("Invalid value for p...p = 999")) << shown.text.toStdString();
  EXPECT_TRUE(shown.text.endsWith(QChar(0x2026))) << shown.text.toStdString();
  EXPECT_FALSE(shown.text.contains('\n'));
  ExpectFitsTheScreen(shown);
  EXPECT_EQ(labelMsg->text(), kBusy);
}

TEST_F(Form1Test, AStringTerminatorInALongRejectedTextIsShownAsASpace) {
  // Qt measures and draws a text only up to its first U+009C: were it kept, the rest of the
  // line would go unmeasured and uncut.
  const QString digits(32765, QLatin1Char('9'));
  std::vector<QString> texts;
  for (const QChar between : {QChar(0x9C), QChar(QLatin1Char(' '))}) {
    textBox1->setText(QLatin1Char('9') + between + digits);
    MessageCatcher catcher;
    QTest::mouseClick(buttonOK, Qt::LeftButton);
    ASSERT_EQ(catcher.messages().size(), 1U);
    ExpectFitsTheScreen(catcher.messages()[0]);
    texts.push_back(catcher.messages()[0].text);
  }
  EXPECT_EQ(texts[0], texts[1]);
}

TEST_F(Form1Test, ARejectedTextOfManyLinesIsShownByItsFirstLinesInABoxThatFits) {
  // 400 short lines pasted into p.
  QString typed;
  for (int line = 0; line < 400; ++line) {
    typed += QStringLiteral("9\n");
  }
  textBox1->setText(typed);
  ASSERT_EQ(textBox1->text(), typed);
  MessageCatcher catcher;
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(catcher.messages().size(), 1U);
  const ShownMessage& shown = catcher.messages()[0];
  const QStringList lines = shown.text.split('\n');
  ASSERT_GT(lines.size(), 2);
  EXPECT_LT(lines.size(), 400);
  EXPECT_EQ(lines.front(), "Invalid value for p...p = 9");
  for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i], "9") << i;
  }
  EXPECT_EQ(lines.back(), QString(QChar(0x2026)));
  ExpectFitsTheScreen(shown);
}

// A large system font, as with a 26 pt desktop font, for the life of a test.
class LargeFont {
 public:
  LargeFont() {
    QFont large = saved_;
    large.setPointSizeF(26);
    QApplication::setFont(large);
  }
  ~LargeFont() { QApplication::setFont(saved_); }
  LargeFont(const LargeFont&) = delete;
  LargeFont& operator=(const LargeFont&) = delete;

 private:
  QFont saved_ = QApplication::font();
};

TEST_F(Form1Test, InALargeFontShortMessagesAreShownWholeInABoxThatFits) {
  const LargeFont font;
  MessageCatcher catcher;
  QTest::mouseClick(buttonCopy, Qt::LeftButton);
  Type(textBox1, "0.25x");
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(catcher.messages().size(), 2U);
  EXPECT_EQ(catcher.messages()[0].text, "Copied on the clipboard.");
  EXPECT_EQ(catcher.messages()[1].text, "Invalid value for p...p = 0.25x");
  for (const ShownMessage& shown : catcher.messages()) {
    SCOPED_TRACE(shown.text.toStdString());
    ExpectFitsTheScreen(shown);
  }
}

TEST_F(Form1Test, CopyPutsTheWholeLogOnTheClipboardAndSaysSo) {
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(richTextBox1, "typed by the user");
  const QString log = kDefaultsBlock + "typed by the user";
  ASSERT_EQ(richTextBox1->toPlainText(), log);
  QApplication::clipboard()->setText("before");

  MessageCatcher catcher;
  QTest::mouseClick(buttonCopy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), log);
  ASSERT_EQ(catcher.messages().size(), 1U);
  EXPECT_EQ(catcher.messages()[0].text, "Copied on the clipboard.");
  EXPECT_EQ(catcher.messages()[0].title, "");
  EXPECT_EQ(catcher.messages()[0].buttonCount, 1);
  const QTextCursor cursor = richTextBox1->textCursor();
  EXPECT_EQ(cursor.selectionStart(), 0);
  EXPECT_EQ(cursor.selectionEnd(), log.size());
  EXPECT_EQ(richTextBox1->toPlainText(), log);
}

TEST_F(Form1Test, CopyOnAnEmptyLogStillSaysSo) {
  QApplication::clipboard()->setText("before");
  MessageCatcher catcher;
  QTest::mouseClick(buttonCopy, Qt::LeftButton);
  ASSERT_EQ(catcher.messages().size(), 1U);
  EXPECT_EQ(catcher.messages()[0].text, "Copied on the clipboard.");
  // Nothing was selected, so nothing was copied.
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST(Form1Format, ReadsAndWritesWithTheFormatItIsGiven) {
  Form1 form(Pellmora::TestSupport::German());
  form.show();
  auto* calc = form.findChild<QPushButton*>(QStringLiteral("buttonOK"));
  auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("richTextBox1"));
  ASSERT_TRUE(calc && log);
  const auto set = [&form](const char* field, const char* text) {
    form.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QString::fromUtf8(text));
  };
  set("textBox1", "0,3");
  set("textBoxN", "20");
  set("textBoxX", "7");
  MessageCatcher catcher;
  QTest::mouseClick(calc, Qt::LeftButton);
  EXPECT_EQ(log->toPlainText(),
            "\np = 0,3\nn = 20\nProb(Sn <= 7) = 0,7722718\nProb(Sn >= 7) = 0,3919902\n");
  // A full stop groups digits here, but only in groups of three: "0.5" is no number.
  set("textBox1", "0.5");
  QTest::mouseClick(calc, Qt::LeftButton);
  ASSERT_EQ(catcher.messages().size(), 1U);
  EXPECT_EQ(catcher.messages()[0].text, "Invalid value for p...p = 0.5");
}

// The default p is written with the locale's decimal separator, so that the first Calc
// gives the default block in every locale.
TEST(Form1Format, TheDefaultsReadInTheirLocale) {
  for (const NumberFormat& format :
       {Pellmora::TestSupport::German(), Pellmora::TestSupport::MultiByte()}) {
    SCOPED_TRACE(format.decimalSeparator);
    Form1 form(format);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* p = form.findChild<QLineEdit*>(QStringLiteral("textBox1"));
    auto* calc = form.findChild<QPushButton*>(QStringLiteral("buttonOK"));
    auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("richTextBox1"));
    ASSERT_TRUE(p && calc && log);
    const QString point = QString::fromStdString(format.decimalSeparator);
    EXPECT_EQ(p->text(), "0" + point + "5");
    EXPECT_EQ(p->selectedText(), p->text());
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("textBoxN"))->text(), "10");
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("textBoxX"))->text(), "5");
    MessageCatcher catcher;
    QTest::mouseClick(calc, Qt::LeftButton);
    EXPECT_TRUE(catcher.messages().empty());
    EXPECT_EQ(log->toPlainText(), "\np = 0" + point + "5\nn = 10\nProb(Sn <= 5) = 0" + point +
                                      "6230469\nProb(Sn >= 5) = 0" + point + "6230469\n");
  }
}

TEST_F(Form1Test, TheLogTakesTheRoomOfAGrownWindowAndNothingShrinksBelowTheDesign) {
  EXPECT_EQ(form.minimumSize(), QSize(707, 504));
  QHash<QString, QRect> placed;
  for (QWidget* control :
       richTextBox1->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    placed.insert(control->objectName(), control->geometry());
  }
  // Maximized on a large screen, shrunk as far as a user can drag, then only wider.
  const struct {
    QSize asked;
    QSize got;
  } cases[] = {{{1400, 1000}, {1400, 1000}}, {{350, 220}, {707, 504}}, {{900, 504}, {900, 504}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(QRect(QPoint(), c.asked)));
    form.resize(c.asked);
    ASSERT_EQ(form.size(), c.got);
    for (auto control = placed.cbegin(); control != placed.cend(); ++control) {
      const QRect now = form.findChild<QWidget*>(control.key())->geometry();
      if (control.key() == "richTextBox1") {
        EXPECT_EQ(now, QRect(75, 251, 567 + c.got.width() - 707, 204 + c.got.height() - 504));
      } else {
        EXPECT_EQ(now, control.value()) << control.key().toStdString();
      }
    }
  }
}

// Also run on a 1920 x 1080 screen at scale 3 (window_small_screen), where the design size
// does not fit: the window then scrolls its controls.
TEST_F(Form1Test, FitsItsScreenAndBringsEveryControlAndTheNewestLinesIntoView) {
  const QRect available = form.screen()->availableGeometry();
  const QSize room = available.size() - (form.frameGeometry().size() - form.size());
  if (qEnvironmentVariableIsSet("PELLMORA_SMALL_SCREEN")) {
    ASSERT_LT(room.height(), 504) << "the screen holds the design: nothing is tested";
  }
  EXPECT_EQ(form.minimumSize(), QSize(707, 504).boundedTo(room));
  EXPECT_PRED2([](const QRect& outer, const QRect& inner) { return outer.contains(inner); },
               available, form.frameGeometry());

  auto* area = form.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  const auto inView = [area](QWidget* widget, const QRect& rect) {
    const QRect shown(widget->mapTo(area->viewport(), rect.topLeft()), rect.size());
    return area->viewport()->rect().contains(shown);
  };
  for (const Design& control : kDesign) {
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(control.name));
    area->ensureWidgetVisible(widget, 0, 0);
    if (widget != richTextBox1) {
      EXPECT_TRUE(inView(widget, widget->rect())) << control.name;
    }
  }
  // Tab brings each control it reaches into view.
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
  textBox1->setFocus();
  const std::vector<QWidget*> tabbed = {textBoxN, textBoxX, buttonOK, buttonCopy, buttonExit};
  for (QWidget* next : tabbed) {
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), next);
    EXPECT_TRUE(inView(next, next->rect())) << next->objectName().toStdString();
  }

  // After a Calc on a long log, its newest line and Exit are in view.
  QString earlier;
  for (int line = 1; line <= 200; ++line) {
    earlier += QStringLiteral("line %1\n").arg(line);
  }
  richTextBox1->setPlainText(earlier);
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  ASSERT_EQ(richTextBox1->toPlainText(), earlier + kDefaultsBlock);
  EXPECT_TRUE(inView(richTextBox1->viewport(), richTextBox1->cursorRect()));
  EXPECT_TRUE(richTextBox1->viewport()->rect().contains(richTextBox1->cursorRect()));
  EXPECT_TRUE(inView(buttonExit, buttonExit->rect()));
}

TEST_F(Form1Test, AHugePasteWithoutBreakPointsIsKeptAsPastedAndNormalTextWrapsAtWords) {
  const QString words = QStringLiteral(
                            "a line of words long enough to need more than one line "
                            "in the log, which wraps it between words ")
                            .repeated(3);
  richTextBox1->setPlainText(words);
  EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Every line of the wrapped paragraph but the last ends with a space: broken at a word.
  const QTextLayout* layout = richTextBox1->document()->firstBlock().layout();
  ASSERT_GT(layout->lineCount(), 1);
  for (int i = 0; i + 1 < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    EXPECT_EQ(words[line.textStart() + line.textLength() - 1], ' ') << "line " << i;
  }

  // 200 kB of digits pasted after it, then a Calc.
  const QString digits(200000, QLatin1Char('7'));
  QApplication::clipboard()->setText(digits);
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(richTextBox1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(richTextBox1->toPlainText(), words + digits);
  EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAnywhere);
  QTest::mouseClick(buttonOK, Qt::LeftButton);
  EXPECT_EQ(richTextBox1->toPlainText(), words + digits + kDefaultsBlock);

  // With the run gone, the log wraps at words again; a run set or typed in any other way
  // switches it as a paste does.
  richTextBox1->setPlainText(words + kDefaultsBlock);
  EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  richTextBox1->setPlainText(QString(1000, QLatin1Char('7')));
  EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  richTextBox1->setFocus();
  QTest::keyClick(richTextBox1, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(richTextBox1, "7");
  EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAnywhere);
  QTest::keyClick(richTextBox1, Qt::Key_Left);
  QTest::keyClicks(richTextBox1, " ");
  EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  EXPECT_EQ(richTextBox1->toPlainText(), QString(1000, QLatin1Char('7')) + " 7");
}

TEST_F(Form1Test, APasteOfNothingChangesNeitherTheLogNorAnyField) {
  // What the clipboard hands over: nothing at all, data without a single format (X11 with no
  // clipboard owner), and data that holds no text.
  const struct {
    const char* name;
    std::function<void()> set;
  } clipboards[] = {
      {"cleared", [] { QApplication::clipboard()->clear(); }},
      {"no formats", [] { QApplication::clipboard()->setMimeData(new QMimeData); }},
      {"an image only",
       [] {
         auto* data = new QMimeData;
         data->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n", 8));
         QApplication::clipboard()->setMimeData(data);
       }},
  };
  // A log in the wrap mode of a long run, with a selection in its middle.
  const QString log = "kept" + QString(1200, QLatin1Char('7')) + kDefaultsBlock;
  for (const auto& clipboard : clipboards) {
    SCOPED_TRACE(clipboard.name);
    richTextBox1->setPlainText(log);
    QTextCursor selection(richTextBox1->document());
    selection.setPosition(2);
    selection.setPosition(9, QTextCursor::KeepAnchor);
    richTextBox1->setTextCursor(selection);
    ASSERT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAnywhere);
    clipboard.set();
    richTextBox1->setFocus();
    QTest::keyClick(richTextBox1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(richTextBox1->toPlainText(), log);
    EXPECT_EQ(richTextBox1->textCursor().anchor(), 2);
    EXPECT_EQ(richTextBox1->textCursor().position(), 9);
    EXPECT_EQ(richTextBox1->wordWrapMode(), QTextOption::WrapAnywhere);
    for (QLineEdit* field : {textBox1, textBoxN, textBoxX}) {
      const QString text = field->text();
      field->setFocus();
      field->setCursorPosition(1);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(field->text(), text) << field->objectName().toStdString();
      EXPECT_EQ(field->cursorPosition(), 1) << field->objectName().toStdString();
    }
    // The window still works: a Calc adds its block.
    MessageCatcher catcher;
    QTest::mouseClick(buttonOK, Qt::LeftButton);
    EXPECT_EQ(richTextBox1->toPlainText(), log + kDefaultsBlock);
  }
}

// Runs the window's modal display as main does, with the given user actions inside it.
int RunModal(Form1& form, const std::function<void()>& actions) {
  QTimer::singleShot(0, &form, [&] {
    form.activateWindow();
    if (QTest::qWaitForWindowActive(&form)) {
      actions();
    }
  });
  // Ends a display that the actions failed to end, so a fault fails instead of hanging.
  QTimer::singleShot(20000, &form, [&] { form.done(-1); });
  return form.exec();
}

TEST(Form1ModalDisplay, ExitButtonEndsIt) {
  Form1 form(kEnglish);
  const int result = RunModal(
      form, [&] { QTest::mouseClick(form.findChild<QPushButton*>("buttonExit"), Qt::LeftButton); });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
}

TEST(Form1ModalDisplay, CloseBoxEndsIt) {
  Form1 form(kEnglish);
  const int result = RunModal(form, [&] {
    // What the window system sends for the close box.
    QCloseEvent close;
    QCoreApplication::sendEvent(form.windowHandle(), &close);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
}

TEST(Form1ModalDisplay, TheCloseBoxDuringARequestClosesItAfterTheRequest) {
  Form1 form(kEnglish);
  auto* log = form.findChild<QPlainTextEdit*>("richTextBox1");
  const int result = RunModal(form, [&] {
    WhilePending(&form, [&] {
      QCloseEvent close;
      QCoreApplication::sendEvent(form.windowHandle(), &close);
    });
    QTest::mouseClick(form.findChild<QPushButton*>("buttonOK"), Qt::LeftButton);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(log->toPlainText(), kDefaultsBlock);
  EXPECT_FALSE(form.isVisible());
}

TEST(Form1ModalDisplay, EscapeLeavesItRunning) {
  Form1 form(kEnglish);
  bool visibleAfterEscape = false;
  const int result = RunModal(form, [&] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(50);
    visibleAfterEscape = form.isVisible();
    QTest::mouseClick(form.findChild<QPushButton*>("buttonExit"), Qt::LeftButton);
  });
  EXPECT_TRUE(visibleAfterEscape);
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST(Form1Fonts, JapaneseStatusTextsHaveEveryGlyphInTheResolvedFont) {
  Form1 form(kEnglish);
  const auto* labelMsg = form.findChild<QLabel*>("labelMsg");
  ASSERT_NE(labelMsg, nullptr);
  // The primary font of the label, without Qt's per-character fallback.
  const QRawFont font = QRawFont::fromFont(labelMsg->font());
  ASSERT_TRUE(font.isValid());
  EXPECT_TRUE(
      QStringList({"IPAPGothic", "IPA Pゴシック", "IPAGothic", "IPAゴシック", "Noto Sans CJK JP"})
          .contains(font.familyName(), Qt::CaseInsensitive))
      << font.familyName().toStdString();
  for (const QString& text : {kInitial, kBusy, kFinished}) {
    SCOPED_TRACE(text.toStdString());
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    ASSERT_EQ(glyphs.size(), text.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      EXPECT_NE(glyphs[i], 0U) << "no glyph for " << QString(text[i]).toStdString();
    }
  }
  for (const char* name : {"label1", "label2", "label3", "textBox1", "textBoxN", "textBoxX"}) {
    const auto* control = form.findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(QRawFont::fromFont(control->font()).familyName(), font.familyName()) << name;
  }
}

TEST(Form1Fonts, TheProportionalGothicComesFirst) {
  // The installed face the design family resolves to, in order of preference.
  const QStringList installed = QFontDatabase::families();
  QString expected;
  for (const char* face : {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"}) {
    if (installed.contains(QString::fromLatin1(face))) {
      expected = QString::fromLatin1(face);
      break;
    }
  }
  if (expected.isEmpty()) {
    GTEST_SKIP() << "none of IPAPGothic, Noto Sans CJK JP and IPAGothic is installed";
  }
  Form1 form(kEnglish);
  for (const char* name : {"labelMsg", "label1", "textBox1"}) {
    const auto* control = form.findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(QFontInfo(control->font()).family(), expected) << name;
  }
}

}  // namespace
