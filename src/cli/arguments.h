// crispenctl's command line: which command, with which options. Pure: it
// reads its argument only; nothing is checked against the Mac here (which
// displays exist, whether a size is sensible for one).
//
// Grammar: `crispenctl [--lang zh|en] [--help | --version]`, `crispenctl help
// [COMMAND]` or `crispenctl [--lang zh|en] COMMAND [OPTION]...`; --lang, the
// language of everything crispenctl writes, may stand before the command or
// among its options (takeLanguage). Options may stand anywhere after the
// command; a value is the next argument or follows "=" (`--mode=3840x2160`).
// `--help` (or `-h`) anywhere asks for help, the command's when one was
// given, and wins over every other mistake but an unknown command.
// `--version` stands alone. `keep` takes one word, on, off or status, or
// --agent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/edid.h"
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
  enableDisplayResolution,
  modes,
  use,
  keep,
};

// What `keep` is asked to do.
enum class KeepAction { none, on, off, status, agent };

// How long `use` waits for a "y" without --yes, unless --keep-for says.
inline constexpr int kDefaultKeepFor = 15;
// The longest --keep-for: a trial is a question, not a way to use a mode.
inline constexpr int kMaxKeepFor = 3600;

// One --mode or --looks-like, as given.
using service::ModeArgument;

struct Invocation {
  Command command = Command::none;
  bool help = false;
  bool version = false;
  bool json = false;                // every command
  bool quiet = false;               // every command: nothing on standard output, no warnings
  std::string display;              // install, restore, reinstall, use: the selector (never empty
                                    // there); modes: empty for every display
  std::vector<ModeArgument> modes;  // install: in command-line order (never empty there)
  bool dryRun = false;              // install
  bool yes = false;                 // install, restore, reinstall, enable-display-resolution, use
  bool force = false;               // install
  bool verbose = false;  // install, restore, reinstall, enable-display-resolution, use, keep
  // use: exactly one of them.
  std::optional<displays::Size> looksLike;
  std::optional<std::uint64_t> modeId;
  int keepFor = kDefaultKeepFor;       // use: seconds, 1 to kMaxKeepFor
  KeepAction keep = KeepAction::none;  // keep (never none there)
};

// An invocation, or why the arguments are not one (a usage error text
// without a line feed).
struct ParsedArguments {
  std::optional<Invocation> invocation;
  std::string error;
};

// The first `--lang zh|en` or `--lang=zh|en` taken off the arguments,
// before the command or after it: the language it names (none when no
// argument is --lang), the arguments without it, and why it is wrong (a
// usage error text without a line feed) when its value is missing or names
// no language.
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
// The command of that name; none for a name that is no command.
Command commandNamed(const std::string& name);

}  // namespace crispen::cli
