#include "app/application.h"

#include <QCoreApplication>

namespace crispen::app {
namespace {

texts::Language spokenFromStart(const LanguageMemory& memory, exec::Shell& shell) {
  const texts::Language language = startLanguage(memory, shell);
  texts::setLanguage(language);
  return language;
}

}  // namespace

Application::Application(Alerts* alerts, std::ostream& diagnostics)
    : earlyRead_(std::make_unique<service::EarlyRead>(shell_, service::Reading::everything)),
      startLanguage_(spokenFromStart(languageMemory_, shell_)),
      controller_(std::make_unique<ViewController>(window_, state_, shell_, scripts_,
                                                   alerts ? *alerts : messageBoxes_, clock_,
                                                   diagnostics)) {
  controller_->setLanguageMemory(&languageMemory_);
  controller_->startWith(std::move(earlyRead_));
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate_,
                   &AppDelegate::applicationWillTerminate);
}

}  // namespace crispen::app
