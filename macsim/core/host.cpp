#include "host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace macsim {
namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

template <typename E>
bool pick(const std::string& value, std::initializer_list<std::pair<const char*, E>> names,
          E* out) {
  for (const auto& [name, e] : names) {
    if (value == name) {
      *out = e;
      return true;
    }
  }
  return false;
}

template <typename E>
const char* nameOf(E value, std::initializer_list<std::pair<const char*, E>> names) {
  for (const auto& [name, e] : names) {
    if (value == e) return name;
  }
  return "?";
}

const std::initializer_list<std::pair<const char*, Sip>> kSipNames = {
    {"enabled", Sip::enabled}, {"disabled", Sip::disabled}, {"custom", Sip::custom}};
const std::initializer_list<std::pair<const char*, Preference>> kPreferenceNames = {
    {"absent", Preference::absent}, {"true", Preference::on}, {"false", Preference::off}};
const std::initializer_list<std::pair<const char*, Policy>> kPolicyNames = {
    {"allow", Policy::allow}, {"deny", Policy::deny}, {"ask", Policy::ask}};
const std::initializer_list<std::pair<const char*, Answer>> kAnswerNames = {
    {"none", Answer::none}, {"allow", Answer::allow}, {"deny", Answer::deny}};
const std::initializer_list<std::pair<const char*, bool>> kVolumeNames = {{"read-only", true},
                                                                          {"writable", false}};

// A hostname the real tools would accept: letters, digits, '-' and '.'.
bool validHostname(const std::string& h) {
  if (h.empty() || h.size() > 63) return false;
  for (char c : h) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  }
  return true;
}

bool printableLine(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

bool Host::systemStartsReadOnly() const {
  if (systemReadOnly) return *systemReadOnly;
  return productVersion.rfind("10.15", 0) == 0 &&
         (productVersion.size() == 5 || productVersion[5] == '.');
}

std::optional<Host> parseHost(std::string_view text, const std::string& baseDir,
                              std::string* error) {
  Host host;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  const auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' starts a comment except inside the free-text description.
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    const std::string key = trim(std::string_view(line).substr(0, eq));
    std::string value = trim(std::string_view(line).substr(eq + 1));
    if (key != "description") {
      if (const auto hash = value.find('#'); hash != std::string::npos) {
        value = trim(std::string_view(value).substr(0, hash));
      }
    }
    if (key == "description") {
      host.description = value;
    } else if (key == "hostname") {
      if (!validHostname(value)) return fail("hostname: letters, digits, '-' and '.' only");
      host.hostname = value;
    } else if (key == "product-version") {
      if (value.empty() || !printableLine(value)) return fail("product-version is empty");
      host.productVersion = value;
    } else if (key == "product-build-version") {
      if (value.empty() || !printableLine(value)) return fail("product-build-version is empty");
      host.productBuildVersion = value;
    } else if (key == "sip") {
      if (!pick(value, kSipNames, &host.sip)) return fail("sip: enabled, disabled or custom");
    } else if (key == "display-resolution-enabled") {
      if (!pick(value, kPreferenceNames, &host.displayResolution)) {
        return fail("display-resolution-enabled: absent, true or false");
      }
    } else if (key == "authorization") {
      if (!pick(value, kPolicyNames, &host.authorization)) {
        return fail("authorization: allow, deny or ask");
      }
    } else if (key == "prompt-answer") {
      if (!pick(value, kAnswerNames, &host.promptAnswer)) {
        return fail("prompt-answer: none, allow or deny");
      }
    } else if (key == "system-volume") {
      bool ro = false;
      if (!pick(value, kVolumeNames, &ro)) return fail("system-volume: read-only or writable");
      host.systemReadOnly = ro;
    } else if (key == "display") {
      // "<EDID file> <depth>"; the path may not hold blanks.
      std::istringstream words(value);
      Display d;
      std::string depth, extra;
      if (!(words >> d.edidPath >> depth) || (words >> extra)) {
        return fail("display: <EDID file> <depth>");
      }
      try {
        std::size_t used = 0;
        d.depth = std::stoi(depth, &used);
        if (used != depth.size()) throw std::invalid_argument(depth);
      } catch (const std::exception&) {
        return fail("display: the depth is not a number");
      }
      if (d.depth < kMinDepth || d.depth > kMaxDepth) {
        return fail("display: depth must be " + std::to_string(kMinDepth) + " to " +
                    std::to_string(kMaxDepth));
      }
      if (d.edidPath[0] != '/') d.edidPath = baseDir + "/" + d.edidPath;
      host.displays.push_back(d);
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  return host;
}

std::string formatHost(const Host& h) {
  std::ostringstream out;
  out << "# Resolved by the macsim launcher.\n";
  out << "description = " << h.description << "\n";
  out << "hostname = " << h.hostname << "\n";
  out << "product-version = " << h.productVersion << "\n";
  out << "product-build-version = " << h.productBuildVersion << "\n";
  out << "sip = " << nameOf(h.sip, kSipNames) << "\n";
  out << "display-resolution-enabled = " << nameOf(h.displayResolution, kPreferenceNames) << "\n";
  out << "authorization = " << nameOf(h.authorization, kPolicyNames) << "\n";
  out << "prompt-answer = " << nameOf(h.promptAnswer, kAnswerNames) << "\n";
  out << "system-volume = " << (h.systemStartsReadOnly() ? "read-only" : "writable") << "\n";
  for (const Display& d : h.displays) out << "display = " << d.edidPath << " " << d.depth << "\n";
  return out.str();
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::optional<Host> loadHost(const std::string& path, std::string* error) {
  const auto text = readFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  const auto slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string why;
  auto host = parseHost(*text, base.empty() ? "/" : base, &why);
  if (!host && error) *error = path + ": " + why;
  return host;
}

void appendAdminLog(const std::string& line) {
  const int fd = ::open(kAdminLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace macsim
