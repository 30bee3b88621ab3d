#include "state.h"

#include <fstream>
#include <sstream>

#include "admin_broker.h"
#include "authorization.h"
#include "sandbox.h"
#include "window_server.h"

namespace macsim {

namespace fs = std::filesystem;

namespace {

bool writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

void makeWritable(const fs::path& root) {
  std::error_code ec;
  // Folders need the search right to be emptied; files only read and write,
  // so that a kept disk's files do not turn executable (0444 -> 0644).
  const auto open = [&](const fs::path& p) {
    const fs::file_status st = fs::symlink_status(p, ec);
    if (fs::is_symlink(st)) return;
    fs::permissions(p,
                    fs::is_directory(st) ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, ec);
  };
  if (!fs::exists(fs::symlink_status(root, ec))) return;
  open(root);
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    open(it->path());
  }
}

namespace {

void makeReadOnly(const fs::path& root) {
  std::error_code ec;
  const auto strip = [&](const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  };
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec)) strip(it->path());
  }
  strip(root);
}

// Makes the overrides folder `macPath` of the simulated disk as `shape`
// says. `chain`: missing drops the whole chain from the top folder the
// system does not ship (/Library/Displays); else only the folder itself.
std::optional<std::string> shapeFolder(const fs::path& state, const std::string& macPath,
                                       FolderState shape, bool chain) {
  std::error_code ec;
  const fs::path folder = state / fs::path(macPath).relative_path();
  if (shape == FolderState::missing) {
    const fs::path top = chain ? state / "Library/Displays" : folder;
    makeWritable(top);
    fs::remove_all(top, ec);
    return std::nullopt;
  }
  fs::create_directories(folder.parent_path(), ec);
  if (ec) return "cannot create " + folder.parent_path().string() + ": " + ec.message();
  if (shape == FolderState::folder) {
    fs::create_directories(folder, ec);
  } else if (shape == FolderState::file) {
    if (!writeText(folder, "")) return "cannot write " + folder.string();
  } else {
    fs::create_directories(folder.parent_path() / "Overrides.real", ec);
    if (!ec) fs::create_directory_symlink("Overrides.real", folder, ec);
  }
  if (ec) return "cannot make " + folder.string() + ": " + ec.message();
  return std::nullopt;
}

std::optional<std::string> placeFile(const fs::path& state, const StartFile& f) {
  std::error_code ec;
  const fs::path at = state / fs::path(f.path).relative_path();
  fs::create_directories(at.parent_path(), ec);
  if (ec) return "cannot create " + at.parent_path().string() + ": " + ec.message();
  std::string content = f.text;
  if (!f.contentPath.empty()) {
    const auto bytes = readFile(f.contentPath);
    if (!bytes) return "cannot read " + f.contentPath;
    content = *bytes;
  }
  if (!writeText(at, content)) return "cannot write " + at.string();
  fs::permissions(at, static_cast<fs::perms>(f.mode), ec);
  return std::nullopt;
}

// The machine's users as a Mac knows root: home /var/root.
std::string macPasswd(const std::string& machine) {
  std::string out = "root:*:0:0:System Administrator:/var/root:/bin/sh\n";
  out += std::string(kProgramUser) + ":*:" + std::to_string(kProgramUid) + ":" +
         std::to_string(kProgramGid) + ":Macsim User:" + kProgramHome + ":/bin/bash\n";
  std::istringstream in(machine);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("root:", 0) != 0 && line.rfind(std::string(kProgramUser) + ":", 0) != 0 &&
        !line.empty()) {
      out += line + "\n";
    }
  }
  return out;
}

// The machine's groups with wheel as the name of group 0 (the first line
// names it), so that `chown root:wheel` works as on a Mac.
std::string macGroup(const std::string& machine) {
  std::string out =
      "wheel:*:0:root\nstaff:*:" + std::to_string(kProgramGid) + ":" + kProgramUser + "\n";
  std::istringstream in(machine);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("wheel:", 0) != 0 && !line.empty()) out += line + "\n";
  }
  return out;
}

}  // namespace

// The real file's layout (as written by the system's installer).
std::string systemVersionPlist(const Host& h) {
  const bool big = h.productVersion.rfind("10.", 0) != 0;
  std::string year = "2019";
  if (h.productVersion.rfind("10.13", 0) == 0) year = "2018";
  if (h.productVersion.rfind("10.15", 0) == 0) year = "2020";
  if (big) year = "2021";
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "\t<key>ProductBuildVersion</key>\n"
      "\t<string>" +
      h.productBuildVersion +
      "</string>\n"
      "\t<key>ProductCopyright</key>\n"
      "\t<string>1983-" +
      year +
      " Apple Inc.</string>\n"
      "\t<key>ProductName</key>\n"
      "\t<string>" +
      std::string(big ? "macOS" : "Mac OS X") +
      "</string>\n"
      "\t<key>ProductUserVisibleVersion</key>\n"
      "\t<string>" +
      h.productVersion +
      "</string>\n"
      "\t<key>ProductVersion</key>\n"
      "\t<string>" +
      h.productVersion + "</string>\n";
  if (h.productVersion.rfind("10.15", 0) == 0 || big) {
    text += "\t<key>iOSSupportVersion</key>\n\t<string>13.6</string>\n";
  }
  return text + "</dict>\n</plist>\n";
}

// The window server's preferences as the system leaves them: the display
// sets and, once someone switched it, DisplayResolutionEnabled.
std::string windowServerPlist(Preference p) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n";
  if (p != Preference::absent) {
    text += "\t<key>DisplayResolutionEnabled</key>\n\t<";
    text += p == Preference::on ? "true/>\n" : "false/>\n";
  }
  text += "\t<key>DisplaySets</key>\n\t<array/>\n</dict>\n</plist>\n";
  return text;
}

