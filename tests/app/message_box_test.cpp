// The production alert: a real QMessageBox, answered by the test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/seams.h"

namespace crispen::app {
namespace {

struct Seen {
  QString text, informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool modal = false;
};

// Shows the alert and, once it is up, records and closes it with `close`.
Seen showAndAnswer(const std::string& text, const std::string& body, const std::string& button,
                   const std::function<void(QMessageBox*)>& close) {
  Seen seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.text = box->text();
    seen.informative = box->informativeText();
    seen.icon = box->icon();
    seen.modal = box->isModal();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    close(box);
  });
  QtAlerts().messageBox(text, body, button);
  return seen;
}

TEST(MessageBox, HeadlineBodyInformationIconAndExactlyOneButton) {
  const Seen seen = showAndAnswer("错误提示", "输入了错误的分辨率\n 请检查后重试", "好的",
                                  [](QMessageBox* box) { box->buttons().front()->click(); });
  EXPECT_EQ(seen.text.toStdString(), "错误提示");
  EXPECT_EQ(seen.informative.toStdString(), "输入了错误的分辨率\n 请检查后重试");
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("好的")});
  EXPECT_TRUE(seen.modal);
}

TEST(MessageBox, EmptyTextsStayEmptyAndEscapeClosesIt) {
  const Seen seen = showAndAnswer("", "", "", [](QMessageBox* box) { box->reject(); });
  EXPECT_EQ(seen.text, QString());
  EXPECT_EQ(seen.informative, QString());
  ASSERT_EQ(seen.buttons.size(), 1);
  EXPECT_EQ(seen.buttons.front(), QString());
}

}  // namespace
}  // namespace crispen::app
