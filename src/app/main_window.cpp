#include "app/main_window.h"

#include <QFont>
#include <QStringList>

#include "app/surface.h"
#include "ui_main_window.h"

namespace crispen::app {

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
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // After the layout has given the controls their widths.
  QMetaObject::invokeMethod(this, &MainWindow::shown, Qt::QueuedConnection);
}

}  // namespace crispen::app
