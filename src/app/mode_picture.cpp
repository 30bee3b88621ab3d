#include "app/mode_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "resolutions/mode_texts.h"
#include "texts/say.h"

namespace crispen::app {

namespace {

namespace r = crispen::resolutions;

constexpr int kMargin = 6;
constexpr int kLabelPadding = 3;
// More outlines than this are not told apart in a picture this size.
constexpr std::size_t kMostRectangles = 48;
const QColor kNativeFill(0xE4, 0xEA, 0xF2);
const QColor kNativeBorder(0x5A, 0x63, 0x70);
const QColor kModeColor(0x1F, 0x6F, 0xD6);
const QColor kWarnedColor(0xD9, 0x48, 0x0F);
const QColor kLimitColor(0xA8, 0x1C, 0x3C);

// The picture is an image to assistive technology, not a client area: the
// default interface of a plain widget would report Client and users would
// look for controls inside it. QLabel would give Graphic only while it holds
// a pixmap, and would bring text and pixmap semantics this drawing has no
// use for, so the role comes from a factory instead.
QAccessibleInterface* accessibleModePicture(const QString&, QObject* object) {
  auto* picture = qobject_cast<ModePicture*>(object);
  if (picture == nullptr) return nullptr;
  return new QAccessibleWidget(picture, QAccessible::Graphic);
}

void installAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleModePicture);
    return true;
  }();
  (void)installed;
}

std::string quotedName(const std::string& name) {
  return std::string(r::kNameOpen) + (name.empty() ? std::string(say(r::kUnnamedDisplay)) : name) +
         r::kNameClose;
}

