#include "app/application.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "exec/platform.h"
#include "keep/paths.h"

namespace crispen::app {
namespace {

texts::Language spokenFromStart(const LanguageMemory& memory, exec::Shell& shell) {
  const texts::Language language = startLanguage(memory, shell);
  texts::setLanguage(language);
  return language;
}

// What the login agent runs: crispenctl beside the program (in the bundle, or
// in the build tree's cli folder), else where the disk image puts it.
std::string crispenctlPath() {
  const std::string self = exec::platform::executablePath();
  const std::string::size_type slash = self.rfind('/');
  std::vector<std::string> candidates;
  if (slash != std::string::npos) {
    const std::string folder = self.substr(0, slash);
    candidates.push_back(folder + "/crispenctl");
    candidates.push_back(folder + "/../cli/crispenctl");
  }
  candidates.push_back("/usr/local/bin/crispenctl");
  for (const std::string& c : candidates) {
    if (::access(c.c_str(), X_OK) != 0) continue;
    // launchd is handed a path without "..".
    if (char* real = ::realpath(c.c_str(), nullptr)) {
      std::string resolved(real);
      ::free(real);
      return resolved;
    }
  }
  return {};
}

}  // namespace

Application::Application(Alerts* alerts, std::ostream& diagnostics)
    : windowServer_(displays::systemWindowServer()),
      earlyRead_(std::make_unique<service::EarlyRead>(shell_, service::Reading::everything,
                                                      windowServer_.get())),
      startLanguage_(spokenFromStart(languageMemory_, shell_)),
      controller_(std::make_unique<ViewController>(window_, state_, shell_, scripts_,
                                                   alerts ? *alerts : messageBoxes_, clock_,
                                                   diagnostics)) {
  controller_->setLanguageMemory(&languageMemory_);
  controller_->setModeSwitch(windowServer_.get(), steadyClock_, keep::userKeepPaths(),
                             crispenctlPath());
  controller_->startWith(std::move(earlyRead_));
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate_,
                   &AppDelegate::applicationWillTerminate);
}

}  // namespace crispen::app
