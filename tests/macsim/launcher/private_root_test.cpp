// What a simulated Mac's disk looks like from inside: the system volume by
// version, the files and folders present at start, /tmp full or read-only,
// Mac users and groups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

// Runs a shell script on the simulated Mac; its output and errors together.
std::string onMac(const SimulatedMac& mac, const std::string& script,
                  const std::vector<std::string>& launcherArgs = {}) {
  return mac.launch(launcherArgs, {"/bin/sh", "-c", "exec 2>&1\n" + script}).output;
}

TEST(PrivateRoot, SystemVolumeByVersionRootOrNotSipOrNot) {
  const std::string script =
      "sudo sh -c 'touch /System/Library/a && echo wrote; mount -uw /; echo mount=$?; "
      "touch /System/Library/b && echo wrote-after; mkdir -p /Library/Displays/x && echo "
      "library'";
  struct Case {
    const char* host;
    const char* out;
  };
  const Case cases[] = {
      {"product-version = 10.14.6\nsip = disabled\n", "wrote\nmount=0\nwrote-after\nlibrary\n"},
      {"product-version = 10.15.7\nsip = disabled\n",
       "touch: cannot touch '/System/Library/a': Permission denied\nmount=0\nwrote-after\n"
       "library\n"},
      {"product-version = 10.15.7\nsip = enabled\n",
       "touch: cannot touch '/System/Library/a': Permission denied\n"
       "mount_apfs: volume could not be mounted: Operation not permitted\nmount=1\n"
       "touch: cannot touch '/System/Library/b': Permission denied\nlibrary\n"},
      // Sealed: refused whatever SIP says, with the real tools' words.
      {"product-version = 11.7.10\nsip = disabled\n",
       "touch: cannot touch '/System/Library/a': Read-only file system\n"
       "mount_apfs: volume could not be mounted: Permission denied\nmount: / failed with 66\n"
       "mount=66\ntouch: cannot touch '/System/Library/b': Read-only file system\nlibrary\n"},
      {"product-version = 14.5\nsip = enabled\narchitecture = apple-silicon\n",
       "touch: cannot touch '/System/Library/a': Read-only file system\n"
       "mount_apfs: volume could not be mounted: Permission denied\nmount: / failed with 66\n"
       "mount=66\ntouch: cannot touch '/System/Library/b': Read-only file system\nlibrary\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    SimulatedMac mac(c.host);
    // As the program's privileged commands run it.
    EXPECT_EQ(onMac(mac, script), c.out);
  }
}

TEST(PrivateRoot, FilesAndFoldersPresentAtStart) {
  SimulatedMac mac(
      "product-version = 14.5\narchitecture = apple-silicon\n"
      "system-overrides-folder = file\nlibrary-overrides-folder = symlink\n"
      "file = /Library/Displays/Contents/Resources/Overrides/DisplayVendorID-10ac/"
      "DisplayProductID-40b6 mode=0600 text=\"<plist/>\\n\"\n"
      "file = /tmp/earlier content=" +
      std::string(CRISPEN_FIXTURES) + "/edid/DEL-4073-128.bin\n");
  const std::string overrides = "/Library/Displays/Contents/Resources/Overrides";
  EXPECT_EQ(onMac(mac,
                  "test -f /System/Library/Displays/Contents/Resources/Overrides && echo "
                  "system-file; test -L " +
                      overrides + " && echo library-link; stat -c '%a %U:%G %s' " + overrides +
                      "/DisplayVendorID-10ac/DisplayProductID-40b6 /tmp/earlier; cat " + overrides +
                      "/DisplayVendorID-10ac/DisplayProductID-40b6"),
            "system-file\nlibrary-link\n600 root:wheel 9\n644 root:wheel 128\n<plist/>\n");

  // Defaults: the /System folder is there, /Library/Displays is not, as on a
  // fresh Mac; a shipped host's earlier override is in place.
  SimulatedMac fresh("product-version = 14.5\narchitecture = apple-silicon\n");
  EXPECT_EQ(onMac(fresh,
                  "test -d /System/Library/Displays/Contents/Resources/Overrides && echo "
                  "system; test -e /Library/Displays || echo no-library"),
            "system\nno-library\n");
  auto tahoe = SimulatedMac::shipped("tahoe");
  EXPECT_EQ(onMac(tahoe, "grep -c DisplayPixelDimensions " + overrides +
                             "/DisplayVendorID-10ac/DisplayProductID-40b6"),
            "1\n");
}

TEST(PrivateRoot, TmpFullOrReadOnly) {
  const std::string script =
      "cat /etc/macsim/host.conf > /tmp/f && echo written; mkdir -p /tmp/d/e && echo made; "
      "ls /tmp | grep -c .";
  SimulatedMac full("tmp = full\n");
  const std::string f = onMac(full, script);
  EXPECT_NE(f.find("No space left on device"), std::string::npos) << f;
  EXPECT_EQ(f.find("written"), std::string::npos) << f;
  SimulatedMac ro("tmp = read-only\n");
  const std::string r = onMac(ro, script);
  EXPECT_NE(r.find("Read-only file system"), std::string::npos) << r;
  EXPECT_EQ(r.find("written"), std::string::npos) << r;
  SimulatedMac normal("tmp = normal\n");
  EXPECT_EQ(onMac(normal, script), "written\nmade\n2\n");
}

TEST(PrivateRoot, RootAndWheelAsOnAMac) {
  SimulatedMac mac("product-version = 14.5\narchitecture = apple-silicon\n");
  EXPECT_EQ(onMac(mac,
                  "umask 022; mkdir -p /Library/Displays/Contents && "
                  "cp -R /System/Library/CoreServices /Library/Displays/Contents/ && "
                  "chown -R root:wheel /Library/Displays && chmod 755 /Library/Displays && "
                  "stat -c '%U:%G %a' /Library/Displays "
                  "/Library/Displays/Contents/CoreServices/SystemVersion.plist; "
                  "grep ^wheel: /etc/group | cut -d: -f1,3; grep ^root: /etc/passwd | cut -d: -f6"),
            "root:wheel 755\nroot:wheel 644\nwheel:0\n/var/root\n");
}

TEST(PrivateRoot, AdministratorIsRootAndTheProgramAnOrdinaryUser) {
  if (::getuid() != 0) GTEST_SKIP() << "another user in the private root needs a root launcher";
  SimulatedMac mac("program-user = standard\nauthorization = allow\n");
  EXPECT_EQ(onMac(mac,
                  "id -un; echo $HOME; sudo id -un; sudo sh -c 'echo root > /tmp/r'; "
                  "echo me >> /tmp/r || echo refused; "
                  "osascript -e 'do shell script \"touch /tmp/o; id -un\" with administrator "
                  "privileges'; stat -c %U:%G /tmp/o; rm /tmp/o 2>/dev/null || echo kept; "
                  "touch /tmp/mine; sudo rm /tmp/mine && echo removed-by-root"),
            "macsim\n/Users/macsim\nroot\n/bin/sh: 2: cannot create /tmp/r: Permission denied\n"
            "refused\nroot\nroot:wheel\nkept\nremoved-by-root\n");
  // By default the program is the launcher's user, and so is sudo's command.
  SimulatedMac same("authorization = allow\n");
  EXPECT_EQ(onMac(same, "id -un; sudo id -un"), "root\nroot\n");
}

}  // namespace
}  // namespace crispen::testkit
