// crispenctl's commands over the core, every effect behind a seam: the
// host's tools (Shell), the administrator prompt (ScriptRunner), the files
// it touches itself (Disk), the time (Clock), and the terminal (an input
// stream, whether it is a terminal, and the output and error streams).
// Results go to the output stream, errors and warnings to the error stream,
// the engine's activity log to the output stream as it comes.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/answers.h"
#include "displays/window_server.h"
#include "exec/clock.h"
#include "exec/disk.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "service/outcome.h"

namespace crispen::cli {

// How a run ended; the program's exit status (the service's).
using service::ExitStatus;
using service::kExitCancelled;
using service::kExitDone;
using service::kExitFailed;
using service::kExitRefused;
using service::kExitUsage;

struct Seams {
  exec::Shell& shell;
  exec::ScriptRunner& scripts;
  exec::Disk& disk;
  exec::Clock& clock;
  std::istream& in;
  // Without a terminal nobody can be asked: install and restore then need
  // --yes.
  bool inputIsTerminal;
  std::ostream& out;
  std::ostream& err;
  // The Backups folder (BackupStore::defaultRoot() in production).
  std::string backupsRoot;
  // What --version prints after the program's name.
  std::string version;
  // Where override files go; empty in production: the plan's own folder
  // for the system. Tests point it into a scratch folder, as the window's
  // tests point its target folder.
  std::string overridesFolder;

  // The window server; null: none is known (modes and use say so).
  displays::WindowServer* windowServer = nullptr;
  // The trial's clock and where its answer comes from; null: the system's
  // steady clock, and `in` line by line without a timeout.
  exec::SteadyClock* steadyClock = nullptr;
  Answers* answers = nullptr;
  // The user's home for keep.json and the login agent; empty: keep::userHome().
  std::string home{};
  // crispenctl's absolute path, for the login agent; empty: this process's.
  std::string executable{};
};

// Runs the command line `arguments` (argv[1] onwards) in the language its
// --lang names, else in the current one. Every command but
// the help, the version and the dry run first settles records left pending
// by a run that ended early, as the window does at its start.
int runCli(const std::vector<std::string>& arguments, Seams& seams);

}  // namespace crispen::cli
