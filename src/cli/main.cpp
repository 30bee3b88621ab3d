// crispenctl: the production seams around the commands, nothing else.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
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
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Without --lang: the user's preferred languages (runCli reads --lang).
  if (!cli::takeLanguage(arguments).language) {
    texts::setLanguage(texts::preferredLanguage(shell));
  }
  const int status = cli::runCli(arguments, seams);
  std::cout.flush();
  return status;
}
