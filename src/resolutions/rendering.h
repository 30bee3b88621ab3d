// The resolution list as the log field shows it.
#pragma once

#include <string>
#include <vector>

namespace crispen::resolutions {

// The framed list: frame, title, lower frame and an empty line, one entry
// line per resolution in list order, an empty line, then the closing text
// without a final line feed (6 + N lines for N entries).
std::string renderedList(const std::vector<std::string>& list);

}  // namespace crispen::resolutions
