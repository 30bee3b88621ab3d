#include "cli/arguments.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "cli/cli_texts.h"
#include "texts/say.h"

namespace crispen::cli {
namespace {

struct CommandEntry {
  Command command;
  const char* name;
};
constexpr std::array<CommandEntry, 10> kCommands{
    {{Command::displays, "displays"},
     {Command::status, "status"},
     {Command::install, "install"},
     {Command::restore, "restore"},
     {Command::reinstall, "reinstall"},
     {Command::backups, "backups"},
     {Command::enableDisplayResolution, "enable-display-resolution"},
     {Command::modes, "modes"},
     {Command::use, "use"},
     {Command::keep, "keep"}}};

enum class Option {
  json,
  quiet,
  display,
  mode,
  looksLike,
  modeId,
  keepFor,
  agent,
  dryRun,
  yes,
  force,
  verbose
};

struct OptionEntry {
  Option option;
  const char* name;
  bool takesValue;
};
constexpr std::array<OptionEntry, 12> kOptions{{{Option::json, "--json", false},
                                                {Option::quiet, "--quiet", false},
                                                {Option::display, "--display", true},
                                                {Option::mode, "--mode", true},
                                                {Option::looksLike, "--looks-like", true},
                                                {Option::modeId, "--mode-id", true},
                                                {Option::keepFor, "--keep-for", true},
                                                {Option::agent, "--agent", false},
                                                {Option::dryRun, "--dry-run", false},
                                                {Option::yes, "--yes", false},
                                                {Option::force, "--force", false},
                                                {Option::verbose, "--verbose", false}}};

bool allowed(Command c, Option o) {
  switch (o) {
    case Option::json:
    case Option::quiet:
      return true;
    case Option::display:
      return c == Command::install || c == Command::restore || c == Command::reinstall ||
             c == Command::modes || c == Command::use;
    case Option::yes:
      return c == Command::install || c == Command::restore || c == Command::reinstall ||
             c == Command::enableDisplayResolution || c == Command::use;
    case Option::verbose:
      return c == Command::install || c == Command::restore || c == Command::reinstall ||
             c == Command::enableDisplayResolution || c == Command::use || c == Command::keep;
    case Option::looksLike:
      return c == Command::install || c == Command::use;
    case Option::modeId:
    case Option::keepFor:
      return c == Command::use;
    case Option::agent:
      return c == Command::keep;
    case Option::mode:
    case Option::dryRun:
    case Option::force:
      return c == Command::install;
  }
  return false;
}

// Decimal digits only, within `max`.
std::optional<std::uint64_t> decimal(const std::string& text, std::uint64_t max) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

KeepAction keepActionNamed(const std::string& word) {
  if (word == "on") return KeepAction::on;
  if (word == "off") return KeepAction::off;
  if (word == "status") return KeepAction::status;
  return KeepAction::none;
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

Command commandNamed(const std::string& name) {
  for (const CommandEntry& e : kCommands) {
    if (name == e.name) return e.command;
  }
  return Command::none;
}

LanguageOption takeLanguage(const std::vector<std::string>& arguments) {
  LanguageOption o;
  std::size_t at = 0;
  std::size_t after = 0;
  std::optional<std::string> value;
  for (; at < arguments.size() && !value; ++at) {
    const std::string& a = arguments[at];
    if (a == "--lang") {
      if (at + 1 >= arguments.size()) {
        o.error = say(kMissingValue, {{"option", a}});
        return o;
      }
      value = arguments[at + 1];
      after = at + 2;
    } else if (a.rfind("--lang=", 0) == 0) {
      value = a.substr(7);
      after = at + 1;
    }
  }
  if (!value) {
    o.rest = arguments;
    return o;
  }
  o.language = texts::languageNamed(*value);
  if (!o.language) {
    o.error = say(kUnknownLanguage, {{"value", *value}});
    return o;
  }
  const std::size_t from = at - 1;
  o.rest.assign(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(from));
  o.rest.insert(o.rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(after),
                arguments.end());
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
    if (arguments.size() > 1) return failure(say(kExtraArgument, {{"argument", arguments[1]}}));
    inv.version = true;
    return {inv, {}};
  }
  // `help [COMMAND]`: what --help says.
  if (first == "help") {
    inv.help = true;
    if (arguments.size() > 2) return failure(say(kExtraArgument, {{"argument", arguments[2]}}));
    if (arguments.size() == 2) {
      inv.command = commandNamed(arguments[1]);
      if (inv.command == Command::none) {
        return failure(say(kUnknownCommand, {{"argument", arguments[1]}}));
      }
    }
    return {inv, {}};
  }
  inv.command = commandNamed(first);
  if (inv.command == Command::none) {
    return failure(
        say(first.rfind("-", 0) == 0 ? kUnknownOption : kUnknownCommand, {{"argument", first}}));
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
    if (entry == nullptr && inv.command == Command::keep && inv.keep == KeepAction::none &&
        keepActionNamed(arg) != KeepAction::none) {
      inv.keep = keepActionNamed(arg);
      continue;
    }
    if (entry == nullptr) {
      return failure(
          say(arg.rfind("-", 0) == 0 ? kUnknownOption : kExtraArgument, {{"argument", arg}}));
    }
    if (!allowed(inv.command, entry->option)) {
      return failure(say(kOptionNotForCommand, {{"option", name}}));
    }
    std::string value;
    if (entry->takesValue) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return failure(say(kMissingValue, {{"option", name}}));
      }
      if (value.empty()) return failure(say(kMissingValue, {{"option", name}}));
    } else if (equals != std::string::npos) {
      return failure(say(kUnexpectedValue, {{"option", name}}));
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
        if (inv.command == Command::use) {
          if (inv.looksLike || inv.modeId) return failure(say(kOneModeOnly));
          const service::ModeListResult size = service::modeList({{true, value}});
          if (!size.list) {
            return failure(say(
                kBadSize, {{"option", "--looks-like"}, {"value", value}, {"reason", size.body}}));
          }
          inv.looksLike = size.list->looksLike.front();
        } else {
          inv.modes.push_back({true, value});
        }
        break;
      case Option::modeId:
        if (inv.looksLike || inv.modeId) return failure(say(kOneModeOnly));
        inv.modeId = decimal(value, UINT64_MAX);
        if (!inv.modeId) return failure(say(kBadModeId, {{"value", value}}));
        break;
      case Option::keepFor: {
        const std::optional<std::uint64_t> seconds = decimal(value, kMaxKeepFor);
        if (!seconds || *seconds == 0) return failure(say(kBadKeepFor, {{"value", value}}));
        inv.keepFor = static_cast<int>(*seconds);
        break;
      }
      case Option::agent:
        if (inv.keep != KeepAction::none) return failure(say(kKeepOneAction));
        inv.keep = KeepAction::agent;
        break;
      case Option::quiet:
        inv.quiet = true;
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
                            inv.command == Command::reinstall || inv.command == Command::use;
  if (needsDisplay && !displayGiven) return failure(say(kNoDisplayOption));
  if (inv.command == Command::install && inv.modes.empty()) return failure(say(kNoModeOption));
  if (inv.command == Command::use && !inv.looksLike && !inv.modeId) {
    return failure(say(kNoUseModeOption));
  }
  if (inv.command == Command::keep && inv.keep == KeepAction::none) {
    return failure(say(kNoKeepAction));
  }
  return {inv, {}};
}

}  // namespace crispen::cli
