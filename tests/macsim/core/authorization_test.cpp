// Which answer each administrator prompt of a run gets.
#include "authorization.h"

#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

using macsim::Policy;

TEST(Authorization, TheNthPromptGetsTheNthAnswerAndTheLastRepeats) {
  const std::vector<Policy> steps{Policy::allow, Policy::deny, Policy::ask};
  const Policy expected[] = {Policy::allow, Policy::deny, Policy::ask, Policy::ask, Policy::ask};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(macsim::policyForPrompt(steps, i), expected[i]);
  EXPECT_EQ(macsim::policyForPrompt({Policy::hang}, 9), Policy::hang);
  EXPECT_EQ(macsim::policyForPrompt({}, 0), Policy::ask);
}

TEST(Authorization, PromptsAreCountedInTheirFile) {
  const fs::path counter = freshWorkDir() / "prompts";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(macsim::nextPromptIndex(counter), i);
  // A counter that cannot be kept counts every prompt as the first.
  EXPECT_EQ(macsim::nextPromptIndex((freshWorkDir() / "no/such/dir").string()), 0u);
}

}  // namespace
}  // namespace crispen::testkit
