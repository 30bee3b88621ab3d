// crispenctl's commands over the window server and the login agent: modes,
// use and keep; and what they share with the other commands (the choice of
// a display, a yes on the terminal).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/presenter.h"
#include "displays/discovery.h"
#include "service/service.h"

namespace crispen::cli {

// The display a selector names (and its place in the list), or the exit
// status of a selector that names none or several (a usage error; a Mac
// with no display at all names none).
struct Chosen {
  std::optional<displays::Display> display;
  std::size_t index = 0;
  std::optional<int> status;
};
Chosen chooseDisplay(Presenter& p, Seams& s, const char* command,
                     const std::vector<displays::Display>& list, const std::string& selector);

// "y" or "yes" (any case as typed: y, Y, yes, Yes, YES), spaces around it
// ignored.
bool isYes(const std::string& answer);

int modesCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service);
int useCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service);
int keepCommand(const Invocation& inv, Seams& s, Presenter& p);

}  // namespace crispen::cli
