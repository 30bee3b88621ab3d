#include "tools.h"

#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ioreg_listing.h"

namespace macsim {
namespace {

// ---- ioreg ----

std::string clipped(const std::string& listing, int width) {
  if (width <= 0) return listing;
  std::string out;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
    out += line + "\n";
  }
  return out;
}

// ---- defaults ----

struct PlistDeleter {
  void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

std::string timestampHeader() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  char line[128];
  std::snprintf(line, sizeof line, "%s.%03lld defaults[%d:%d] \n", buf, static_cast<long long>(ms),
                static_cast<int>(getpid()), static_cast<int>(getpid()) * 16 + 3);
  return line;
}

std::string plistFile(const std::string& domain, const std::string& home) {
  if (!domain.empty() && domain[0] == '/') {
    if (domain.size() > 6 && domain.compare(domain.size() - 6, 6, ".plist") == 0) return domain;
    return domain + ".plist";
  }
  return home + "/Library/Preferences/" + domain + ".plist";
}

// Strings in nested values are quoted unless they are one plain word.
std::string nestedString(const std::string& s) {
  bool plain = !s.empty();
  for (unsigned char c : s) {
    if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/')) plain = false;
  }
  if (plain) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string formatValue(plist_t node, int indent, bool top) {
  const std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* v = nullptr;
      plist_get_string_val(node, &v);
      std::string s = v ? v : "";
      free(v);
      return top ? s : nestedString(s);
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return b ? "1" : "0";
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return std::to_string(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", d);
      return buf;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Property-list dates count from 2001-01-01.
      const std::time_t t = static_cast<std::time_t>(sec) + 978307200;
      std::tm tm{};
      gmtime_r(&t, &tm);
      char buf[64];
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
      return buf;
    }
    case PLIST_DATA: {
      char* v = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &v, &len);
      std::string hex;
      char buf[4];
      for (uint64_t i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(v[i]));
        hex += buf;
        if (i % 4 == 3 && i + 1 < len) hex += ' ';
      }
      free(v);
      return "<" + hex + ">";
    }
    case PLIST_ARRAY: {
      const uint32_t n = plist_array_get_size(node);
      if (n == 0) return "(\n" + pad + ")";
      std::string out = "(\n";
      for (uint32_t i = 0; i < n; ++i) {
        out += pad + "    " + formatValue(plist_array_get_item(node, i), indent + 1, false);
        out += (i + 1 < n ? ",\n" : "\n");
      }
      return out + pad + ")";
    }
    case PLIST_DICT: {
      std::string out = "{\n";
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (true) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!value) break;
        out += pad + "    " + nestedString(key ? key : "") + " = " +
               formatValue(value, indent + 1, false) + ";\n";
        free(key);
      }
      free(it);
      return out + pad + "}";
    }
    default:
      return "?";
  }
}

PlistPtr loadPlist(const std::string& path, bool* missing) {
  *missing = false;
  const auto bytes = readFile(path);
  if (!bytes) {
    *missing = true;
    return nullptr;
  }
  plist_t root = nullptr;
  if (!bytes->empty()) {
    plist_from_memory(bytes->data(), static_cast<uint32_t>(bytes->size()), &root);
  }
  return PlistPtr(root);
}

bool writeBinaryPlist(const std::string& path, plist_t root) {
  char* bin = nullptr;
  uint32_t len = 0;
  plist_to_bin(root, &bin, &len);
  if (!bin) return false;
  // Replace the file in one step, as the real preferences daemon does.
  const std::string tmp = path + ".macsim-new";
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bin, len);
    ok = static_cast<bool>(out);
  }
  plist_to_bin_free(bin);
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

