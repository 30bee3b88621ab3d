#include "resolutions/rendering.h"

#include "resolutions/texts.h"

namespace crispen::resolutions {

std::string renderedList(const std::vector<std::string>& list) {
  std::string out;
  out.append(kFrameLine).append(kTitleLine).append(kLowerFrame);
  for (const std::string& entry : list) {
    out.append(kEntryPrefix).append(entry).append(kEntrySuffix);
  }
  out.append(kSpacer).append(kClosingText);
  return out;
}

}  // namespace crispen::resolutions
