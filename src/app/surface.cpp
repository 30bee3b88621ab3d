#include "app/surface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <mutex>

#include "app/mode_picture.h"

// Resources linked from a static library must be registered by hand.
static void registerCompiledResources() { Q_INIT_RESOURCE(resources); }

namespace crispen::app {
namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string s(const QString& q) {
  const QByteArray b = q.toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QColor colorOf(Color c) {
  // Darker than pure green and red so that the state words stay legible on
  // the window's light background.
  return c == Color::green ? QColor(0x1f, 0x9d, 0x3a) : QColor(0xd9, 0x30, 0x25);
}

}  // namespace

void ensureResources() {
  static std::once_flag once;
  std::call_once(once, registerCompiledResources);
}

Image::Image(std::string name, std::shared_ptr<const QPixmap> pixmap)
    : name_(std::move(name)), pixmap_(std::move(pixmap)) {}

std::optional<Image> Image::named(const std::string& name) {
  ensureResources();
  const QString path = QStringLiteral(":/images/%1.png").arg(q(name));
  if (name.empty() || !QFile::exists(path)) return std::nullopt;
  auto pixmap = std::make_shared<QPixmap>(path);
  if (pixmap->isNull()) return std::nullopt;
  pixmap->setDevicePixelRatio(2.0);  // the pictures are drawn at twice their size
  return Image(name, std::move(pixmap));
}

std::string TextField::stringValue() const {
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) return s(e->text());
  if (auto* l = qobject_cast<QLabel*>(widget_)) return s(l->text());
  if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) return s(p->toPlainText());
  return {};
}

void TextField::setStringValue(const std::string& text) {
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
    e->setText(q(text));
  } else if (auto* l = qobject_cast<QLabel*>(widget_)) {
    l->setText(q(text));
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
    p->setPlainText(q(text));
  }
}

void TextField::appendString(const std::string& text) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
    QTextCursor end(p->document());
    end.movePosition(QTextCursor::End);
    end.insertText(q(text));
  } else {
    setStringValue(stringValue() + text);
  }
}

void TextField::display() {
  if (widget_) widget_->repaint();
}

void TextField::setPlaceholderString(const std::string& text) {
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
    e->setPlaceholderText(q(text));
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
    p->setPlaceholderText(q(text));
  }
}

void TextField::setTextColor(Color color) {
  if (!widget_) return;
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::WindowText, colorOf(color));
  palette.setColor(QPalette::Text, colorOf(color));
  widget_->setPalette(palette);
}

void TextField::setEditable(bool editable) {
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
    e->setReadOnly(!editable);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) {
    p->setReadOnly(!editable);
  }
}

void TextField::setEnabled(bool enabled) {
  if (widget_) widget_->setEnabled(enabled);
}

void TextField::setHidden(bool hidden) {
  if (widget_) widget_->setHidden(hidden);
}

void TextField::setAccessibleDescription(const std::string& text) {
  if (widget_) widget_->setAccessibleDescription(q(text));
}

void TextField::fitWindowToText() {
  auto* label = qobject_cast<QLabel*>(widget_);
  if (!label) return;
  // Layouts do not ask a wrapped label how tall it is at its width, so the
  // label states it as its minimum height; the window's layout then keeps
  // the window at least that tall. The label's own width is stale while it
  // is hidden: it spans its parent's layout. Before the window is laid out
  // there is no width to measure at.
  QWidget* parent = label->parentWidget();
  if (!parent || !parent->layout()) return;
  const QMargins m = parent->layout()->contentsMargins();
  const int width = parent->contentsRect().width() - m.left() - m.right();
  if (label->isHidden() || label->text().isEmpty() || width < 100) {
    label->setMinimumHeight(0);
    return;
  }
  // Measured a little narrower than the label, as its text layout breaks
  // lines a little earlier than the font's own measure.
  const QFontMetrics fm = label->fontMetrics();
  const QRect text = fm.boundingRect(QRect(0, 0, width - fm.averageCharWidth(), 1 << 20),
                                     Qt::TextWordWrap, label->text());
  const int height = text.height() + fm.descent();
  // A new text of the same height (a count in the last line going up) asks
  // nothing of the window.
  if (label->minimumHeight() == height) return;
  label->setMinimumHeight(height);
  // The layouts between the label and the window recompute their minimum
  // sizes one after another, each on its own layout request; handled now,
  // the window ends up at least as tall as its new minimum.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TextField::resignFirstResponder() {
  if (widget_) widget_->clearFocus();
}

void Button::setImage(const std::optional<Image>& image) {
  auto* b = qobject_cast<QAbstractButton*>(widget_);
  if (!b) return;
  if (image) {
    b->setIcon(QIcon(image->pixmap()));
    b->setIconSize(image->pixmap().deviceIndependentSize().toSize());
  } else {
    b->setIcon(QIcon());
  }
  b->setProperty(kImageNameProperty, q(image ? image->name() : std::string()));
}

void Button::setEnabled(bool enabled) {
  if (widget_) widget_->setEnabled(enabled);
}

void Button::setHidden(bool hidden) {
  if (widget_) widget_->setHidden(hidden);
}

void PopUpButton::setItems(const std::vector<std::string>& items) {
  auto* c = qobject_cast<QComboBox*>(widget_);
  if (!c) return;
  const QSignalBlocker quiet(c);
  c->clear();
  // The box may be narrower than an entry: each entry's whole text is its
  // tooltip.
  for (const std::string& item : items) {
    c->addItem(q(item));
    c->setItemData(c->count() - 1, q(item), Qt::ToolTipRole);
  }
}

void PopUpButton::selectItem(int index) {
  auto* c = qobject_cast<QComboBox*>(widget_);
  if (!c) return;
  const QSignalBlocker quiet(c);
  c->setCurrentIndex(index);
}

int PopUpButton::indexOfSelectedItem() const {
  auto* c = qobject_cast<QComboBox*>(widget_);
  return c ? c->currentIndex() : -1;
}

void PopUpButton::setEnabled(bool enabled) {
  if (widget_) widget_->setEnabled(enabled);
}

void PopUpButton::setHidden(bool hidden) {
  if (widget_) widget_->setHidden(hidden);
}

bool CheckBox::isChecked() const {
  auto* b = qobject_cast<QCheckBox*>(widget_);
  return b && b->isChecked();
}

void CheckBox::setChecked(bool checked) {
  auto* b = qobject_cast<QCheckBox*>(widget_);
  if (!b) return;
  const QSignalBlocker quiet(b);
  b->setChecked(checked);
}

void CheckBox::setEnabled(bool enabled) {
  if (widget_) widget_->setEnabled(enabled);
}

void CheckBox::setHidden(bool hidden) {
  if (widget_) widget_->setHidden(hidden);
}

ModePictureView::ModePictureView(ModePicture* widget) : widget_(widget) {}

void ModePictureView::setModel(const ModePictureModel& model) {
  if (widget_) widget_->setModel(model);
}

QWidget* ModePictureView::widget() const { return widget_; }

void ImageView::setImage(const std::optional<Image>& image) {
  auto* l = qobject_cast<QLabel*>(widget_);
  if (!l) return;
  // Cleared again and again as the list changes: an empty label is left be,
  // so that it is not laid out and repainted for nothing.
  if (!image && l->pixmap().isNull() && l->text().isEmpty()) {
    l->setProperty(kImageNameProperty, QString());
    return;
  }
  if (image) {
    l->setPixmap(image->pixmap());
  } else {
    l->clear();
  }
  l->setProperty(kImageNameProperty, q(image ? image->name() : std::string()));
}

}  // namespace crispen::app
