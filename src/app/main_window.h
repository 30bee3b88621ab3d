// The main window: the controls of main_window.ui, nothing else. The
// controller binds its outlets to the generated form's members.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class MainWindow;
}

namespace crispen::app {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  Ui::MainWindow& ui() { return *ui_; }

  // At least the height the window starts at (room for the hints).
  QSize sizeHint() const override;

 signals:
  // The window is on screen and laid out (each time it is shown).
  void shown();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Draws the steps banner in the current language.
  void showStepsBanner();
  // The words the window itself shows beside the form's: the display
  // picker's placeholder.
  void showWords();

  std::unique_ptr<Ui::MainWindow> ui_;
};

}  // namespace crispen::app
