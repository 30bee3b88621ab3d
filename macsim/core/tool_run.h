// What a stand-in tool's run produces, so that each tool's logic is a
// function of its arguments that can be tested without a private root.
#pragma once

#include <string>

namespace macsim {

struct ToolRun {
  int status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

}  // namespace macsim
