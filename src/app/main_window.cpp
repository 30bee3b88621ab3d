#include "main_window.h"

#include <QFont>
#include <QStringList>

#include "surface.h"
#include "ui_main_window.h"

namespace crispen {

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
}

MainWindow::~MainWindow() = default;

}  // namespace crispen
