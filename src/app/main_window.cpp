#include "app/main_window.h"

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>
#include <algorithm>

#include "app/surface.h"
#include "texts/say.h"
#include "ui_main_window.h"

namespace crispen::app {
namespace {

// What the display picker shows when the registry names no display.
constexpr texts::Message kNoDisplay{"没有显示器", "No display"};
// The height the window starts at: room for the hints, the note about
// shared displays, the line after the restart and the mode picker with its
// check box under the resolution fields, so that they come and go without
// the window growing.
constexpr int kStartHeight = 830;

// The three steps of the banner above the picture, each its button's word.
constexpr texts::Message kStepAdd{"添加分辨率", "Add"};
constexpr texts::Message kStepInstall{"开启HiDPI", "Turn On HiDPI"};
constexpr texts::Message kStepRestart{"重启生效", "Restart"};
constexpr texts::Message kBannerSteps[] = {kStepAdd, kStepInstall, kStepRestart};
// The banner's size in points; drawn at twice that for sharp Retina pixels.
constexpr int kBannerWidth = 520;
constexpr int kBannerHeight = 75;
constexpr qreal kBannerScale = 2.0;

// The steps drawn in the current language: three rounded panels, a numbered
// disc and the step's words in each, small arrows between them.
QPixmap stepsBanner(const QFont& windowFont) {
  QPixmap pixmap(int(kBannerWidth * kBannerScale), int(kBannerHeight * kBannerScale));
  pixmap.setDevicePixelRatio(kBannerScale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const qreal arrow = 14;
  const qreal margin = 4;
  const qreal panelWidth = (kBannerWidth - 2 * margin - 2 * arrow) / 3;
  const qreal panelHeight = 54;
  const qreal top = (kBannerHeight - panelHeight) / 2;
  const QColor panelFill(0xEE, 0xF2, 0xFB), panelBorder(0xC9, 0xD4, 0xEE);
  const QColor accent(0x3F, 0x5E, 0xC9), textColor(0x1F, 0x2A, 0x44);

  QFont numberFont = windowFont;
  numberFont.setPointSizeF(13);
  numberFont.setBold(true);
  const qreal disc = 28;
  const qreal textLeftInset = 12 + disc + 8;
  const qreal textWidth = panelWidth - textLeftInset - 8;
  // One size for the three words: the largest at which the longest fits.
  QFont wordFont = windowFont;
  qreal size = 14;
  for (; size > 8; size -= 0.5) {
    wordFont.setPointSizeF(size);
    const QFontMetricsF metrics(wordFont);
    bool fits = true;
    for (const texts::Message& step : kBannerSteps) {
      fits = fits && metrics.horizontalAdvance(QString::fromStdString(say(step))) <= textWidth;
    }
    if (fits) break;
  }
  wordFont.setPointSizeF(size);

  for (int i = 0; i < 3; ++i) {
    const qreal left = margin + i * (panelWidth + arrow);
    const QRectF panel(left, top, panelWidth, panelHeight);
    QPainterPath path;
    path.addRoundedRect(panel, 12, 12);
    p.setPen(QPen(panelBorder, 1));
    p.setBrush(panelFill);
    p.drawPath(path);

    const QRectF discRect(left + 12, top + (panelHeight - disc) / 2, disc, disc);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(discRect);
    p.setPen(Qt::white);
    p.setFont(numberFont);
    p.drawText(discRect, Qt::AlignCenter, QString::number(i + 1));

    p.setPen(textColor);
    p.setFont(wordFont);
    p.drawText(QRectF(left + textLeftInset, top, textWidth, panelHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(say(kBannerSteps[i])));

    if (i < 2) {
      const qreal x = left + panelWidth + arrow / 2;
      const qreal y = top + panelHeight / 2;
      QPainterPath tip;
      tip.moveTo(x - 3, y - 5);
      tip.lineTo(x + 3, y);
      tip.lineTo(x - 3, y + 5);
      tip.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x9A, 0xA8, 0xC7));
      p.drawPath(tip);
    }
  }
  return pixmap;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::MainWindow>()) {
  ensureResources();
  ui_->setupUi(this);
  // The texts are Simplified Chinese. Without a hint, font matching may pick
  // the Japanese or Traditional shapes of a pan-CJK font; name the Simplified
  // Chinese faces (macOS, then Linux, then Windows) after the system font.
  QFont windowFont = font();
  QStringList families{windowFont.family()};
  families << QStringLiteral("PingFang SC") << QStringLiteral("Noto Sans CJK SC")
           << QStringLiteral("Microsoft YaHei");
  windowFont.setFamilies(families);
  setFont(windowFont);

  // The activity log ends its lines in emoji (U+270C U+FE0F). Qt does not
  // honour the emoji variation selector when it falls back, so a plain
  // monochrome hand from whatever font has U+270C would be drawn; name the
  // colour emoji faces right after the log's own font.
  QFont logFont = ui_->osInfo->font();
  QStringList logFamilies = logFont.families();
  if (logFamilies.isEmpty()) logFamilies << logFont.family();
  logFamilies << QStringLiteral("Apple Color Emoji") << QStringLiteral("Noto Color Emoji");
  logFont.setFamilies(logFamilies);
  ui_->osInfo->setFont(logFont);

  showStepsBanner();
  showWords();
}

MainWindow::~MainWindow() = default;

QSize MainWindow::sizeHint() const {
  return QWidget::sizeHint().expandedTo(QSize(0, kStartHeight));
}

void MainWindow::showStepsBanner() { ui_->backgroupImg->setPixmap(stepsBanner(font())); }

void MainWindow::showWords() {
  ui_->displayPicker->setPlaceholderText(QString::fromStdString(say(kNoDisplay)));
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // After the layout has given the controls their widths.
  QMetaObject::invokeMethod(this, &MainWindow::shown, Qt::QueuedConnection);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A language switch retitles the window; the picker's word for no display
  // and the banner's words follow it, the banner while it is shown (the
  // list's first entry takes it away).
  if (event->type() != QEvent::WindowTitleChange) return;
  showWords();
  if (!ui_->backgroupImg->pixmap().isNull()) showStepsBanner();
}

}  // namespace crispen::app
