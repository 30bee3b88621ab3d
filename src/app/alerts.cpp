#include <QMessageBox>
#include <QPushButton>

#include "app/seams.h"

namespace crispen::app {

void QtAlerts::messageBox(const std::string& text, const std::string& messageText,
                          const std::string& btnText) {
  // A fresh alert per call, informational style for every alert (errors
  // too), exactly one button; the answer is not needed.
  QMessageBox alert;
  alert.setText(QString::fromStdString(text));
  alert.setInformativeText(QString::fromStdString(messageText));
  alert.setIcon(QMessageBox::Information);
  // Like the macOS alert: a bold headline, and a body wide enough that a
  // short sentence does not break before its last character.
  alert.setStyleSheet(
      QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                     "QLabel#qt_msgbox_informativelabel { min-width: 20em; }"));
  QPushButton* button = alert.addButton(QString::fromStdString(btnText), QMessageBox::AcceptRole);
  alert.setDefaultButton(button);
  alert.setEscapeButton(button);
  alert.exec();
}

}  // namespace crispen::app
