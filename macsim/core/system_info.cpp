#include "system_info.h"

#include <map>

namespace macsim {
namespace {

bool appleSilicon(const Host& h) { return h.architecture == Architecture::appleSilicon; }

}  // namespace

std::string darwinRelease(const Host& host) {
  const int major = host.majorVersion();
  if (major == 10) {
    const std::string& v = host.productVersion;
    const auto dot = v.find('.');
    const int minor = dot == std::string::npos ? 0 : std::atoi(v.c_str() + dot + 1);
    return std::to_string(minor + 4) + ".6.0";
  }
  if (major >= 11 && major <= 15) return std::to_string(major + 9) + ".6.0";
  if (major >= 26) return std::to_string(major - 1) + ".0.0";
  return "19.6.0";
}

ToolRun runSysctl(const std::vector<std::string>& args, const Host& host) {
  bool valuesOnly = false, ignoreUnknown = false;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') {
      for (std::size_t k = 1; k < a.size(); ++k) {
        if (a[k] == 'n') {
          valuesOnly = true;
        } else if (a[k] == 'i') {
          ignoreUnknown = true;
        } else {
          return {1, "",
                  std::string("sysctl: illegal option -- ") + a[k] +
                      "\nusage: sysctl [-bdehiNnoqx] name[=value] ...\n"};
        }
      }
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) return {1, "", "usage: sysctl [-bdehiNnoqx] name[=value] ...\n"};
  std::map<std::string, std::string> known = {{"machdep.cpu.brand_string", host.cpuBrandName()},
                                              {"hw.model", host.modelName()},
                                              {"kern.ostype", "Darwin"},
                                              {"kern.osrelease", darwinRelease(host)},
                                              {"kern.osproductversion", host.productVersion},
                                              {"kern.hostname", host.hostname}};
  if (appleSilicon(host)) known["hw.optional.arm64"] = "1";
  ToolRun run;
  for (const std::string& n : names) {
    const auto it = known.find(n);
    if (it == known.end()) {
      if (!ignoreUnknown) {
        run.err += "sysctl: unknown oid '" + n + "'\n";
        run.status = 1;
      }
      continue;
    }
    run.out += (valuesOnly ? "" : n + ": ") + it->second + "\n";
  }
  return run;
}

ToolRun runUname(const std::vector<std::string>& args, const Host& host) {
  const std::string machine = appleSilicon(host) ? "arm64" : "x86_64";
  const std::string release = darwinRelease(host);
  const std::string version = "Darwin Kernel Version " + release +
                              ": Mon Jan  1 00:00:00 PST 2024; root:xnu/RELEASE_" +
                              (appleSilicon(host) ? "ARM64_T8112" : "X86_64");
  std::string fields;
  for (const std::string& a : args) {
    if (a.size() < 2 || a[0] != '-') return {1, "", "usage: uname [-amnoprsv]\n"};
    for (std::size_t k = 1; k < a.size(); ++k) {
      if (std::string("amnprsv").find(a[k]) == std::string::npos) {
        return {1, "",
                std::string("uname: illegal option -- ") + a[k] + "\nusage: uname [-amnoprsv]\n"};
      }
      fields += a[k];
    }
  }
  if (fields.empty()) fields = "s";
  if (fields.find('a') != std::string::npos) fields = "snrvm";
  std::string out;
  const auto add = [&](const std::string& v) { out += (out.empty() ? "" : " ") + v; };
  // The real tool prints them in this order whatever the options' order.
  for (char f : std::string("snrvmp")) {
    if (fields.find(f) == std::string::npos) continue;
    switch (f) {
      case 's':
        add("Darwin");
        break;
      case 'n':
        add(host.hostname);
        break;
      case 'r':
        add(release);
        break;
      case 'v':
        add(version);
        break;
      case 'm':
        add(machine);
        break;
      case 'p':
        add(appleSilicon(host) ? "arm" : "i386");
        break;
    }
  }
  return {0, out + "\n", ""};
}

ToolRun runSwVers(const std::vector<std::string>& args, const Host& host) {
  const std::string name = host.majorVersion() >= 11 ? "macOS" : "Mac OS X";
  if (args.size() == 1) {
    if (args[0] == "-productName") return {0, name + "\n", ""};
    if (args[0] == "-productVersion") return {0, host.productVersion + "\n", ""};
    if (args[0] == "-buildVersion") return {0, host.productBuildVersion + "\n", ""};
  }
  if (!args.empty()) {
    return {1, "", "Usage: sw_vers [-productName|-productVersion|-buildVersion]\n"};
  }
  const std::string gap = host.majorVersion() >= 13 ? "\t\t" : "\t";
  return {0,
          "ProductName:" + gap + name + "\nProductVersion:" + gap + host.productVersion +
              "\nBuildVersion:" + gap + host.productBuildVersion + "\n",
          ""};
}

}  // namespace macsim
