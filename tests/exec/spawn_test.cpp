// The environment every child of the program starts with.
#include "exec/spawn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exec/shell.h"

extern char** environ;

namespace crispen::exec {
namespace {

TEST(Spawn, ChildrenGetTheProgramsPathOnceInPlaceOfTheirOwn) {
  const std::string path = std::string("PATH=") + kChildPath;
  char a[] = "A=1";
  char first[] = "PATH=/home/user/bin";
  char b[] = "B=2";
  char second[] = "PATH=/tmp/evil";
  struct Case {
    std::vector<char*> environment;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // A second PATH entry would shadow the first for some programs.
      {{a, first, b, second, nullptr}, {"A=1", path, "B=2"}},
      {{a, b, nullptr}, {"A=1", "B=2", path}},
  };
  char** const saved = environ;
  for (const Case& c : cases) {
    environ = const_cast<char**>(c.environment.data());
    const std::vector<std::string> env = spawn::childEnvironment();
    environ = saved;
    EXPECT_EQ(env, c.expected);
  }
}

}  // namespace
}  // namespace crispen::exec
