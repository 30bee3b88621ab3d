// crispenctl: the production seams around the commands, nothing else.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/answers.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "displays/window_server.h"
#include "exec/clock.h"
#include "exec/disk.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "override/backup_store.h"
#include "texts/language.h"

int main(int argc, char** argv) {
  using namespace crispen;
  exec::PosixShell shell;
  exec::OsascriptRunner scripts(shell);
  exec::PosixDisk disk;
  exec::SystemClock clock;
  cli::Seams seams{shell,           scripts,   disk,
                   clock,           std::cin,  ::isatty(STDIN_FILENO) == 1,
                   std::cout,       std::cerr, override::BackupStore::defaultRoot(),
                   CRISPEN_VERSION, {}};
  const std::unique_ptr<displays::WindowServer> windowServer = displays::systemWindowServer();
  exec::SystemSteadyClock steadyClock;
  cli::DescriptorAnswers answers(STDIN_FILENO);
  seams.windowServer = windowServer.get();
  seams.steadyClock = &steadyClock;
  seams.answers = &answers;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Without --lang: the user's preferred languages (runCli reads --lang),
  // read while the command reads the Mac; the first text said waits for it.
  if (!cli::takeLanguage(arguments).language) texts::readPreferredLanguageAside(shell);
  const int status = cli::runCli(arguments, seams);
  texts::settleLanguage();
  std::cout.flush();
  return status;
}
