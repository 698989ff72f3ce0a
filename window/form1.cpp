// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "window/form1.hpp"

#include "calculator/window_common.hpp"
#include "design/form1_design.hpp"
#include "window/x11.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Pellmora {

namespace {

// Each label names the field it stands before, for screen readers as for the eye.
struct FieldLabel {
  std::string_view label;
  std::string_view field;
  const char* accessibleName;
};
constexpr FieldLabel kFieldLabels[] = {
    {"label1", "textBox1", "p"}, {"label2", "textBoxN", "n"}, {"label3", "textBoxX", "x"}};
constexpr const char* kLogAccessibleName = "Results";

// A message box shows at most this many lines.
constexpr int kMessageLines = 30;

QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The design font; main maps the family to an installed Japanese Gothic font.
QFont DesignFont(double points) {
  QFont font(ToQt(Design::kFontFamily));
  font.setPointSizeF(points);
  return font;
}

// Labels size themselves to their text, growing right and down from their top-left corner.
void SetAutoSizedText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// What toPlainText() makes of text inserted into the document.
QString AsPlainText(QString text) {
  text.replace(QChar::Nbsp, QLatin1Char(' '));
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Wrapping at word boundaries, Qt lays out each line of a word too long for one line by first
// measuring the whole rest of the word: a line of a million digits takes a minute, quadratic
// in its length. Breaking anywhere costs time in proportion to the text. So the log wraps at
// word boundaries, unless it holds a run of characters without a space longer than this;
// then it breaks anywhere until that run is gone.
constexpr int kLongestWrappedRun = 1000;

bool HasUnbreakableRun(const QString& text) {
  int run = 0;
  for (const QChar c : text) {
    // A no-break space breaks no line.
    if (c.isSpace() && c.decompositionTag() != QChar::NoBreak) {
      run = 0;
    } else if (++run > kLongestWrappedRun) {
      return true;
    }
  }
  return false;
}

// The results log: a plain text box that chooses its wrapping by its text (above).
class LogBox : public QPlainTextEdit {
 public:
  explicit LogBox(QWidget* parent) : QPlainTextEdit(parent) {
    // The window reads left to right; stated, it spares Qt a scan of each paragraph for its
    // direction whenever the caret moves in it.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    // A scroll bar that appears narrows the text, which is then laid out again: shown from
    // the start, it spares a long paste that second layout.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The document reports a change before it lays it out, so a switch made here already
    // holds for that layout.
    connect(document(), &QTextDocument::contentsChange, this, &LogBox::CheckWrapping);
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint) {
      RepaintFrame();
    }
    return handled;
  }

  void insertFromMimeData(const QMimeData* source) override {
    // A plain log takes only text. With no clipboard owner on X11 Qt hands over data with no
    // formats at all, on which Qt's own insert reads the first of none; a drop or another
    // platform may hand over nothing. Either way a paste of nothing changes nothing.
    if (source == nullptr || !source->hasText()) {
      return;
    }
    // Switched on the report of the change, the mode would cost the paste a second layout.
    if (HasUnbreakableRun(source->text())) {
      setWordWrapMode(QTextOption::WrapAnywhere);
    }
    QPlainTextEdit::insertFromMimeData(source);
  }

 private:
  static constexpr int kHasRun = 1;

  // At a fractional scale the style draws the frame's one-pixel lines at half-pixel device
  // positions, which round to just outside the box and are clipped away: the top and left
  // edges, and at some scales the right one, vanish. Filled bands of the same width always
  // cover at least one whole device pixel inside the box, so the frame is drawn again over
  // the style's, in the colour the style gives frames.
  void RepaintFrame() {
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Mid);
    const int w = width();
    const int h = height();
    const int line = frameWidth();
    painter.fillRect(0, 0, w, line, colour);
    painter.fillRect(0, h - line, w, line, colour);
    painter.fillRect(0, 0, line, h, colour);
    painter.fillRect(w - line, 0, line, h, colour);
  }

