// crispenctl's command line: which command, with which options. Pure: it
// reads its argument only; nothing is checked against the Mac here (which
// displays exist, whether a size is sensible for one).
//
// Grammar: `crispenctl [--lang zh|en] [--help | --version]` or `crispenctl
// [--lang zh|en] COMMAND [OPTION]...`; --lang, the language of everything
// crispenctl writes, stands first (takeLanguage), before the command. Options may stand anywhere
// after the command; a value is the next argument or follows "=" (`--mode=3840x2160`). `--help` (or
// `-h`) anywhere asks for help, the command's when one was given, and wins
// over every other mistake but an unknown command. `--version` stands alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/modes.h"
#include "texts/language.h"

namespace crispen::cli {

enum class Command {
  none,
  displays,
  status,
  install,
  restore,
  reinstall,
  backups,
  enableDisplayResolution
};

// One --mode or --looks-like, as given.
using service::ModeArgument;

struct Invocation {
  Command command = Command::none;
  bool help = false;
  bool version = false;
  bool json = false;                // displays, status, backups
  std::string display;              // install, restore, reinstall: the selector (never empty there)
  std::vector<ModeArgument> modes;  // install: in command-line order (never empty there)
  bool dryRun = false;              // install
  bool yes = false;                 // install, restore, reinstall, enable-display-resolution
  bool force = false;               // install
  bool verbose = false;             // install, restore, reinstall, enable-display-resolution
};

// An invocation, or why the arguments are not one (a usage error text
// without a line feed).
struct ParsedArguments {
  std::optional<Invocation> invocation;
  std::string error;
};

// A leading `--lang zh|en` or `--lang=zh|en` taken off the arguments: the
// language it names (none when the arguments do not start with it), the
// arguments after it, and why it is wrong (a usage error text without a
// line feed) when its value is missing or names no language.
struct LanguageOption {
  std::optional<texts::Language> language;
  std::vector<std::string> rest;
  std::string error;
};
LanguageOption takeLanguage(const std::vector<std::string>& arguments);

// `arguments` without the program's own name (argv[1] onwards) and without
// --lang.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The command's name as typed ("install"); empty for none.
const char* commandName(Command command);

}  // namespace crispen::cli
