#include "cli/mode_list.h"

#include <cstdint>

#include "cli/cli_texts.h"
#include "exec/text.h"
#include "resolutions/mode_checks.h"
#include "resolutions/presets.h"
#include "resolutions/texts.h"
#include "resolutions/validation.h"
#include "texts/say.h"

namespace crispen::cli {
namespace {

ModeListResult failure(const ModeArgument& a, const std::string& body) {
  return {std::nullopt, std::string(a.looksLike ? "--looks-like " : "--mode ") + a.text +
                            say(kArgumentSeparator) + body};
}

// The two digit runs of "<w>x<h>"; none for another shape.
std::optional<std::pair<std::string, std::string>> sides(std::string text) {
  for (char& c : text) {
    if (c == 'X') c = 'x';
  }
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  std::string width = text.substr(0, x);
  std::string height = text.substr(x + 1);
  if (width.empty() || height.empty()) return std::nullopt;
  if (!resolutions::checkNumber(width) || !resolutions::checkNumber(height)) return std::nullopt;
  return std::make_pair(std::move(width), std::move(height));
}

}  // namespace

ModeListResult modeList(const std::vector<ModeArgument>& arguments) {
  ModeList list;
  std::vector<displays::Size> backings;
  for (const ModeArgument& a : arguments) {
    const auto typed = sides(a.text);
    if (!typed) return failure(a, say(resolutions::kWrongInput));
    if (!resolutions::fitsDimension(typed->first) || !resolutions::fitsDimension(typed->second)) {
      return failure(a, say(resolutions::kWrongInput));
    }
    const std::string entry = resolutions::resolutionText(typed->first, typed->second);
    // Zero sides are refused by the same parser the engine writes with.
    const std::optional<displays::Size> size = resolutions::parseMode(entry);
    if (!size) return failure(a, say(resolutions::kWrongInput));
    displays::Size backing = *size;
    std::string written = entry;
    if (a.looksLike) {
      const std::uint64_t w = 2ull * size->width;
      const std::uint64_t h = 2ull * size->height;
      if (w > resolutions::kMaxDimension || h > resolutions::kMaxDimension) {
        return failure(a, say(resolutions::kWrongInput));
      }
      backing = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
      written = resolutions::resolutionText(std::to_string(w), std::to_string(h));
    }
    for (const displays::Size& b : backings) {
      if (b == backing) {
        return failure(a, exec::trimmed(resolutions::duplicateMessage(resolutions::resolutionText(
                              std::to_string(backing.width), std::to_string(backing.height)))));
      }
    }
    backings.push_back(backing);
    list.entries.push_back(std::move(written));
    if (a.looksLike) list.looksLike.push_back(*size);
  }
  return {std::move(list), {}};
}

}  // namespace crispen::cli