  void CheckWrapping(int position, int /*removed*/, int added) {
    // Each paragraph keeps in its user state whether it holds such a run; only the changed
    // ones are looked at again.
    bool anyRun = false;
    for (QTextBlock block = document()->findBlock(position);
         block.isValid() && block.position() <= position + added; block = block.next()) {
      const bool run = HasUnbreakableRun(block.text());
      block.setUserState(run ? kHasRun : 0);
      anyRun = anyRun || run;
    }
    if (!anyRun && wordWrapMode() == QTextOption::WrapAnywhere) {
      for (QTextBlock block = document()->firstBlock(); block.isValid() && !anyRun;
           block = block.next()) {
        anyRun = block.userState() == kHasRun;
      }
    }
    const QTextOption::WrapMode wanted =
        anyRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != wanted) {
      setWordWrapMode(wanted);
    }
  }
};

// A button whose mouse press outlives a focus move made by the program: a press that lands
// while a Calc processes pending events, with its release after that Calc has moved the focus
// to the log and to Exit, is still one click.
class Button : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QPushButton::mousePressEvent(event);
    heldByMouse_ = isDown();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    heldByMouse_ = false;
    QPushButton::mouseReleaseEvent(event);
  }

  void focusOutEvent(QFocusEvent* event) override {
    // Qt lets go of a pressed button that loses the focus. Within the active window the press
    // is taken up again, so its release clicks; when the window itself loses the focus, it goes.
    const bool keep = heldByMouse_ && isDown() && event->reason() != Qt::ActiveWindowFocusReason;
    QPushButton::focusOutEvent(event);
    heldByMouse_ = keep;
    if (keep) {
      setDown(true);
    }
  }

 private:
  bool heldByMouse_ = false;
};

// The controls stand on a canvas of the design size, or of the window's size when that is
// larger, the log taking the extra room. In a window smaller than the design (a large scale
// on a small screen) the log gives up room down to a few lines, and the window scrolls the
// canvas, so that every control can be reached.
constexpr int kControlMargin = 4;
constexpr int kFewestLogLines = 3;
constexpr int kNarrowestLog = 200;
constexpr const Design::Control& kLogDesign = Design::Find("richTextBox1");
constexpr int kLogRightMargin = Design::kClientWidth - kLogDesign.x - kLogDesign.width;
constexpr int kLogBottomMargin = Design::kClientHeight - kLogDesign.y - kLogDesign.height;

class Canvas : public QWidget {
 public:
  using QWidget::QWidget;

  void SetLog(QPlainTextEdit* log) {
    log_ = log;
    int width = kLogDesign.x + kNarrowestLog + kLogRightMargin;
    const int frame = 2 * (log->frameWidth() + static_cast<int>(log->document()->documentMargin()));
    int height = kLogDesign.y + kFewestLogLines * log->fontMetrics().lineSpacing() + frame +
                 kLogBottomMargin;
    for (const Design::Control& control : Design::kControls) {
      if (control.kind != Design::Kind::Log) {
        width = std::max(width, control.x + control.width + kControlMargin);
        height = std::max(height, control.y + control.height + kControlMargin);
      }
    }
    setMinimumSize(std::min(width, Design::kClientWidth), std::min(height, Design::kClientHeight));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // The log keeps its top-left corner and its margins to the right and bottom edges.
    if (log_ != nullptr) {
      log_->setGeometry(kLogDesign.x, kLogDesign.y, width() - kLogDesign.x - kLogRightMargin,
                        height() - kLogDesign.y - kLogBottomMargin);
    }
    QWidget::resizeEvent(event);
  }

 private:
  QPlainTextEdit* log_ = nullptr;
};

