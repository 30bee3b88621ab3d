// The launcher's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace macsim {

struct Options {
  std::string host = "default";
  std::string state;
  bool keep = false;
  bool prepareOnly = false;
  bool listHosts = false;
  bool describe = false;
  bool help = false;
  bool listModes = false;
  std::optional<Answer> answer;
  // --language: the simulated user's languages at this start, in place of
  // the host's `language` line.
  std::optional<std::vector<std::string>> languages;
  // --mode: the mode chosen for one display at this start, in place of the
  // host's; `display` 0 stands for the first external display.
  struct ModeChoice {
    std::size_t display = 0;
    std::optional<PixelSize> looksLike;  // none: native
  };
  std::vector<ModeChoice> modes;
  // --event: `windowserver simulate EVENT` on the state as it is (no start).
  std::optional<std::string> event;
  std::vector<std::string> command;
};

// Reads the launcher's options (argv without the program's name); the
// command starts at `--` or at the first word that is not an option. None
// with `error` set for an unknown option or a missing or bad value;
// `*showUsage` tells whether the usage text belongs with the error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error,
                                    bool* showUsage);

// Applies the --mode choices to `host`; the reason when one names a display
// the host does not have (or, for the first external one, has none).
std::optional<std::string> applyModes(const std::vector<Options::ModeChoice>& modes, Host* host);

// The usage text, naming where the hosts and the default state live.
std::string usageText(const std::string& hostsDir, const std::string& buildRoot);

// The host file `host` (a name or a path) stands for: a path when it holds a
// '/' or ends in ".host", else NAME.host in `hostsDir`.
std::string hostFile(const std::string& host, const std::string& hostsDir);

// The host's name: the host file's name without ".host".
std::string hostName(const std::string& file);

}  // namespace macsim
