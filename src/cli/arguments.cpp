#include "cli/arguments.h"

#include <array>
#include <string_view>

#include "cli/cli_texts.h"
#include "texts/say.h"

namespace crispen::cli {
namespace {

struct CommandEntry {
  Command command;
  const char* name;
};
constexpr std::array<CommandEntry, 7> kCommands{
    {{Command::displays, "displays"},
     {Command::status, "status"},
     {Command::install, "install"},
     {Command::restore, "restore"},
     {Command::reinstall, "reinstall"},
     {Command::backups, "backups"},
     {Command::enableDisplayResolution, "enable-display-resolution"}}};

enum class Option { json, display, mode, looksLike, dryRun, yes, force, verbose };

struct OptionEntry {
  Option option;
  const char* name;
  bool takesValue;
};
constexpr std::array<OptionEntry, 8> kOptions{{{Option::json, "--json", false},
                                               {Option::display, "--display", true},
                                               {Option::mode, "--mode", true},
                                               {Option::looksLike, "--looks-like", true},
                                               {Option::dryRun, "--dry-run", false},
                                               {Option::yes, "--yes", false},
                                               {Option::force, "--force", false},
                                               {Option::verbose, "--verbose", false}}};

bool allowed(Command c, Option o) {
  switch (o) {
    case Option::json:
      return c == Command::displays || c == Command::status || c == Command::backups;
    case Option::display:
      return c == Command::install || c == Command::restore || c == Command::reinstall;
    case Option::yes:
    case Option::verbose:
      return c == Command::install || c == Command::restore || c == Command::reinstall ||
             c == Command::enableDisplayResolution;
    case Option::mode:
    case Option::looksLike:
    case Option::dryRun:
    case Option::force:
      return c == Command::install;
  }
  return false;
}

bool isHelp(std::string_view a) { return a == "--help" || a == "-h"; }

ParsedArguments failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

const char* commandName(Command command) {
  for (const CommandEntry& e : kCommands) {
    if (e.command == command) return e.name;
  }
  return "";
}

LanguageOption takeLanguage(const std::vector<std::string>& arguments) {
  LanguageOption o;
  if (arguments.empty()) return o;
  const std::string& first = arguments.front();
  std::size_t after = 1;
  std::optional<std::string> value;
  if (first == "--lang") {
    if (arguments.size() < 2) {
      o.error = say(kMissingValue) + first;
      return o;
    }
    value = arguments[1];
    after = 2;
  } else if (first.rfind("--lang=", 0) == 0) {
    value = first.substr(7);
  }
  if (!value) {
    o.rest = arguments;
    return o;
  }
  o.language = texts::languageNamed(*value);
  if (!o.language) {
    o.error = say(kUnknownLanguage) + *value;
    return o;
  }
  o.rest.assign(arguments.begin() + static_cast<std::ptrdiff_t>(after), arguments.end());
  return o;
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
  Invocation inv;
  if (arguments.empty()) return failure(say(kNoCommand));
  const std::string& first = arguments.front();
  if (isHelp(first)) {
    inv.help = true;
    return {inv, {}};
  }
  if (first == "--version") {
    if (arguments.size() > 1) return failure(say(kExtraArgument) + arguments[1]);
    inv.version = true;
    return {inv, {}};
  }
  for (const CommandEntry& e : kCommands) {
    if (first == e.name) inv.command = e.command;
  }
  if (inv.command == Command::none) {
    return failure((first.rfind("-", 0) == 0 ? say(kUnknownOption) : say(kUnknownCommand)) + first);
  }
  // Help first: whatever else is wrong, the user asked how it is done.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (isHelp(arguments[i])) {
      inv.help = true;
      return {inv, {}};
    }
  }

  bool displayGiven = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    const std::size_t equals = arg.find('=');
    const std::string name = arg.rfind("--", 0) == 0 ? arg.substr(0, equals) : arg;
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& e : kOptions) {
      if (name == e.name) entry = &e;
    }
    if (entry == nullptr) {
      return failure((arg.rfind("-", 0) == 0 ? say(kUnknownOption) : say(kExtraArgument)) + arg);
    }
    if (!allowed(inv.command, entry->option)) return failure(say(kOptionNotForCommand) + name);
    std::string value;
    if (entry->takesValue) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return failure(say(kMissingValue) + name);
      }
      if (value.empty()) return failure(say(kMissingValue) + name);
    } else if (equals != std::string::npos) {
      return failure(say(kUnexpectedValue) + name);
    }
    switch (entry->option) {
      case Option::json:
        inv.json = true;
        break;
      case Option::display:
        if (displayGiven) return failure(say(kRepeatedDisplay));
        displayGiven = true;
        inv.display = value;
        break;
      case Option::mode:
        inv.modes.push_back({false, value});
        break;
      case Option::looksLike:
        inv.modes.push_back({true, value});
        break;
      case Option::dryRun:
        inv.dryRun = true;
        break;
      case Option::yes:
        inv.yes = true;
        break;
      case Option::force:
        inv.force = true;
        break;
      case Option::verbose:
        inv.verbose = true;
        break;
    }
  }
  const bool needsDisplay = inv.command == Command::install || inv.command == Command::restore ||
                            inv.command == Command::reinstall;
  if (needsDisplay && !displayGiven) return failure(say(kNoDisplayOption));
  if (inv.command == Command::install && inv.modes.empty()) return failure(say(kNoModeOption));
  return {inv, {}};
}

}  // namespace crispen::cli
