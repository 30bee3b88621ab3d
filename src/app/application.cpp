#include "app/application.h"

#include <QCoreApplication>

namespace crispen::app {

Application::Application(Alerts* alerts, std::ostream& diagnostics)
    : controller_(std::make_unique<ViewController>(window_, state_, shell_, scripts_,
                                                   alerts ? *alerts : messageBoxes_, clock_,
                                                   diagnostics)) {
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate_,
                   &AppDelegate::applicationWillTerminate);
}

}  // namespace crispen::app