// Shows the canvas; the keys it would take to scroll are left to the controls and the window.
class CanvasArea : public QScrollArea {
 public:
  explicit CanvasArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

QWidget* MakeControl(Design::Kind kind, QWidget* parent) {
  switch (kind) {
    case Design::Kind::Label:
      return new QLabel(parent);
    case Design::Kind::TextField:
      return new QLineEdit(parent);
    case Design::Kind::Button:
      return new Button(parent);
    case Design::Kind::Log:
      return new LogBox(parent);
  }
  return nullptr;
}

// Sets the control's design text; a label then takes the size of its text.
void SetDesignText(QWidget* control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control)) {
    SetAutoSizedText(label, text);
  } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
    field->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    button->setText(text);
  } else if (auto* log = qobject_cast<QPlainTextEdit*>(control)) {
    log->setPlainText(text);
  }
}

// Qt's message box wraps a text wider than half the screen, at most 500 pixels, whatever its
// font. The text shown here is already cut to what the screen holds (below), so the box keeps
// each line whole and takes the size it needs.
class MessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    switch (event->type()) {
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
      case QEvent::StyleChange:
        KeepLinesWhole();
        break;
      default:
        break;
    }
    return handled;
  }

  void showEvent(QShowEvent* event) override {
    // Qt sizes the box, then places it by that size.
    QMessageBox::showEvent(event);
    if (KeepLinesWhole() && !event->spontaneous()) {
      adjustPosition(parentWidget());
    }
  }

 private:
  // Whether the box changed its size.
  bool KeepLinesWhole() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!isVisible() || label == nullptr || layout() == nullptr) {
      return false;
    }
    label->setWordWrap(false);
    const QSize whole = layout()->totalMinimumSize();
    const bool changed = whole != size();
    if (changed) {
      setFixedSize(whole);
    }
    // As Qt's own sizing does: the layout is settled, and asking again would wrap the text.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    return changed;
  }
};

// A field holds up to 32767 characters, which a message box would echo in a column taller or
// a line wider than any screen, its OK button out of reach. Each line is cut to the width the
// box has for it on the screen, in the box's own font, and the lines to as many as the screen
// holds; a "…" stands for what is left out. `room` is the screen's area for windows less a
// window's frame.
void SetFittedText(QMessageBox& box, const std::string& text, const QSize& room) {
  // Qt measures and draws a text only up to a U+009C, its separator of alternative texts:
  // show it as a plain space.
  QString shown = ToQt(text);
  shown.replace(QChar(0x9C), QLatin1Char(' '));
  const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QFontMetrics metrics(label != nullptr ? label->font() : box.font());
  // The box's margins and its OK button: what its layout needs beyond the text's own lines.
  box.setText(shown);
  const QSize whole = box.layout()->totalMinimumSize();
  int widest = 0;
  for (const QString& line : shown.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  const int lineSpacing = std::max(metrics.lineSpacing(), 1);
  const int height = label != nullptr
                         ? label->minimumSizeHint().height()
                         : static_cast<int>(shown.count(QLatin1Char('\n')) + 1) * lineSpacing;
  const int width = room.width() - (whole.width() - widest);
  const int lines =
      std::clamp((room.height() - (whole.height() - height)) / lineSpacing, 1, kMessageLines);
  box.setText(ToQt(FitMessage(
      shown.toStdString(),
      [&metrics](std::string_view line) { return metrics.horizontalAdvance(ToQt(line)); },
      std::max(width, 1), lines)));
}

// Qt names a window without a title after the program, so an X window manager would caption
// each message box "pellmora". On X11 the box's window names are emptied when it is about to
// be shown: Qt has set them then, and maps the window only after the show event.
class EmptyCaption : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      X11::ClearWindowName(static_cast<QWidget*>(watched));
    }
    return false;
  }
};

}  // namespace

Form1::Form1(const NumberFormat& format, QWidget* parent) : QDialog(parent), numberFormat_(format) {
  InitializeComponent();
}

Form1::~Form1() = default;

