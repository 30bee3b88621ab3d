// Running things in macsim from a test: a host description, a state
// directory of the test's own, and the launcher started with them.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/doubles.h"

namespace crispen::testkit {

namespace fs = std::filesystem;

// What a "read:NAME" step reported of the control with that accessible name.
struct ReadReport {
  std::string name;
  std::string text;
  bool visible = false;
};

// What crispen_drive reported.
struct DriveResult {
  int status = 0;
  std::string stdoutText;                // everything, the program's diagnostics too
  std::vector<std::string> diagnostics;  // the lines that are not the driver's reports
  std::vector<Alert> alerts;
  std::vector<QJsonObject> states;  // every "state" report, the final one last
  std::vector<ReadReport> reads;    // every "read" report, in step order
  // The final report (empty when the driver made none).
  QJsonObject last() const { return states.empty() ? QJsonObject() : states.back(); }
};

class SimulatedMac {
 public:
  // `hostText` is a host description; relative EDID paths (an Intel
  // display's file, an Apple Silicon display's edid=) are taken from
  // tests/fixtures/edid. The work directory is fresh for each test.
  explicit SimulatedMac(const std::string& hostText);
  // A shipped host of macsim/hosts by name.
  static SimulatedMac shipped(const std::string& name);

  const fs::path& work() const { return work_; }
  fs::path state() const { return work_ / "state"; }
  // A path of the simulated Mac (such as "/System/...") in the state dir.
  fs::path onDisk(const std::string& macPath) const;

  // Runs the launcher with `launcherArgs` then `--` and `command`.
  ShellResult launch(const std::vector<std::string>& launcherArgs,
                     const std::vector<std::string>& command) const;
  // Runs crispen_drive --json with the steps (a "state" report is always
  // made at the end).
  DriveResult drive(const std::vector<std::string>& steps,
                    const std::vector<std::string>& launcherArgs = {}) const;
  // Sets up the state directory without running anything.
  void prepare() const;

  // Runs the launcher as another user (through runuser) instead.
  std::string runAs;

 private:
  SimulatedMac(const fs::path& hostFile, bool shippedHost);
  fs::path work_;
  fs::path hostFile_;
};

// The test's name, for work directories.
std::string currentTestName();
// The running test's work directory, emptied (read-only leftovers too) and
// made anew.
fs::path freshWorkDir();

// The manifest entry of an EDID file of tests/fixtures/edid.
QJsonObject manifestEntry(const std::string& file);

// The override file Crispen must install for that EDID and those
// scale-resolution middle lines (base64 of the 16-byte records).
std::string expectedOverride(const QJsonObject& entry, const std::vector<std::string>& records);

// A boolean key of a property-list file; none when the file or key is missing.
std::optional<bool> plistBool(const fs::path& file, const std::string& key);
// Keys of a property list's top-level dictionary.
std::vector<std::string> plistKeys(const fs::path& file);

}  // namespace crispen::testkit
