#include "status/probe.h"

#include "exec/text.h"
#include "texts/say.h"

namespace crispen::status {

const std::vector<std::string>& displayResolutionArguments() {
  static const std::vector<std::string> args{
      "read", "/Library/Preferences/com.apple.windowserver.plist", "DisplayResolutionEnabled"};
  return args;
}

std::string displayIds(std::string_view listing, std::string_view key) {
  const std::string needle = "\"" + std::string(key) + "\" = ";
  std::string ids;
  std::size_t lineStart = 0;
  while (lineStart < listing.size()) {
    std::size_t lineEnd = listing.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = listing.size();
    const std::string_view line = listing.substr(lineStart, lineEnd - lineStart);
    const std::size_t at = line.find(needle);
    if (at != std::string_view::npos) {
      std::size_t begin = at + needle.size();
      std::size_t end = begin;
      while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
      if (end > begin) {
        if (!ids.empty()) ids += '\n';
        ids.append(line.substr(begin, end - begin));
      }
    }
    lineStart = lineEnd + 1;
  }
  return ids;
}

std::string edidHex(std::string_view output) {
  const std::size_t open = output.rfind('<');
  if (open != std::string_view::npos) {
    const std::size_t close = output.find('>', open + 1);
    if (close != std::string_view::npos) {
      return std::string(output.substr(open + 1, close - open - 1));
    }
  }
  return exec::firstCodePoints(exec::lastCodePoints(output, 514), 512);
}

bool sipDisabled(std::string_view csrutilOutput) {
  return exec::firstCodePoints(exec::lastCodePoints(csrutilOutput, 10), 8) == "disabled";
}

bool displayResolutionOn(std::string_view defaultsOutput) {
  return exec::trimmed(defaultsOutput) == "1";
}

std::string versionLabel(std::string_view osVersion, std::string_view buildOutput) {
  return say(kVersionLabel, {{"version", osVersion}, {"build", exec::trimmed(buildOutput)}});
}

}  // namespace crispen::status
