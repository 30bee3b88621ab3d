#include <QApplication>
#include <QTimer>

#include "app/application.h"
#include "app/leak_suppressions.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Crispen"));
  QApplication::setApplicationVersion(QStringLiteral(CRISPEN_VERSION));
  crispen::app::Application crispenApp;
  crispenApp.load();
  crispenApp.window().show();
  QTimer::singleShot(0, [&] { crispenApp.applicationDidFinishLaunching(); });
  // The program never ends the loop with a code of its own, so this is 0
  // whenever the window was closed or the application quit.
  return QApplication::exec();
}
