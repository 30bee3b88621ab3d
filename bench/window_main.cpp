// crispen_bench_window: a window that reports its first paint, for the
// start-up and memory measurements.
//
//   crispen_bench_window app|bare [--marker-fd N] [--exit-when-painted] [--list N]
//
// app   starts exactly as crispen's main() does: the application, its window
//       and controller, the status probe (which runs before the window is
//       shown and ends by filling the display picker), then the event loop.
//       With --list N, N resolutions are then typed into the size fields and
//       added with the add button, as a person lists them, before the window
//       shows.
// bare  shows the same window, the controls of main_window.ui, with no
//       controller and no probe: what any program with this window costs.
// Once the window's first paint has been flushed, "painted", a space, the
// number of entries in the display picker and a line feed are written to
// descriptor N (when given); with --exit-when-painted the process then ends
// at once.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/main_window.h"

namespace {

// Sees the top-level window's first paint event; the report is queued, so it
// runs after the whole paint pass and the flush to the backing store.
class FirstPaint : public QObject {
 public:
  FirstPaint(int markerFd, bool exitWhenPainted)
      : markerFd_(markerFd), exitWhenPainted_(exitWhenPainted) {}

  // The picker whose entries the report counts (none for the bare window,
  // whose picker stays empty).
  QComboBox* picker = nullptr;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      watched->removeEventFilter(this);
      QTimer::singleShot(0, [this] { report(); });
    }
    return false;
  }

 private:
  void report() const {
    if (markerFd_ >= 0) {
      const std::string line =
          "painted " + std::to_string(picker != nullptr ? picker->count() : 0) + "\n";
      (void)!::write(markerFd_, line.data(), line.size());
    }
    if (exitWhenPainted_) std::_Exit(0);
  }

  int markerFd_;
  bool exitWhenPainted_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  bool app = false;
  bool bare = false;
  int markerFd = -1;
  bool exitWhenPainted = false;
  int listed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "app") {
      app = true;
    } else if (a == "bare") {
      bare = true;
    } else if (a == "--marker-fd" && i + 1 < argc) {
      markerFd = std::atoi(argv[++i]);
    } else if (a == "--exit-when-painted") {
      exitWhenPainted = true;
    } else if (a == "--list" && i + 1 < argc) {
      listed = std::atoi(argv[++i]);
    }
  }
  if (app == bare) {
    std::fprintf(stderr,
                 "usage: crispen_bench_window app|bare [--marker-fd N] [--exit-when-painted] "
                 "[--list N]\n");
    return 2;
  }

  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Crispen"));
  QApplication::setApplicationVersion(QStringLiteral(CRISPEN_VERSION));
  FirstPaint firstPaint(markerFd, exitWhenPainted);
  if (app) {
    // main.cpp's sequence, with the paint watch added before the window shows.
    crispen::app::Application crispenApp;
    crispenApp.load();
    QWidget& window = crispenApp.window();
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("xx"));
    auto* height = window.findChild<QLineEdit*>(QStringLiteral("yy"));
    auto* add = window.findChild<QAbstractButton*>(QStringLiteral("addScernBtn"));
    for (int i = 0; i < listed && width && height && add; ++i) {
      width->setText(QString::number(1000 + i));
      height->setText(QStringLiteral("700"));
      add->click();
    }
    firstPaint.picker = window.findChild<QComboBox*>(QStringLiteral("displayPicker"));
    window.installEventFilter(&firstPaint);
    crispenApp.window().show();
    QTimer::singleShot(0, [&] { crispenApp.applicationDidFinishLaunching(); });
    (void)QApplication::exec();
    return 0;
  }
  crispen::app::MainWindow window;
  window.installEventFilter(&firstPaint);
  window.show();
  (void)QApplication::exec();
  return 0;
}