std::optional<plist_t> parseWriteValue(const std::vector<std::string>& v, std::string* why) {
  if (v.size() == 1 && (v[0].empty() || v[0][0] != '-')) return plist_new_string(v[0].c_str());
  if (v.size() != 2) {
    *why = "Unexpected argument count";
    return std::nullopt;
  }
  const std::string& type = v[0];
  const std::string& text = v[1];
  if (type == "-string") return plist_new_string(text.c_str());
  if (type == "-bool" || type == "-boolean") {
    std::string t;
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "yes" || t == "1") return plist_new_bool(1);
    if (t == "false" || t == "no" || t == "0") return plist_new_bool(0);
    *why = "Value for -bool must be one of true, false, yes, no, 1 or 0";
    return std::nullopt;
  }
  if (type == "-int" || type == "-integer") {
    try {
      std::size_t used = 0;
      const long long n = std::stoll(text, &used);
      if (used == text.size()) return plist_new_uint(static_cast<uint64_t>(n));
    } catch (const std::exception&) {
    }
    *why = "Value for -int must be an integer";
    return std::nullopt;
  }
  if (type == "-float") {
    try {
      std::size_t used = 0;
      const double d = std::stod(text, &used);
      if (used == text.size()) return plist_new_real(d);
    } catch (const std::exception&) {
    }
    *why = "Value for -float must be a number";
    return std::nullopt;
  }
  *why = "Unknown type " + type;
  return std::nullopt;
}

const char* kDefaultsUsage =
    "Command line interface to a user's defaults.\n"
    "Syntax:\n\n"
    "'defaults' [-currentHost | -host <hostname>] followed by one of the following:\n\n"
    "  read                                 shows all defaults\n"
    "  read <domain>                        shows defaults for given domain\n"
    "  read <domain> <key>                  shows defaults for given domain, key\n\n"
    "  write <domain> <key> <value>         writes key for domain\n\n"
    "<value> is one of:\n"
    "  <value_rep>\n"
    "  -string <string_value>\n"
    "  -int[eger] <integer_value>\n"
    "  -float  <floating-point_value>\n"
    "  -bool[ean] (true | false | yes | no)\n";

}  // namespace

ToolRun runIoreg(const std::vector<std::string>& args, const Host& host, int terminalWidth) {
  bool properties = false;
  int width = terminalWidth;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') {
      return {1, "", "usage: ioreg [-l] [-w width]\n"};
    }
    for (std::size_t k = 1; k < a.size(); ++k) {
      if (a[k] == 'l') {
        properties = true;
      } else if (a[k] == 'w') {
        std::string number = a.substr(k + 1);
        if (number.empty() && i + 1 < args.size()) number = args[++i];
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
          return {1, "", "ioreg: -w needs a width\nusage: ioreg [-l] [-w width]\n"};
        }
        width = std::stoi(number);
        break;
      } else {
        return {
            1, "",
            std::string("ioreg: illegal option -- ") + a[k] + "\nusage: ioreg [-l] [-w width]\n"};
      }
    }
  }
  std::vector<RegistryDisplay> displays;
  for (const Display& d : host.displays) {
    const auto edid = readFile(d.edidPath);
    if (!edid) return {1, "", "ioreg: cannot read the EDID " + d.edidPath + "\n"};
    displays.push_back({*edid, d.depth});
  }
  return {0, clipped(ioregListing(displays, properties), width), ""};
}

ToolRun runCsrutil(const std::vector<std::string>& args, const Host& host) {
  if (args.size() != 1 || args[0] != "status") {
    return {64, "",
            "usage: csrutil <command>\n"
            "Modify the System Integrity Protection configuration. All configuration changes "
            "apply to the entire machine.\n"
            "Available commands:\n\n"
            "    status\n"
            "        Display the current configuration.\n"};
  }
  switch (host.sip) {
    case Sip::enabled:
      return {0, "System Integrity Protection status: enabled.\n", ""};
    case Sip::disabled:
      return {0, "System Integrity Protection status: disabled.\n", ""};
    case Sip::custom:
      return {0,
              "System Integrity Protection status: unknown (Custom Configuration).\n\n"
              "Configuration:\n"
              "\tApple Internal: disabled\n"
              "\tKext Signing: disabled\n"
              "\tFilesystem Protections: disabled\n"
              "\tDebugging Restrictions: enabled\n"
              "\tDTrace Restrictions: enabled\n"
              "\tNVRAM Protections: enabled\n"
              "\tBaseSystem Verification: enabled\n\n"
              "This is an unsupported configuration, likely to break in the future and leave "
              "your machine in an unknown state.\n",
              ""};
  }
  return {1, "", ""};
}