void Form1::InitializeComponent() {
  // Every control is a child from its creation, so a failure part-way releases it with the
  // window. Created in the add order, which also makes the p field first in the focus chain.
  auto* area = new CanvasArea(this);
  canvasArea_ = area;
  canvas_ = new Canvas(area);
  area->setWidget(canvas_);
  for (const std::string_view name : Design::kAddOrder) {
    const Design::Control& design = Design::Find(name);
    QWidget* control = MakeControl(design.kind, canvas_);
    control->setObjectName(ToQt(name));
    if (design.fontPoints > 0) {
      control->setFont(DesignFont(design.fontPoints));
    }
    if (design.kind == Design::Kind::Label) {
      control->move(design.x, design.y);
    } else {
      control->setGeometry(design.x, design.y, design.width, design.height);
    }
    SetDesignText(control, ToQt(design.kind == Design::Kind::TextField
                                    ? FieldDefault(design.text, numberFormat_)
                                    : std::string(design.text)));
  }
  const auto control = [this](std::string_view name) {
    return canvas_->findChild<QWidget*>(ToQt(name), Qt::FindDirectChildrenOnly);
  };
  textBox1 = qobject_cast<QLineEdit*>(control("textBox1"));
  label1 = qobject_cast<QLabel*>(control("label1"));
  buttonCopy = qobject_cast<QPushButton*>(control("buttonCopy"));
  richTextBox1 = qobject_cast<QPlainTextEdit*>(control("richTextBox1"));
  buttonExit = qobject_cast<QPushButton*>(control("buttonExit"));
  buttonOK = qobject_cast<QPushButton*>(control("buttonOK"));
  textBoxX = qobject_cast<QLineEdit*>(control("textBoxX"));
  textBoxN = qobject_cast<QLineEdit*>(control("textBoxN"));
  label3 = qobject_cast<QLabel*>(control("label3"));
  label2 = qobject_cast<QLabel*>(control("label2"));
  labelMsg = qobject_cast<QLabel*>(control("labelMsg"));

  for (const FieldLabel& pair : kFieldLabels) {
    QWidget* field = control(pair.field);
    qobject_cast<QLabel*>(control(pair.label))->setBuddy(field);
    field->setAccessibleName(QString::fromLatin1(pair.accessibleName));
  }
  richTextBox1->setAccessibleName(QString::fromLatin1(kLogAccessibleName));
  // The p field holds the focus at start with its text selected, as when the focus arrives
  // by Tab, so that typing replaces it.
  textBox1->selectAll();

  // Tab leaves the log for the next control instead of typing a tab character.
  richTextBox1->setTabChangesFocus(true);
  // The copy of the log text stays valid only while every change to it is our own.
  connect(richTextBox1->document(), &QTextDocument::contentsChanged, this, [this] {
    if (!ownLogEdit_) {
      logText_.Invalidate();
    }
  });

  // No accept button: a button that is not focused never takes Return.
  for (QPushButton* button : {buttonOK, buttonCopy, buttonExit}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(buttonOK, &QPushButton::clicked, this, &Form1::buttonOK_Click);
  connect(buttonCopy, &QPushButton::clicked, this, &Form1::buttonCopy_Click);
  connect(buttonExit, &QPushButton::clicked, this, &Form1::buttonExit_Click);

  for (std::size_t i = 1; i < Design::kTabOrder.size(); ++i) {
    setTabOrder(control(Design::kTabOrder[i - 1]), control(Design::kTabOrder[i]));
  }

  // The first control added is frontmost: raise them from the last added to the first.
  for (auto name = Design::kAddOrder.rbegin(); name != Design::kAddOrder.rend(); ++name) {
    control(*name)->raise();
  }

  // A normal top-level window, with the title bar buttons of one, rather than a dialog frame.
  setWindowFlags(Qt::Window);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQt(Design::kTitle));
  static_cast<Canvas*>(canvas_)->SetLog(richTextBox1);
  // The focus, moved by the user or by a request, brings its control into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
    if (now != nullptr && canvas_->isAncestorOf(now)) {
      canvasArea_->ensureWidgetVisible(now, kControlMargin, kControlMargin);
    }
  });
  resize(Design::kClientWidth, Design::kClientHeight);
  FitScreen();
}

