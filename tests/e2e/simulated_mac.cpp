#include "simulated_mac.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QJsonDocument>
#include <fstream>
#include <sstream>

#include "exec/shell.h"
#include "plist_walk.h"

namespace crispen::testkit {

std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

namespace {

void clearWork(const fs::path& dir) {
  std::error_code ec;
  // The simulated system volume may have been left read-only.
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir, ec);
}

}  // namespace

fs::path freshWorkDir() {
  const fs::path dir = fs::path(E2E_WORK_DIR) / currentTestName();
  clearWork(dir);
  fs::create_directories(dir);
  return dir;
}

SimulatedMac::SimulatedMac(const fs::path& hostFile, bool)
    : work_(freshWorkDir()), hostFile_(hostFile) {}

SimulatedMac::SimulatedMac(const std::string& hostText) : SimulatedMac(fs::path(), false) {
  hostFile_ = work_ / "test.host";
  // Relative EDID paths refer to the fixtures.
  std::istringstream in(hostText);
  std::string line, out;
  while (std::getline(in, line)) {
    const auto at = line.find("display = ");
    const auto edid = line.find(" edid=");
    if (at == 0 && line.rfind("display = apple-silicon", 0) == 0) {
      if (edid != std::string::npos && line.compare(edid + 6, 1, "/") != 0) {
        line.insert(edid + 6, std::string(CRISPEN_FIXTURES) + "/edid/");
      }
    } else if (at == 0 && line.size() > 10 && line[10] != '/') {
      line = "display = " + std::string(CRISPEN_FIXTURES) + "/edid/" + line.substr(10);
    }
    out += line + "\n";
  }
  std::ofstream(hostFile_, std::ios::trunc) << out;
}

SimulatedMac SimulatedMac::shipped(const std::string& name) {
  return SimulatedMac(fs::path(MACSIM_HOSTS) / (name + ".host"), true);
}

fs::path SimulatedMac::onDisk(const std::string& macPath) const {
  return state() / fs::path(macPath).relative_path();
}

ShellResult SimulatedMac::launch(const std::vector<std::string>& launcherArgs,
                                 const std::vector<std::string>& command) const {
  // Tests are headless whatever the developer's session: with a display the
  // launcher would pass its socket in (a mount point in the simulated /tmp)
  // and an `ask` prompt would wait for a click.
  std::vector<std::string> args{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", MACSIM_LAUNCHER};
  std::string program = "/usr/bin/env";
  if (!runAs.empty()) {
    program = "/usr/sbin/runuser";
    args.insert(args.begin(), {"-u", runAs, "--", "/usr/bin/env"});
  }
  args.insert(args.end(), {"--host", hostFile_.string(), "--state", state().string()});
  args.insert(args.end(), launcherArgs.begin(), launcherArgs.end());
  args.push_back("--");
  args.insert(args.end(), command.begin(), command.end());
  PosixShell shell;
  return shell.syncShell(program, args);
}

void SimulatedMac::prepare() const {
  std::vector<std::string> args{"--host", hostFile_.string(), "--state", state().string(),
                                "--prepare"};
  PosixShell shell;
  const ShellResult r = shell.syncShell(MACSIM_LAUNCHER, args);
  ASSERT_EQ(r.status, 0);
}

DriveResult SimulatedMac::drive(const std::vector<std::string>& steps,
                                const std::vector<std::string>& launcherArgs) const {
  std::vector<std::string> command{"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", CRISPEN_DRIVER,
                                   "--json"};
  command.insert(command.end(), steps.begin(), steps.end());
  const ShellResult r = launch(launcherArgs, command);
  DriveResult d;
  d.status = static_cast<int>(r.status);
  d.stdoutText = r.output;
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    // The driver's reports are JSON objects with an "event"; the program's
    // own diagnostics never start with a brace.
    const QJsonObject o = line.rfind("{\"", 0) == 0
                              ? QJsonDocument::fromJson(QByteArray::fromStdString(line)).object()
                              : QJsonObject();
    if (!o.contains("event")) {
      d.diagnostics.push_back(line);
      continue;
    }
    const QString event = o.value("event").toString();
    if (event == "alert") {
      d.alerts.push_back({o.value("text").toString().toStdString(),
                          o.value("messageText").toString().toStdString(),
                          o.value("btnText").toString().toStdString()});
    } else if (event == "state") {
      d.states.push_back(o);
    } else if (event == "read") {
      d.reads.push_back({o.value("name").toString().toStdString(),
                         o.value("text").toString().toStdString(), o.value("visible").toBool()});
    }
  }
  return d;
}

QJsonObject manifestEntry(const std::string& file) {
  static const QJsonArray manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(fixture("edid/manifest.json"))).array();
  for (const auto& v : manifest) {
    if (v.toObject().value("file").toString().toStdString() == file) return v.toObject();
  }
  ADD_FAILURE() << "no manifest entry for " << file;
  return {};
}

std::string expectedOverride(const QJsonObject& e, const std::vector<std::string>& records) {
  return expectedOverride(std::to_string(e.value("productId").toInt()),
                          std::to_string(e.value("vendorId").toInt()),
                          e.value("base64").toString().toStdString() + "\n", records);
}

namespace {

plist_t loadPlist(const fs::path& file) {
  const std::string bytes = readFile(file);
  plist_t root = nullptr;
  if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  return root;
}

}  // namespace

std::optional<bool> plistBool(const fs::path& file, const std::string& key) {
  plist_t root = loadPlist(file);
  if (!root) return std::nullopt;
  std::optional<bool> out;
  plist_t v = plist_dict_get_item(root, key.c_str());
  if (v && plist_get_node_type(v) == PLIST_BOOLEAN) {
    uint8_t b = 0;
    plist_get_bool_val(v, &b);
    out = b != 0;
  }
  plist_free(root);
  return out;
}

std::vector<std::string> plistKeys(const fs::path& file) {
  plist_t root = loadPlist(file);
  std::vector<std::string> keys = macsim::dictKeys(root);
  if (root) plist_free(root);
  return keys;
}

}  // namespace crispen::testkit
