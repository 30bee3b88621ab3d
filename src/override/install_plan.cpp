#include "override/install_plan.h"

#include <tuple>

namespace crispen::override {

namespace {

constexpr std::size_t kMaxComponentDigits = 9;  // every such number fits in 32 bits
constexpr std::size_t kMaxComponents = 3;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool operator==(const MacVersion& a, const MacVersion& b) {
  return std::tie(a.major, a.minor, a.patch) == std::tie(b.major, b.minor, b.patch);
}

bool operator<(const MacVersion& a, const MacVersion& b) {
  return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
}

std::optional<MacVersion> parseVersion(std::string_view text) {
  text = trimmedBlanks(text);
  std::uint32_t parts[kMaxComponents] = {0, 0, 0};
  std::size_t count = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (digits == 0 || count + 1 == kMaxComponents) return std::nullopt;
      ++count;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > kMaxComponentDigits) return std::nullopt;
      parts[count] = parts[count] * 10 + static_cast<std::uint32_t>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;  // empty, or a dot at the end
  return MacVersion{parts[0], parts[1], parts[2]};
}

InstallPlan planFor(std::string_view osVersion, bool appleSilicon) {
  InstallPlan plan;
  plan.version = parseVersion(osVersion);
  plan.fileVariant = appleSilicon ? FileVariant::appleSilicon : FileVariant::intel;
  // Big Sur reports itself as 10.16 to programs built before it existed.
  const bool sealedSystem =
      appleSilicon || (plan.version && !(*plan.version < MacVersion{10, 16, 0}));
  if (sealedSystem) {
    plan.overridesFolder = kLibraryOverridesFolder;
    plan.consultedFolders = {kLibraryOverridesFolder, kSystemOverridesFolder};
    plan.sipMustBeDisabled = false;
    plan.displayResolutionRequired = !appleSilicon;
    plan.remountSystemVolume = false;
    plan.source = InstallSource::ownedCopy;
    plan.fileMayBeIgnored = appleSilicon && plan.version && *plan.version < MacVersion{12, 4, 0};
    return plan;
  }
  const bool catalina = plan.version && plan.version->major == 10 && plan.version->minor == 15;
  plan.overridesFolder = kSystemOverridesFolder;
  plan.consultedFolders = {kSystemOverridesFolder};
  // 10.15 is reported to read /Library as well; ours still goes to /System.
  if (catalina) plan.consultedFolders.push_back(kLibraryOverridesFolder);
  plan.sipMustBeDisabled = true;
  plan.displayResolutionRequired = true;
  plan.remountSystemVolume = catalina;
  plan.source = InstallSource::sudoCopy;
  return plan;
}

bool currentModesReadable(std::string_view osVersion) {
  const std::optional<MacVersion> v = parseVersion(osVersion);
  return v && !(*v < MacVersion{10, 15, 0});
}

std::vector<std::string> readFolders(const InstallPlan& plan) {
  std::vector<std::string> folders{plan.overridesFolder};
  for (const std::string& f : plan.consultedFolders) {
    if (f != plan.overridesFolder) folders.push_back(f);
  }
  return folders;
}

}  // namespace crispen::override