void Form1::FitScreen() {
  const QScreen* shown = screen();
  if (shown == nullptr) {
    return;
  }
  // The room for the client area: the screen's area for windows less the frame, once the
  // window manager has put one around the window.
  const QMargins frame = FrameMargins();
  const QSize room =
      shown->availableGeometry().marginsRemoved(frame).size().expandedTo(QSize(1, 1));
  // Smaller than the design the window would have to scroll; larger, the log takes the room.
  setMinimumSize(QSize(Design::kClientWidth, Design::kClientHeight).boundedTo(room));
  if (width() > room.width() || height() > room.height()) {
    resize(size().boundedTo(room));
  }
}

QMargins Form1::FrameMargins() const {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
  // Qt learns of an X11 frame only when the window next moves or resizes, and at a scale
  // may not learn of it at all: the window manager's own word for it is read.
  if (const std::optional<QMargins> extents = X11::FrameExtents(this)) {
    frame = QMargins(std::max(frame.left(), extents->left()), std::max(frame.top(), extents->top()),
                     std::max(frame.right(), extents->right()),
                     std::max(frame.bottom(), extents->bottom()));
  }
  return frame;
}

void Form1::FrameChanged() {
  FitScreen();
  const QScreen* shown = screen();
  if (shown == nullptr || !isVisible()) {
    return;
  }
  // Placed before its frame was known, the frame may stand out of the screen's area for
  // windows, its title bar above the top: it is moved in, the top left corner first.
  const QRect area = shown->availableGeometry();
  const QMargins frame = FrameMargins();
  const QRect outer = geometry().marginsAdded(frame);
  QPoint to = outer.topLeft();
  to.setX(std::max(std::min(to.x(), area.right() + 1 - outer.width()), area.left()));
  to.setY(std::max(std::min(to.y(), area.bottom() + 1 - outer.height()), area.top()));
  if (to != outer.topLeft()) {
    windowHandle()->setPosition(to + QPoint(frame.left(), frame.top()));
  }
}

void Form1::moveEvent(QMoveEvent* event) {
  // A window manager's frame, put around the window after it is shown, moves the client area.
  FitScreen();
  QDialog::moveEvent(event);
}

void Form1::showEvent(QShowEvent* event) {
  if (!watchingScreen_ && windowHandle() != nullptr) {
    watchingScreen_ = true;
    frameWatch_ = X11::WatchFrameExtents(this, [this] { FrameChanged(); });
    const auto watch = [this](QScreen* screen) {
      disconnect(screenArea_);
      if (screen != nullptr) {
        screenArea_ = connect(screen, &QScreen::availableGeometryChanged, this, &Form1::FitScreen);
      }
      FitScreen();
    };
    connect(windowHandle(), &QWindow::screenChanged, this, watch);
    watch(windowHandle()->screen());
  }
  QDialog::showEvent(event);
}

void Form1::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // No cancel button: QDialog would reject() and close the window.
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return presses the button that has the focus, and nothing else.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button != nullptr) {
        button->click();
      }
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void Form1::resizeEvent(QResizeEvent* event) {
  canvasArea_->setGeometry(rect());
  QDialog::resizeEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
  // The close box while an action runs closes the window once the actions before it end,
  // as a queued Exit does.
  if (clicks_.Busy() && !exiting_) {
    event->ignore();
    clicks_.Click(WindowAction::Exit);
    return;
  }
  QDialog::closeEvent(event);
}