ToolRun runDefaults(const std::vector<std::string>& args, const std::string& home) {
  if (args.empty()) return {255, "", kDefaultsUsage};
  const std::string& verb = args[0];
  if (verb == "read") {
    if (args.size() < 2 || args.size() > 3) return {255, "", kDefaultsUsage};
    const std::string path = plistFile(args[1], home);
    bool missing = false;
    PlistPtr root = loadPlist(path, &missing);
    if (args.size() == 2) {
      if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return {1, "", timestampHeader() + "Domain " + args[1] + " does not exist\n"};
      }
      return {0, formatValue(root.get(), 0, true) + "\n", ""};
    }
    plist_t value = nullptr;
    if (root && plist_get_node_type(root.get()) == PLIST_DICT) {
      value = plist_dict_get_item(root.get(), args[2].c_str());
    }
    if (!value) {
      return {1, "",
              timestampHeader() + "The domain/default pair of (" + args[1] + ", " + args[2] +
                  ") does not exist\n"};
    }
    return {0, formatValue(value, 0, true) + "\n", ""};
  }
  if (verb == "write") {
    if (args.size() < 4) return {255, "", kDefaultsUsage};
    const std::string path = plistFile(args[1], home);
    std::string why;
    const auto value =
        parseWriteValue(std::vector<std::string>(args.begin() + 3, args.end()), &why);
    if (!value) return {255, "", why + "\n\n" + kDefaultsUsage};
    bool missing = false;
    PlistPtr root = loadPlist(path, &missing);
    if (!missing && (!root || plist_get_node_type(root.get()) != PLIST_DICT)) {
      plist_free(*value);
      return {1, "",
              timestampHeader() + "Could not write domain " + args[1] +
                  "; it is not a property list; exiting\n"};
    }
    if (!root) root.reset(plist_new_dict());
    plist_dict_set_item(root.get(), args[2].c_str(), *value);
    if (!writeBinaryPlist(path, root.get())) {
      return {1, "", timestampHeader() + "Could not write domain " + args[1] + "; exiting\n"};
    }
    return {0, "", ""};
  }
  return {255, "", kDefaultsUsage};
}

ToolRun runMount(const std::vector<std::string>& args, const Host& host,
                 const std::string& systemRoot) {
  const char* usage =
      "usage: mount [-dfrkuvw] [-o options] [-t external_type] special mount_point\n"
      "       mount [-adfrkuvw] [-t external_type]\n"
      "       mount [-dfrkuvw] special | mount_point\n";
  if (args.empty()) {
    const bool ro = host.systemStartsReadOnly();
    return {0,
            std::string("/dev/disk1s1 on / (apfs, local, ") + (ro ? "read-only, " : "") +
                "journaled)\n/dev/disk1s2 on /System/Volumes/Data (apfs, local, journaled, "
                "nobrowse)\n",
            ""};
  }
  bool update = false, write = false;
  std::vector<std::string> operands;
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') {
      for (std::size_t k = 1; k < a.size(); ++k) {
        if (a[k] == 'u')
          update = true;
        else if (a[k] == 'w')
          write = true;
        else
          return {64, "", usage};
      }
    } else {
      operands.push_back(a);
    }
  }
  if (!(update && write) || operands.size() != 1 || operands[0] != "/") return {64, "", usage};
  if (host.sip == Sip::enabled) {
    // SIP keeps the system volume read-only whatever root asks for.
    return {1, "", "mount_apfs: volume could not be mounted: Operation not permitted\n"};
  }
  std::error_code ec;
  namespace fs = std::filesystem;
  if (!fs::exists(systemRoot, ec)) return {0, "", ""};
  for (auto it = fs::recursive_directory_iterator(systemRoot, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  fs::permissions(systemRoot, fs::perms::owner_write, fs::perm_options::add, ec);
  return {0, "", ""};
}

}  // namespace macsim
