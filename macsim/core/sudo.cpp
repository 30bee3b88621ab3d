#include "sudo.h"

namespace macsim {

SudoPlan planSudo(const std::vector<std::string>& args) {
  SudoPlan plan;
  std::size_t first = 0;
  if (first < args.size() && args[first] == "--") ++first;
  if (first >= args.size()) {
    plan.status = 1;
    plan.error = "usage: sudo command [arg ...]\n";
    return plan;
  }
  if (args[first][0] == '-') {
    plan.status = 1;
    plan.error = "sudo: macsim's sudo takes no options (" + args[first] + ")\n";
    return plan;
  }
  plan.command.assign(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
  plan.logLine = "sudo:";
  for (const auto& a : plan.command) plan.logLine += " " + a;
  return plan;
}

}  // namespace macsim
