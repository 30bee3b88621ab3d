#include "main_window.h"

#include "surface.h"
#include "ui_main_window.h"

namespace crispen {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::MainWindow>()) {
  ensureResources();
  ui_->setupUi(this);
}

MainWindow::~MainWindow() = default;

}  // namespace crispen
