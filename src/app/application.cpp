#include "application.h"

#include <QCoreApplication>

namespace crispen {

Application::Application()
    : controller_(
          std::make_unique<ViewController>(window_, state_, shell_, scripts_, alerts_, clock_)) {
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate_,
                   &AppDelegate::applicationWillTerminate);
  controller_->viewDidLoad();
}

}  // namespace crispen
