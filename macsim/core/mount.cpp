#include "mount.h"

#include <filesystem>

namespace macsim {

ToolRun runMount(const std::vector<std::string>& args, const Host& host,
                 const std::string& systemRoot) {
  const char* usage =
      "usage: mount [-dfrkuvw] [-o options] [-t external_type] special mount_point\n"
      "       mount [-adfrkuvw] [-t external_type]\n"
      "       mount [-dfrkuvw] special | mount_point\n";
  if (args.empty()) {
    const bool ro = host.systemStartsReadOnly() || host.systemSealed();
    return {0,
            std::string("/dev/disk1s1") + (host.systemSealed() ? "s1" : "") + " on / (apfs, " +
                (host.systemSealed() ? "sealed, " : "") + "local, " + (ro ? "read-only, " : "") +
                "journaled)\n/dev/disk1s2 on /System/Volumes/Data (apfs, local, journaled, "
                "nobrowse)\n",
            ""};
  }
  bool update = false, write = false;
  std::vector<std::string> operands;
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') {
      for (std::size_t k = 1; k < a.size(); ++k) {
        if (a[k] == 'u')
          update = true;
        else if (a[k] == 'w')
          write = true;
        else
          return {64, "", usage};
      }
    } else {
      operands.push_back(a);
    }
  }
  if (!(update && write) || operands.size() != 1 || operands[0] != "/") return {64, "", usage};
  if (host.systemSealed()) {
    // The signed system volume cannot be mounted writable, SIP or not.
    return {66, "",
            "mount_apfs: volume could not be mounted: Permission denied\n"
            "mount: / failed with 66\n"};
  }
  if (host.sip == Sip::enabled) {
    // SIP keeps the system volume read-only whatever root asks for.
    return {1, "", "mount_apfs: volume could not be mounted: Operation not permitted\n"};
  }
  std::error_code ec;
  namespace fs = std::filesystem;
  if (!fs::exists(systemRoot, ec)) return {0, "", ""};
  for (auto it = fs::recursive_directory_iterator(systemRoot, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  fs::permissions(systemRoot, fs::perms::owner_write, fs::perm_options::add, ec);
  return {0, "", ""};
}

}  // namespace macsim
