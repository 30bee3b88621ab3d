#include "resolutions/rendering.h"

#include "resolutions/texts.h"
#include "texts/say.h"

namespace crispen::resolutions {

std::string renderedList(const std::vector<std::string>& list) {
  std::string out;
  out.append(kFrameLine).append(say(kTitleLine)).append(kLowerFrame);
  for (const std::string& entry : list) {
    out.append(say(kEntryLine, {{"mode", entry}}));
  }
  out.append(kSpacer).append(say(kClosingText));
  return out;
}

}  // namespace crispen::resolutions
