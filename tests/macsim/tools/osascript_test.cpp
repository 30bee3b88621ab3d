// macsim's osascript inside a simulated Mac: its results, errors and the
// authorisation policy.
#include <gtest/gtest.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

TEST(Osascript, RunsThroughShAndReportsAsTheRealTool) {
  SimulatedMac mac("authorization = deny\n");
  mac.prepare();
  struct Case {
    std::string source;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"do shell script \"echo one; echo two\"", 0, "one\rtwo\n"},
      {"do shell script \"echo $0\"", 0, "/bin/sh\n"},
      {"do shell script \"exit 3\"", 1, ""},
      {"do shell script \"touch /tmp/ran\" with administrator privileges", 1, ""},  // refused
      {"do shell script \"touch /tmp/ran", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ShellResult r = mac.launch({"--keep"}, {"/usr/bin/osascript", "-e", c.source});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.out);
  }
  EXPECT_FALSE(fs::exists(mac.onDisk("/tmp/ran")));
  // Standard error is the caller's; capture it through the shell.
  const auto err = [&](const std::string& source) {
    return mac
        .launch({"--keep"}, {"/bin/sh", "-c", "/usr/bin/osascript -e \"$1\" 2>&1", "sh", source})
        .output;
  };
  EXPECT_EQ(err("do shell script \"touch /tmp/ran\" with administrator privileges"),
            "0:62: execution error: User canceled. (-128)\n");
  EXPECT_EQ(err("do shell script \"exit 3\""),
            "0:24: execution error: The command exited with a non-zero status. (3)\n");
  EXPECT_EQ(err("do shell script \"echo oops >&2; exit 1\""), "0:39: execution error: oops (1)\n");
  EXPECT_NE(err("do shell script \"x").find("syntax error"), std::string::npos);
}

TEST(Osascript, PolicyDecidesAdministratorPrivileges) {
  struct Case {
    const char* host;
    std::vector<std::string> launcherArgs;
    bool runs;
    const char* error;  // what osascript says on standard error when it does not
  };
  const Case cases[] = {
      {"authorization = allow\n", {}, true, ""},
      {"authorization = deny\n", {"--answer", "allow"}, false, "User canceled. (-128)"},
      // No display and no answer: nobody could be asked, nobody cancelled.
      {"authorization = ask\n", {}, false, "No user interaction allowed. (-1713)"},
      {"authorization = ask\n", {"--answer", "deny"}, false, "User canceled. (-128)"},
      {"authorization = ask\n", {"--answer", "allow"}, true, ""},
      {"authorization = ask\nprompt-answer = allow\n", {}, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + (c.launcherArgs.empty() ? "" : c.launcherArgs[1]));
    SimulatedMac mac(c.host);
    std::vector<std::string> args = c.launcherArgs;
    // Its standard error on the output, to read what it said.
    const ShellResult r = mac.launch(
        args, {"/bin/sh", "-c",
               "QT_QPA_PLATFORM=offscreen /usr/bin/osascript -e 'do shell script \"touch "
               "/tmp/ran\" with administrator privileges' 2>&1"});
    EXPECT_EQ(r.status, c.runs ? 0 : 1);
    EXPECT_EQ(fs::exists(mac.onDisk("/tmp/ran")), c.runs);
    if (!c.runs) {
      EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    }
  }
}

TEST(Osascript, PromptsOfARunFollowTheSequenceAndAHungOneNeverAnswers) {
  // Each prompt of the run, whichever process asks, takes the next answer;
  // the last one repeats.
  SimulatedMac mac("authorization = deny,allow,ask,deny\nprompt-answer = allow\n");
  std::string script;
  for (int i = 1; i <= 6; ++i) {
    script += "/usr/bin/osascript -e 'do shell script \"touch /tmp/p" + std::to_string(i) +
              "\" with administrator privileges' >/dev/null 2>&1; echo $?\n";
  }
  const ShellResult r = mac.launch(
      {}, {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "/bin/sh", "-c", script + "ls /tmp"});
  EXPECT_EQ(r.output, "1\n0\n0\n1\n1\n1\np2\np3\n");
  // A new launch starts the sequence again.
  EXPECT_EQ(mac.launch({"--keep"}, {"/bin/sh", "-c", script}).output, "1\n0\n0\n1\n1\n1\n");

  SimulatedMac hung("authorization = hang\n");
  const ShellResult h = hung.launch(
      {}, {"/bin/sh", "-c",
           "/usr/bin/osascript -e 'do shell script \"touch /tmp/ran\" with administrator "
           "privileges' & p=$!; sleep 1; kill -0 $p && echo waiting; kill $p; wait $p; "
           "test -e /tmp/ran || echo not-run"});
  EXPECT_EQ(h.output, "waiting\nnot-run\n");
}

}  // namespace
}  // namespace crispen::testkit
