// The I/O registry as `ioreg` prints it, built around the simulated displays.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "tool_run.h"

namespace macsim {

struct RegistryDisplay {
  std::string edid;  // raw bytes, 128 or more
  int depth = 8;     // the display object's depth in the tree, the root's being 0
};

// The values a display reports, taken from its EDID the way the system does:
// vendor from bytes 8-9 big-endian, product from bytes 10-11 little-endian.
struct EdidIds {
  unsigned vendor = 0;
  unsigned product = 0;
};
EdidIds edidIds(const std::string& edid);

// The whole listing. With `properties` (-l) each object is followed by its
// properties in braces. Lines are never cut: the tool clips them only when
// writing to a terminal.
//
// Layout: an object line is one "| " or "  " per ancestor ("| " while that
// ancestor has later children) and "+-o Name  <class ...>"; its property lines
// carry the same bars, one for the object itself, two spaces, the brace's
// indent of two more and `"Key" = value`. So a display at depth d has its
// properties after a prefix of 2(d + 2) + 2 characters: at depth 11 the IDs
// start in column 49, at depth 8 in column 43.
std::string ioregListing(const std::vector<RegistryDisplay>& displays, bool properties,
                         const std::string& model = "Macmini8,1");

// `ioreg [-l] [-w N] ...`: the registry of `host`'s displays. `terminalWidth`
// is the width of the terminal standard output goes to, or 0 for a pipe or
// file; lines are clipped to it unless -w gives another width (-w0: never).
ToolRun runIoreg(const std::vector<std::string>& args, const Host& host, int terminalWidth);

}  // namespace macsim
