#include "support/doubles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <stdexcept>

namespace crispen::testkit {

std::string Harness::text(const char* name) {
  QWidget* w = find<QWidget>(name);
  QString t;
  if (auto* e = qobject_cast<QLineEdit*>(w))
    t = e->text();
  else if (auto* l = qobject_cast<QLabel*>(w))
    t = l->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    t = p->toPlainText();
  else
    throw std::runtime_error(std::string("no text control ") + name);
  return t.toStdString();
}

void Harness::setText(const char* name, const std::string& value) {
  QWidget* w = find<QWidget>(name);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(QString::fromStdString(value));
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    p->setPlainText(QString::fromStdString(value));
  else
    throw std::runtime_error(std::string("no input control ") + name);
}

std::string Harness::imageOf(const char* name) {
  return find<QWidget>(name)->property(app::kImageNameProperty).toString().toStdString();
}

bool Harness::enabled(const char* name) { return find<QWidget>(name)->isEnabled(); }
bool Harness::hidden(const char* name) { return find<QWidget>(name)->isHidden(); }

}  // namespace crispen::testkit
