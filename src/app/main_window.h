// The main window: the controls of main_window.ui, nothing else. The
// controller finds them by their object names.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class MainWindow;
}

namespace crispen {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

 private:
  std::unique_ptr<Ui::MainWindow> ui_;
};

}  // namespace crispen