void Form1::Run(WindowAction action) {
  switch (action) {
    case WindowAction::Calc:
      RunCalcRequest(*this, numberFormat_);
      return;
    case WindowAction::Copy:
      richTextBox1->selectAll();
      richTextBox1->copy();
      ShowMessage(kCopied);
      return;
    case WindowAction::Exit:
      exiting_ = true;
      close();
      exiting_ = false;
      return;
  }
}

void Form1::buttonOK_Click() { clicks_.Click(WindowAction::Calc); }

void Form1::buttonCopy_Click() { clicks_.Click(WindowAction::Copy); }

void Form1::buttonExit_Click() { clicks_.Click(WindowAction::Exit); }

// A label without an accessible name of its own tells screen readers of each new text (a
// name change), so that they speak the status line.
void Form1::SetStatusText(const std::string& text) { SetAutoSizedText(labelMsg, ToQt(text)); }

void Form1::RepaintNow() { repaint(); }

void Form1::ProcessPendingEvents() { QCoreApplication::processEvents(); }

std::string Form1::ReadFieldText(InputField field) {
  switch (field) {
    case InputField::P:
      return textBox1->text().toStdString();
    case InputField::N:
      return textBoxN->text().toStdString();
    case InputField::X:
      return textBoxX->text().toStdString();
  }
  return {};
}

void Form1::ShowMessage(const std::string& text) {
  const QPointer<QWidget> focused = QApplication::focusWidget();
  {
    MessageBox box(this);
    box.setWindowTitle(QString());
    // The text may echo what the user typed: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    // The box's frame is taken to be as wide as the window's.
    SetFittedText(box, text, screen()->availableGeometry().marginsRemoved(FrameMargins()).size());
    EmptyCaption emptyCaption;
    box.installEventFilter(&emptyCaption);
    box.exec();
  }
  // A window manager gives the focus back to the window when the box closes; without one,
  // it would stay with the root window and keys would reach no control.
  activateWindow();
  if (focused != nullptr) {
    focused->setFocus();
  }
}

const std::string& Form1::LogText() {
  return logText_.Get([this] { return richTextBox1->toPlainText().toStdString(); });
}

QTextCursor Form1::InsertAtLogEnd(const QString& text) {
  const bool wasOwnEdit = std::exchange(ownLogEdit_, true);
  QTextCursor end(richTextBox1->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  ownLogEdit_ = wasOwnEdit;
  logText_.Appended(AsPlainText(text).toStdString());
  // As after setting the whole text, and so that a report is never half undone, Ctrl+Z
  // stops at the user's own edits.
  richTextBox1->document()->clearUndoRedoStacks();
  return end;
}

std::string Form1::ReadLogText() { return LogText(); }

void Form1::ReplaceLogText(const std::string& text) {
  const std::optional<std::string_view> added = LogTextCache::AddedAtEnd(LogText(), text);
  if (!added) {
    richTextBox1->setPlainText(ToQt(text));
    logText_.Invalidate();
    return;
  }
  // The request only ever adds at the end. Laying out the whole document anew would
  // cost time in proportion to the log, three times per Calc, so only the new part is
  // inserted; as after setting the whole text, the caret then stands at the start.
  InsertAtLogEnd(ToQt(*added));
  richTextBox1->setTextCursor(QTextCursor(richTextBox1->document()));
}

void Form1::AppendToLog(const std::string& text) {
  // The user's caret or selection may stand anywhere in the log: insert at the end
  // with a cursor of its own, then leave the caret after the text.
  richTextBox1->setTextCursor(InsertAtLogEnd(ToQt(text)));
}

void Form1::FocusLogAndScrollToCaret() {
  richTextBox1->setFocus();
  richTextBox1->ensureCursorVisible();
  // The caret is the log's point of focus: in a scrolled window its newest lines come into view.
  canvasArea_->ensureWidgetVisible(richTextBox1, kControlMargin, kControlMargin);
}

void Form1::FocusExit() { buttonExit->setFocus(); }

}  // namespace Pellmora
