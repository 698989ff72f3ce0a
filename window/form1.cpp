#include "window/form1.hpp"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <utility>

namespace Pellmora {

namespace {

constexpr const char* kCopied = "Copied on the clipboard.";
constexpr qsizetype kMessageShownLength = 1000;

// The design font; main maps the family to an installed Japanese Gothic font.
QFont UiGothic(qreal points) {
  QFont font(QStringLiteral("MS UI Gothic"));
  font.setPointSizeF(points);
  return font;
}

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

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

}  // namespace

Form1::Form1(const NumberFormat& format, QWidget* parent) : QDialog(parent), numberFormat_(format) {
  InitializeComponent();
}

Form1::~Form1() = default;

void Form1::InitializeComponent() {
  // Every control is a child from its creation, so a failure part-way releases it with the
  // window. Created in the add order, which also makes the p field first in the focus chain.
  textBox1 = new QLineEdit(this);
  label1 = new QLabel(this);
  buttonCopy = new QPushButton(this);
  richTextBox1 = new QPlainTextEdit(this);
  buttonExit = new QPushButton(this);
  buttonOK = new QPushButton(this);
  textBoxX = new QLineEdit(this);
  textBoxN = new QLineEdit(this);
  label3 = new QLabel(this);
  label2 = new QLabel(this);
  labelMsg = new QLabel(this);

  labelMsg->setObjectName(QStringLiteral("labelMsg"));
  labelMsg->setFont(UiGothic(14.25));
  labelMsg->move(71, 26);
  SetAutoSizedText(labelMsg, QString::fromUtf8(kStatusInitial));

  label1->setObjectName(QStringLiteral("label1"));
  label1->setFont(UiGothic(13.8));
  label1->move(150, 63);
  SetAutoSizedText(label1, QStringLiteral("p = "));

  textBox1->setObjectName(QStringLiteral("textBox1"));
  textBox1->setFont(UiGothic(13.8));
  textBox1->setGeometry(192, 63, 132, 30);
  textBox1->setText(QStringLiteral("0.5"));

  buttonOK->setObjectName(QStringLiteral("buttonOK"));
  buttonOK->setGeometry(415, 88, 100, 29);
  buttonOK->setText(QStringLiteral("Calc"));

  buttonExit->setObjectName(QStringLiteral("buttonExit"));
  buttonExit->setGeometry(573, 88, 100, 29);
  buttonExit->setText(QStringLiteral("Exit"));

  textBoxN->setObjectName(QStringLiteral("textBoxN"));
  textBoxN->setFont(UiGothic(14.25));
  textBoxN->setGeometry(192, 109, 132, 31);
  textBoxN->setText(QStringLiteral("10"));

  label2->setObjectName(QStringLiteral("label2"));
  label2->setFont(UiGothic(14.25));
  label2->move(151, 112);
  SetAutoSizedText(label2, QStringLiteral("n = "));

  buttonCopy->setObjectName(QStringLiteral("buttonCopy"));
  buttonCopy->setGeometry(491, 154, 100, 29);
  buttonCopy->setText(QStringLiteral("Copy"));

  textBoxX->setObjectName(QStringLiteral("textBoxX"));
  textBoxX->setFont(UiGothic(14.25));
  textBoxX->setGeometry(192, 166, 132, 31);
  textBoxX->setText(QStringLiteral("5"));

  label3->setObjectName(QStringLiteral("label3"));
  label3->setFont(UiGothic(14.25));
  label3->move(151, 169);
  SetAutoSizedText(label3, QStringLiteral("x = "));

  richTextBox1->setObjectName(QStringLiteral("richTextBox1"));
  richTextBox1->setGeometry(75, 251, 567, 204);
  // Tab leaves the log for the next control instead of typing a tab character.
  richTextBox1->setTabChangesFocus(true);
  // The copy of the log text stays valid only while every change to it is our own.
  connect(richTextBox1->document(), &QTextDocument::contentsChanged, this, [this] {
    if (!ownLogEdit_) {
      logText_.reset();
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

  const std::array<QWidget*, 7> tabOrder = {textBox1,   textBoxN,   textBoxX,    buttonOK,
                                            buttonCopy, buttonExit, richTextBox1};
  for (std::size_t i = 1; i < tabOrder.size(); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }

  // The first control added is frontmost: raise them from the last added to the first.
  const std::array<QWidget*, 11> addOrder = {textBox1,   label1,   buttonCopy, richTextBox1,
                                             buttonExit, buttonOK, textBoxX,   textBoxN,
                                             label3,     label2,   labelMsg};
  for (auto control = addOrder.rbegin(); control != addOrder.rend(); ++control) {
    (*control)->raise();
  }

  // A normal top-level window, with the title bar buttons of one, rather than a dialog frame.
  setWindowFlags(Qt::Window);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  resize(707, 504);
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

void Form1::buttonOK_Click() { RunCalcRequest(*this, numberFormat_); }

void Form1::buttonCopy_Click() {
  richTextBox1->selectAll();
  richTextBox1->copy();
  ShowMessage(kCopied);
}

void Form1::buttonExit_Click() { close(); }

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
  QMessageBox box(this);
  box.setWindowTitle(QString());
  // The text may echo what the user typed: never read it as markup.
  box.setTextFormat(Qt::PlainText);
  // A field holds up to 32767 characters, which the box would echo in a column taller
  // than any screen, its OK button out of reach: show the start of such a message.
  QString shown = ToQt(text);
  if (shown.size() > kMessageShownLength) {
    shown.truncate(kMessageShownLength);
    shown += QChar(0x2026);
  }
  box.setText(shown);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

const std::string& Form1::LogText() {
  if (!logText_) {
    logText_ = richTextBox1->toPlainText().toStdString();
  }
  return *logText_;
}

QTextCursor Form1::InsertAtLogEnd(const QString& text) {
  const bool wasOwnEdit = std::exchange(ownLogEdit_, true);
  QTextCursor end(richTextBox1->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  ownLogEdit_ = wasOwnEdit;
  if (logText_) {
    *logText_ += AsPlainText(text).toStdString();
  }
  // As after setting the whole text, and so that a report is never half undone, Ctrl+Z
  // stops at the user's own edits.
  richTextBox1->document()->clearUndoRedoStacks();
  return end;
}

std::string Form1::ReadLogText() { return LogText(); }

void Form1::ReplaceLogText(const std::string& text) {
  if (!text.starts_with(LogText())) {
    richTextBox1->setPlainText(ToQt(text));
    return;
  }
  // The request only ever adds at the end. Laying out the whole document anew would
  // cost time in proportion to the log, three times per Calc, so only the new part is
  // inserted; as after setting the whole text, the caret then stands at the start.
  InsertAtLogEnd(ToQt(text.substr(LogText().size())));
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
}

void Form1::FocusExit() { buttonExit->setFocus(); }

}  // namespace Pellmora
