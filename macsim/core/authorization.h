// Which answer an administrator prompt gets from the host's policy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host.h"

namespace macsim {

// Where the prompts of a run are counted (one byte each), so that the n-th
// prompt of the whole run gets the n-th answer whichever process asks.
inline constexpr const char* kPromptCounterPath = "/var/log/macsim-prompts";

// The policy step for the prompt numbered `index` (0 the first): the step of
// that number, the last one repeating; `ask` when there are none.
Policy policyForPrompt(const std::vector<Policy>& steps, std::size_t index);

// Counts one more prompt in `counterPath` (made when missing) and returns
// its number, 0 the first. Under a lock, so that prompts at the same time
// get different numbers. 0 when the file cannot be used.
std::size_t nextPromptIndex(const std::string& counterPath);

}  // namespace macsim
