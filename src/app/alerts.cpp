#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <utility>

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

// The message box lives as long as the handle, and the handle is the only
// way its answer reaches the program: a box closed by hand answers once.
class BoxAlert final : public OpenAlert {
 public:
  BoxAlert(const std::string& text, const std::string& messageText, const std::string& okText,
           const std::string& cancelText, std::function<void(bool)> answered)
      : box_(new QMessageBox), answered_(std::move(answered)) {
    box_->setObjectName(QString::fromLatin1(kOpenAlertName));
    box_->setAttribute(Qt::WA_DeleteOnClose, false);
    prepare(*box_, text, messageText);
    QPushButton* ok = box_->addButton(QString::fromStdString(okText), QMessageBox::AcceptRole);
    QPushButton* cancel =
        box_->addButton(QString::fromStdString(cancelText), QMessageBox::RejectRole);
    ok->setAccessibleName(QString::fromStdString(okText));
    cancel->setAccessibleName(QString::fromStdString(cancelText));
    // Return and Escape (and the close box) keep what was there before.
    box_->setDefaultButton(cancel);
    box_->setEscapeButton(cancel);
    QObject::connect(box_, &QMessageBox::finished, box_, [this, ok] {
      const bool kept = box_->clickedButton() == ok;
      if (!answered_) return;
      // The answer may take this handle down: call a copy.
      const std::function<void(bool)> answer = std::exchange(answered_, nullptr);
      answer(kept);
    });
    box_->open();
  }
  ~BoxAlert() override {
    answered_ = nullptr;
    if (box_) {
      box_->disconnect();
      box_->hide();
      box_->deleteLater();
    }
  }
  void setMessageText(const std::string& messageText) override {
    if (box_) box_->setInformativeText(QString::fromStdString(messageText));
  }

 private:
  QPointer<QMessageBox> box_;
  std::function<void(bool)> answered_;
};

}  // namespace

std::unique_ptr<OpenAlert> Alerts::open(const std::string& text, const std::string& messageText,
                                        const std::string& okText, const std::string& cancelText,
                                        std::function<void(bool)> answered) {
  return std::make_unique<BoxAlert>(text, messageText, okText, cancelText, std::move(answered));
}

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
