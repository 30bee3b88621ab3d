#include "keep/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace crispen::keep {

std::string userHome() {
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return {};
}

std::string KeepPaths::keptModes() const {
  return home + "/Library/Application Support/Crispen/keep.json";
}
std::string KeepPaths::logFolder() const { return home + "/Library/Logs/Crispen"; }
std::string KeepPaths::agentLog() const { return logFolder() + "/keep.log"; }
std::string KeepPaths::agentErrors() const { return logFolder() + "/keep-agent.log"; }
std::string KeepPaths::launchAgents() const { return home + "/Library/LaunchAgents"; }

}  // namespace crispen::keep
