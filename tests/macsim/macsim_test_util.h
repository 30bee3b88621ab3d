// Small helpers the macsim tests share.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host.h"

namespace crispen::testkit {

// The lines of `text` holding `needle`, in order.
inline std::vector<std::string> linesWith(const std::string& text, const std::string& needle) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) out.push_back(line);
  }
  return out;
}

// A host with these displays: EDID files of tests/fixtures/edid and depths.
inline macsim::Host hostWith(std::vector<std::pair<std::string, int>> displays) {
  macsim::Host h;
  for (const auto& [file, depth] : displays) {
    macsim::Display d;
    d.edidPath = std::string(CRISPEN_FIXTURES) + "/edid/" + file;
    d.depth = depth;
    h.displays.push_back(d);
  }
  return h;
}

}  // namespace crispen::testkit
