#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace macsim {
namespace {

// "[N:]native" or "[N:]looks-like WxH".
std::optional<Options::ModeChoice> modeChoice(const std::string& v) {
  Options::ModeChoice c;
  std::string rest = v;
  if (const auto colon = v.find(':'); colon != std::string::npos) {
    const std::string n = v.substr(0, colon);
    if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(n) == 0) {
      return std::nullopt;
    }
    c.display = std::stoul(n);
    rest = v.substr(colon + 1);
  }
  if (rest == "native") return c;
  unsigned w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(rest.c_str(), "looks-like %ux%u%c", &w, &h, &tail) != 2 || w == 0 || h == 0 ||
      w > 16384 || h > 16384) {
    return std::nullopt;
  }
  c.looksLike = PixelSize{w, h};
  return c;
}

}  // namespace

std::optional<std::string> applyModes(const std::vector<Options::ModeChoice>& modes, Host* host) {
  for (const Options::ModeChoice& m : modes) {
    std::size_t at = m.display;
    if (at == 0) {
      for (std::size_t i = 0; i < host->displays.size() && at == 0; ++i) {
        if (!host->displays[i].builtin) at = i + 1;
      }
      if (at == 0) return std::string("--mode: the host has no external display");
    }
    if (at > host->displays.size()) {
      return "--mode: the host has no display " + std::to_string(at);
    }
    host->displays[at - 1].chosenLooksLike = m.looksLike;
  }
  return std::nullopt;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error,
                                    bool* showUsage) {
  Options o;
  *showUsage = false;
  std::size_t i = 0;
  bool missing = false;
  const auto value = [&](const char* flag) -> std::string {
    if (i + 1 >= args.size()) {
      *error = std::string(flag) + " needs a value";
      missing = true;
      return {};
    }
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--host") {
      o.host = value("--host");
    } else if (a == "--state") {
      o.state = value("--state");
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--prepare") {
      o.prepareOnly = true;
    } else if (a == "--describe") {
      o.describe = true;
    } else if (a == "--list-hosts") {
      o.listHosts = true;
    } else if (a == "--list-modes") {
      o.listModes = true;
    } else if (a == "--mode") {
      const std::string v = value("--mode");
      if (missing) return std::nullopt;
      const auto c = modeChoice(v);
      if (!c) {
        *error = "--mode takes [N:]native or [N:]looks-like WxH";
        return std::nullopt;
      }
      o.modes.push_back(*c);
    } else if (a == "--event") {
      const std::string v = value("--event");
      if (missing) return std::nullopt;
      if (v != "wake" && v != "reconnect") {
        *error = "--event takes wake or reconnect";
        return std::nullopt;
      }
      o.event = v;
    } else if (a == "--answer") {
      const std::string v = value("--answer");
      if (missing) return std::nullopt;
      if (v == "allow") {
        o.answer = Answer::allow;
      } else if (v == "deny") {
        o.answer = Answer::deny;
      } else {
        *error = "--answer takes allow or deny";
        return std::nullopt;
      }
    } else if (a == "--language") {
      const std::string v = value("--language");
      if (missing) return std::nullopt;
      std::vector<std::string> tags;
      for (std::size_t at = 0; at <= v.size();) {
        const std::size_t end = std::min(v.find(',', at), v.size());
        tags.push_back(v.substr(at, end - at));
        at = end + 1;
      }
      const bool good = std::all_of(tags.begin(), tags.end(), [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) {
          return std::isalnum(c) || c == '-' || c == '_';
        });
      });
      if (!good) {
        *error = "--language takes language tags such as en or zh-Hans, comma-separated";
        return std::nullopt;
      }
      o.languages = tags;
    } else if (a == "-h" || a == "--help") {
      o.help = true;
      return o;
    } else if (a.rfind("--", 0) == 0) {
      *showUsage = true;
      *error = "unknown option " + a;
      return std::nullopt;
    } else {
      break;
    }
    if (missing) return std::nullopt;
  }
  for (; i < args.size(); ++i) o.command.push_back(args[i]);
  return o;
}

std::string usageText(const std::string& hostsDir, const std::string& buildRoot) {
  return "usage: macsim [options] [--] COMMAND [ARG...]\n"
         "Runs COMMAND on a simulated Mac.\n\n"
         "  --host NAME|FILE      the simulated Mac: a host of " +
         hostsDir +
         " (NAME.host)\n"
         "                        or a host description file (default: default, the\n"
         "                        10.14 Intel Mac; scripts/run.sh starts sequoia)\n"
         "  --state DIR           its state directory (default: " +
         buildRoot +
         "/macsim/state/NAME)\n"
         "  --keep                start on the disk an earlier run left: a restart\n"
         "                        (default: start afresh)\n"
         "  --mode [N:]native|[N:]looks-like WxH\n"
         "                        the mode chosen for display N (default: the first\n"
         "                        external one) at this start, in place of the host's\n"
         "  --list-modes          print the modes the window server offered at the last\n"
         "                        start, run nothing\n"
         "  --event wake|reconnect\n"
         "                        the displays of the running simulated Mac (the state\n"
         "                        an earlier start made) sleep and wake, or are\n"
         "                        reconnected: they come back in their after-wake mode;\n"
         "                        runs nothing else\n"
         "  --answer allow|deny   how an `ask` prompt is answered where no display can\n"
         "                        show it (default: the host's prompt-answer, else cancel)\n"
         "  --language TAG[,TAG]  the simulated user's languages at this start, in place of\n"
         "                        the host's (default zh-Hans)\n"
         "  --prepare             set up the state directory, run nothing\n"
         "  --describe            print the host's name and description, run nothing\n"
         "  --list-hosts          list the shipped hosts\n";
}

std::string hostFile(const std::string& host, const std::string& hostsDir) {
  const bool named = host.size() > 5 && host.compare(host.size() - 5, 5, ".host") == 0;
  if (host.find('/') != std::string::npos || named) return host;
  return hostsDir + "/" + host + ".host";
}

std::string hostName(const std::string& file) {
  return std::filesystem::path(file).stem().string();
}

}  // namespace macsim