std::optional<std::string> prepareState(const fs::path& state, Host host, bool keep) {
  std::error_code ec;
  const bool exists = fs::exists(state, ec);
  if (exists && !fs::is_directory(state, ec))
    return std::string(state.string() + " is not a directory");
  if (exists && !keep) {
    // Only ever wipe a directory this launcher made.
    const bool empty = fs::is_empty(state, ec);
    if (!empty && !fs::exists(state / kStateMarker, ec)) {
      return std::string(state.string() + " is not a macsim state directory; refusing to clear it");
    }
    makeWritable(state);
    fs::remove_all(state, ec);
    if (ec) return std::string("cannot clear " + state.string() + ": " + ec.message());
  }
  const bool fresh = !exists || !keep;
  for (const char* d : {"System/Library/CoreServices", "System/Library/Displays/Contents/Resources",
                        "Library/Preferences", "tmp", "var/log", "var/db/macsim", "etc/macsim"}) {
    fs::create_directories(state / d, ec);
    if (ec) return std::string("cannot create " + (state / d).string() + ": " + ec.message());
  }
  if (!writeText(state / kStateMarker, "A simulated Mac's disk, made by macsim.\n")) {
    return std::string("cannot write into " + state.string());
  }
  fs::permissions(state / "tmp", fs::perms::all | fs::perms::sticky_bit, ec);
  // A start stops every process: no login agent is loaded yet.
  const fs::path launchd = state / fs::path(kLaunchdState).relative_path();
  fs::remove_all(launchd, ec);
  fs::create_directories(launchd, ec);
  if (ec) return std::string("cannot create " + launchd.string() + ": " + ec.message());
  fs::permissions(launchd, fs::perms::all | fs::perms::sticky_bit, ec);
  // Every program of the simulated Mac switches modes through the window
  // server's files; a start ends every trial and every watch.
  fs::permissions(state / "var/db/macsim", fs::perms::all, ec);
  for (const auto& e : fs::directory_iterator(state / "var/db/macsim", ec)) {
    if (e.path().filename().string().rfind("trial-", 0) == 0) fs::remove(e.path(), ec);
  }
  {
    const fs::path events = state / fs::path(kLiveEventsPath).relative_path();
    if (!writeText(events, "")) return "cannot write " + events.string();
    fs::permissions(events, static_cast<fs::perms>(0666), ec);
  }

  // Each launch boots the host: its system files and description come from
  // the host file again, its preferences and /tmp stay (with --keep).
  makeWritable(state / "System");
  if (!writeText(state / "System/Library/CoreServices/SystemVersion.plist",
                 systemVersionPlist(host))) {
    return std::string("cannot write the system version file");
  }
  fs::permissions(state / "System/Library/CoreServices/SystemVersion.plist",
                  static_cast<fs::perms>(0644), ec);
  if (fresh) {
    if (auto why = shapeFolder(state, kSystemOverrides, host.systemOverrides, false)) return why;
    if (auto why = shapeFolder(state, kLibraryOverrides, host.libraryOverrides, true)) return why;
    for (const StartFile& f : host.files) {
      if (auto why = placeFile(state, f)) return why;
    }
  }
  // The program's user logs and counts prompts too.
  fs::remove(state / fs::path(kPromptCounterPath).relative_path(), ec);
  for (const char* shared : {kPromptCounterPath, kAdminLogPath}) {
    const fs::path file = state / fs::path(shared).relative_path();
    if (!fs::exists(file, ec) && !writeText(file, "")) return "cannot write " + file.string();
    fs::permissions(file, static_cast<fs::perms>(0666), ec);
  }
  const fs::path prefs = state / "Library/Preferences/com.apple.windowserver.plist";
  if (!fs::exists(prefs, ec) && !writeText(prefs, windowServerPlist(host.displayResolution))) {
    return std::string("cannot write the window server preferences");
  }
  // The window server boots from the disk as it is now: the overrides a
  // kept disk holds take effect at this start, as after a restart.
  const std::string modes = formatModes(host, bootWindowServer(host, diskReader(state.string())));
  for (const auto& e : fs::directory_iterator(state / "etc/macsim", ec)) fs::remove(e.path(), ec);
  if (!writeText(state / fs::path(kModesPath).relative_path(), modes)) {
    return "cannot write " + (state / fs::path(kModesPath).relative_path()).string();
  }
  for (std::size_t i = 0; i < host.displays.size(); ++i) {
    if (host.displays[i].edidPath.empty()) continue;  // known by its attributes
    const std::string name = "display-" + std::to_string(i + 1) + ".edid";
    fs::copy_file(host.displays[i].edidPath, state / "etc/macsim" / name,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      return std::string("cannot copy the EDID " + host.displays[i].edidPath + ": " + ec.message());
    }
    host.displays[i].edidPath = "/etc/macsim/" + name;
  }
  // The files present at start are placed; the tools need only the rest.
  host.files.clear();
  if (!writeText(state / "etc/macsim/host.conf", formatHost(host))) {
    return std::string("cannot write the host description");
  }
  if (!writeText(state / "etc/macsim/passwd", macPasswd(readFile("/etc/passwd").value_or(""))) ||
      !writeText(state / "etc/macsim/group", macGroup(readFile("/etc/group").value_or("")))) {
    return std::string("cannot write the users and groups");
  }
  // SIP keeps /System read-only for everyone; on 10.15 the whole system
  // volume starts read-only until `mount -uw /`.
  if (host.sip == Sip::enabled || host.systemStartsReadOnly()) {
    makeReadOnly(state / "System");
  }
  return std::nullopt;
}

}  // namespace macsim
