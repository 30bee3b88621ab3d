#include <QMessageBox>
#include <QPushButton>

#include "app/seams.h"

namespace crispen::app {
namespace {

// A fresh alert per call, informational style for every alert (errors too).
// Like the macOS alert: a bold headline, and a body wide enough that a short
// sentence does not break before its last character.
void prepare(QMessageBox& alert, const std::string& text, const std::string& messageText) {
  alert.setText(QString::fromStdString(text));
  alert.setInformativeText(QString::fromStdString(messageText));
  alert.setIcon(QMessageBox::Information);
  alert.setStyleSheet(
      QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                     "QLabel#qt_msgbox_informativelabel { min-width: 20em; }"));
}

}  // namespace

void QtAlerts::messageBox(const std::string& text, const std::string& messageText,
                          const std::string& btnText) {
  // Exactly one button; the answer is not needed.
  QMessageBox alert;
  prepare(alert, text, messageText);
  QPushButton* button = alert.addButton(QString::fromStdString(btnText), QMessageBox::AcceptRole);
  alert.setDefaultButton(button);
  alert.setEscapeButton(button);
  alert.exec();
}

bool QtAlerts::confirm(const std::string& text, const std::string& messageText,
                       const std::string& okText, const std::string& cancelText) {
  QMessageBox alert;
  prepare(alert, text, messageText);
  QPushButton* ok = alert.addButton(QString::fromStdString(okText), QMessageBox::AcceptRole);
  QPushButton* cancel =
      alert.addButton(QString::fromStdString(cancelText), QMessageBox::RejectRole);
  // Changing the system is never the default: Return and Escape both cancel.
  alert.setDefaultButton(cancel);
  alert.setEscapeButton(cancel);
  alert.exec();
  return alert.clickedButton() == ok;
}

}  // namespace crispen::app
