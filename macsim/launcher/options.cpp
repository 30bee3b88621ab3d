#include "options.h"

#include <filesystem>

namespace macsim {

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
         "                        or a host description file (default: default)\n"
         "  --state DIR           its state directory (default: " +
         buildRoot +
         "/macsim/state/NAME)\n"
         "  --keep                keep the state of an earlier run (default: start afresh)\n"
         "  --answer allow|deny   how an `ask` prompt is answered where no display can\n"
         "                        show it (default: the host's prompt-answer, else cancel)\n"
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
