#include "service/modes.h"

#include <cstdint>

#include "exec/text.h"
#include "resolutions/texts.h"
#include "resolutions/validation.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::service {
namespace {

resolutions::ChipLimit limitOf(const displays::Display& d) {
  return {d.maxBackingWidth, d.maxBackingPixels};
}

// The two digit runs of "<w>x<h>"; none for another shape.
std::optional<std::pair<std::string, std::string>> sides(std::string text) {
  for (char& ch : text) {
    if (ch == 'X') ch = 'x';
  }
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  std::string width = text.substr(0, x);
  std::string height = text.substr(x + 1);
  if (width.empty() || height.empty()) return std::nullopt;
  if (!resolutions::checkNumber(width) || !resolutions::checkNumber(height)) return std::nullopt;
  return std::make_pair(std::move(width), std::move(height));
}

ModeListResult failure(const ModeArgument& a, std::string body) {
  return {std::nullopt, a, std::move(body)};
}

}  // namespace

std::optional<std::string> typedProblem(const std::string& width, const std::string& height,
                                        bool bounded) {
  using namespace resolutions;
  if (width.empty() || height.empty()) return std::string(say(kIncompleteInput));
  if (!checkNumber(width) || !checkNumber(height)) return std::string(say(kWrongInput));
  // A side of 0 is no mode and one past 32 bits would turn into a corrupt
  // entry of the override file, so both are refused like any other wrong
  // input.
  if (bounded && (!fitsDimension(width) || !fitsDimension(height))) {
    return std::string(say(kWrongInput));
  }
  return std::nullopt;
}

std::string typedProblemHeadline() { return say(texts::kErrorTitle); }

Addition additionTo(const std::vector<std::string>& list, const std::string& width,
                    const std::string& height) {
  Addition a;
  a.headline = typedProblemHeadline();
  a.problem = typedProblem(width, height, true);
  if (a.problem) return a;
  a.entry = resolutions::resolutionText(width, height);
  // By value: "01920x001080" is the mode "1920x1080" already is, and would
  // be a second identical record in the file.
  if (resolutions::listsSameMode(list, a.entry)) a.problem = resolutions::duplicateMessage(a.entry);
  return a;
}

ModeListResult modeList(const std::vector<ModeArgument>& arguments) {
  ModeList list;
  std::vector<displays::Size> backings;
  for (const ModeArgument& a : arguments) {
    const auto typed = sides(a.text);
    if (!typed) return failure(a, say(resolutions::kWrongInput));
    if (const std::optional<std::string> no = typedProblem(typed->first, typed->second, true)) {
      return failure(a, *no);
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
  return {std::move(list), std::nullopt, {}};
}

resolutions::ModeDisplay modeDisplayOf(const displays::Display* d,
                                       const std::optional<override::MacVersion>& version) {
  resolutions::ModeDisplay display;
  if (version) display.systemMajor = version->major;
  if (d == nullptr) return display;
  display.name = d->name;
  display.native = d->native;
  display.appleSilicon = d->kind == displays::MacKind::appleSilicon;
  display.limit = limitOf(*d);
  display.maxRefreshHz = d->maxRefreshHz;
  return display;
}

std::optional<std::string> pastLimitRefusal(const std::vector<std::string>& entries,
                                            const displays::Display& display,
                                            const std::optional<override::MacVersion>& version) {
  // Only a limit the registry states counts; the reported widest width is
  // a guess and stays a warning.
  const resolutions::ChipLimit limit = limitOf(display);
  const resolutions::ModeDisplay shown = modeDisplayOf(&display, version);
  for (const std::string& entry : entries) {
    const std::optional<displays::Size> backing = resolutions::parseMode(entry);
    if (!backing) continue;
    if (resolutions::looksLikePastChipLimit(resolutions::looksLikeOf(*backing), limit)) {
      if (std::optional<std::string> hint = resolutions::chipLimitHint(*backing, limit)) {
        return hint;
      }
    }
    for (const resolutions::ModeHint& hint : resolutions::modeHints(entry, shown)) {
      if (hint.kind == resolutions::HintKind::largerThanNative) return hint.text;
    }
  }
  return std::nullopt;
}

}  // namespace crispen::service
