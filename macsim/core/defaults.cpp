#include "defaults.h"

#include <plist/plist.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "host.h"
#include "plist_walk.h"

namespace macsim {
namespace {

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

bool isGlobalDomain(const std::string& domain) {
  return domain == "-g" || domain == "-globalDomain" || domain == "NSGlobalDomain";
}

std::string plistFile(const std::string& domain, const std::string& home) {
  if (isGlobalDomain(domain)) return home + "/Library/Preferences/.GlobalPreferences.plist";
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
      forEachEntry(node, [&](const std::string& key, plist_t value) {
        out += pad + "    " + nestedString(key) + " = " + formatValue(value, indent + 1, false) +
               ";\n";
      });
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
  return parsePlist(*bytes);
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

ToolRun runDefaults(const std::vector<std::string>& args, const std::string& home,
                    const std::vector<std::string>& languages) {
  if (args.empty()) return {255, "", kDefaultsUsage};
  const std::string& verb = args[0];
  if (verb == "read") {
    if (args.size() < 2 || args.size() > 3) return {255, "", kDefaultsUsage};
    if (args.size() == 3 && isGlobalDomain(args[1]) && args[2] == "AppleLanguages" &&
        !languages.empty()) {
      PlistPtr list(plist_new_array());
      for (const std::string& tag : languages) {
        plist_array_append_item(list.get(), plist_new_string(tag.c_str()));
      }
      return {0, formatValue(list.get(), 0, true) + "\n", ""};
    }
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

}  // namespace macsim