// The backing size as the picture writes it: with "×" when it is a size,
// as typed otherwise.
std::string backingLabel(const std::string& backingText) {
  const auto backing = r::parseMode(backingText);
  return backing ? r::sizeText(*backing) : backingText;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ModePictureModel pictureModelFor(const std::vector<std::string>& list,
                                 const resolutions::ModeDisplay& display) {
  ModePictureModel model{display.name, display.native, {}, std::nullopt, false};
  if (display.appleSilicon && display.limit.maxBackingWidth) {
    model.limitLooksLikeWidth = *display.limit.maxBackingWidth / 2;
  }
  model.modes.reserve(list.size());
  for (const auto& entry : list) {
    const auto backing = r::parseMode(entry);
    if (!backing) continue;
    model.modes.push_back({r::looksLikeOf(*backing), entry, r::isWarned(entry, display)});
  }
  return model;
}

std::string pictureDescription(const ModePictureModel& model) {
  std::string text = quotedName(model.displayName) + say("，");
  text +=
      model.native ? say(r::kPictureNative) + r::sizeText(*model.native) : say(r::kUnknownNative);
  text += say(r::kPictureEnd);
  if (model.limitLooksLikeWidth) {
    text += say(r::kPictureLimitHead) + std::to_string(*model.limitLooksLikeWidth) +
            say(r::kPictureLimitTail) + say(r::kPictureEnd);
  }
  if (model.modes.empty()) return text + say(r::kPictureNoModes);
  text += model.installed ? say(r::kPictureInstalledIntro) : say(r::kPictureModesIntro);
  for (std::size_t i = 0; i < model.modes.size(); ++i) {
    const PictureMode& mode = model.modes[i];
    if (i > 0) text += say(r::kPictureSeparator);
    text += say("看起来像 ") + r::sizeText(mode.looksLike) + say("\uFF08") +
            backingLabel(mode.backingText) + say("\uFF09");
    if (mode.warned) text += say(r::kPictureWarned);
  }
  return text + say(r::kPictureEnd);
}

ModePicture::ModePicture(QWidget* parent) : QWidget(parent) {
  installAccessibleFactory();
  setAccessibleName(QString::fromUtf8(kModePictureAccessibleName));
  setAccessibleDescription(qs(pictureDescription(model_)));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ModePicture::setModel(const ModePictureModel& model) {
  model_ = model;
  setAccessibleDescription(qs(pictureDescription(model_)));
  update();
}

QSize ModePicture::sizeHint() const { return QSize(220, 140); }

QSize ModePicture::minimumSizeHint() const { return QSize(110, 70); }

void ModePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (area.width() <= 0 || area.height() <= 0) return;

  if (!model_.native || model_.native->width == 0 || model_.native->height == 0) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromUtf8(say(r::kUnknownNative)));
    return;
  }

  // One scale for everything: the largest extent of native and modes fits.
  double maxWidth = model_.native->width;
  double maxHeight = model_.native->height;
  for (const auto& mode : model_.modes) {
    maxWidth = std::max(maxWidth, double(mode.looksLike.width));
    maxHeight = std::max(maxHeight, double(mode.looksLike.height));
  }
  const double scale = std::min(area.width() / maxWidth, area.height() / maxHeight);
  const QPointF origin(area.left() + (area.width() - maxWidth * scale) / 2,
                       area.top() + (area.height() - maxHeight * scale) / 2);
  const auto scaled = [&](resolutions::Size size) {
    // Half a pixel in, so that one-pixel lines fall on whole pixels.
    return QRectF(origin.x() + 0.5, origin.y() + 0.5, std::max(1.0, size.width * scale - 1),
                  std::max(1.0, size.height * scale - 1));
  };

  QFont labelFont = font();
  labelFont.setPointSizeF(std::max(6.0, labelFont.pointSizeF() * 0.8));
  painter.setFont(labelFont);
  const QFontMetrics metrics(labelFont);

  const QRectF nativeRect = scaled(*model_.native);
  painter.setPen(QPen(kNativeBorder, 1));
  painter.setBrush(kNativeFill);
  painter.drawRect(nativeRect);
  const QRectF nameArea = nativeRect.adjusted(kLabelPadding, kLabelPadding, -kLabelPadding, 0);
  const QString nativeLabel =
      metrics.elidedText(
          qs(model_.displayName.empty() ? say(r::kUnnamedDisplay) : model_.displayName),
          Qt::ElideRight, int(nameArea.width())) +
      "\n" + qs(r::sizeText(*model_.native));
  QRectF nativeLabelRect;
  painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignTop, nativeLabel, &nativeLabelRect);

  std::vector<const PictureMode*> order;
  for (const auto& mode : model_.modes) {
    if (mode.looksLike.width > 0 && mode.looksLike.height > 0) order.push_back(&mode);
  }
  const auto areaOf = [](const PictureMode* m) {
    return double(m->looksLike.width) * m->looksLike.height;
  };
  // Larger rectangles first, so that smaller ones stay visible on top, and
  // the warned ones (dashed, so what lies under them shows through) last.
  std::stable_sort(order.begin(), order.end(), [&](const PictureMode* a, const PictureMode* b) {
    if (a->warned != b->warned) return b->warned;
    return areaOf(a) > areaOf(b);
  });
  // A long list maps many modes onto the same few pixels. Each rectangle is
  // drawn once, and when there are more than the picture can tell apart,
  // sizes closer than a growing step are drawn as one: past that count the
  // drawing looks the same, and each dashed outline costs its length.
  std::vector<const PictureMode*> distinct;
  for (int step = 1;; step *= 2) {
    std::set<std::tuple<int, int, bool>> seen;
    distinct.clear();
    for (const PictureMode* mode : order) {
      const QRectF modeRect = scaled(mode->looksLike);
      const auto key = std::make_tuple(qRound(modeRect.width() / step),
                                       qRound(modeRect.height() / step), mode->warned);
      if (seen.insert(key).second) distinct.push_back(mode);
    }
    if (distinct.size() <= kMostRectangles || step > int(area.width())) break;
  }
  order = std::move(distinct);
  painter.setBrush(Qt::NoBrush);
  for (const PictureMode* mode : order) {
    QPen pen(mode->warned ? kWarnedColor : kModeColor, mode->warned ? 2.0 : 1.5);
    if (mode->warned) pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawRect(scaled(mode->looksLike));
  }

  std::vector<QRectF> taken = {nativeLabelRect};
  // The chip's limit: nothing right of the line can be drawn as HiDPI. Past
  // everything shown it would only shrink the picture, so it is left to the
  // description then.
  if (model_.limitLooksLikeWidth && *model_.limitLooksLikeWidth <= maxWidth) {
    const double x = std::round(origin.x() + *model_.limitLooksLikeWidth * scale) - 0.5;
    const double top = origin.y();
    const double bottom = origin.y() + maxHeight * scale;
    QPen pen(kLimitColor, 1.5);
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    const QString label =
        qs(say(r::kPictureLimitLabel) + std::to_string(*model_.limitLooksLikeWidth));
    const QSizeF labelSize(metrics.horizontalAdvance(label), metrics.height());
    // Beside the line, inside the picture, at its foot, clear of the
    // display's own label at the top.
    double left = x - kLabelPadding - labelSize.width();
    if (left < area.left()) left = x + kLabelPadding;
    const QRectF labelRect(left, bottom - kLabelPadding / 2.0 - labelSize.height(),
                           labelSize.width(), labelSize.height());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    taken.push_back(labelRect);
  }

  // Labels sit in each rectangle's bottom-right corner. Modes of nearly the
  // same size would print over each other, so a label that would touch one
  // already drawn is left out; the warned modes' labels are placed first,
  // then from the smallest up, whose corners are the most crowded.
  std::stable_sort(order.begin(), order.end(), [&](const PictureMode* a, const PictureMode* b) {
    if (a->warned != b->warned) return a->warned;
    return areaOf(a) < areaOf(b);
  });
  for (const PictureMode* mode : order) {
    const QRectF modeRect = scaled(mode->looksLike);
    const QString label = qs(r::sizeText(mode->looksLike));
    const QSizeF labelSize(metrics.horizontalAdvance(label), metrics.height());
    const QRectF labelRect(modeRect.right() - kLabelPadding - labelSize.width(),
                           modeRect.bottom() - kLabelPadding / 2.0 - labelSize.height(),
                           labelSize.width(), labelSize.height());
    if (!modeRect.contains(labelRect)) continue;
    const bool crowded = std::any_of(taken.begin(), taken.end(),
                                     [&](const QRectF& t) { return t.intersects(labelRect); });
    if (crowded) continue;
    painter.setPen(mode->warned ? kWarnedColor : kModeColor);
    painter.drawText(labelRect, Qt::AlignRight | Qt::AlignBottom, label);
    taken.push_back(labelRect);
  }
}

}  // namespace crispen::app
