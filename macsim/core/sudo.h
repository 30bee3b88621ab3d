// macsim's sudo: what it runs and what it records.
#pragma once

#include <string>
#include <vector>

namespace macsim {

struct SudoPlan {
  int status = 0;                    // non-zero: refuse with `error`, run nothing
  std::string error;                 // standard error text for a refusal
  std::vector<std::string> command;  // the command to run, as given
  std::string logLine;               // what the administrator log records
};

// Reads `sudo [--] COMMAND [ARG...]`. Options are refused: nothing the
// program's privileged commands use needs one.
SudoPlan planSudo(const std::vector<std::string>& args);

}  // namespace macsim
