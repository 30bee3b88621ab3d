#include "cli/facts.h"

#include <optional>

#include "exec/text.h"
#include "override/sha256.h"
#include "status/probe.h"

namespace crispen::cli {

std::string displayResolutionCommand() {
  std::string command = exec::shellQuoted(status::kDefaultsPath);
  for (const std::string& a : status::displayResolutionArguments()) {
    command += " " + exec::shellQuoted(a);
  }
  return command + " 2>/dev/null";
}

SystemFacts readSystem(exec::Shell& shell) {
  SystemFacts f;
  f.hostName = exec::trimmed(shell.syncShell(status::kHostNameCommand).output);
  f.version = readVersion(shell);
  f.build = exec::trimmed(shell.syncShell(status::kBuildCommand).output);
  const exec::ShellResult machine = shell.syncShell(kMachineCommand);
  if (machine.status == 0) f.architecture = exec::trimmed(machine.output);
  f.appleSilicon =
      exec::trimmed(shell.syncShell(kArm64Command).output) == "1" || f.architecture == "arm64";
  f.sipDisabled = status::sipDisabled(shell.syncShell(status::kSipCommand).output);
  f.displayResolutionEnabled =
      status::displayResolutionOn(shell.syncShell(displayResolutionCommand()).output);
  return f;
}

std::string readVersion(exec::Shell& shell) {
  return exec::trimmed(shell.syncShell(status::kVersionCommand).output);
}

std::vector<displays::Display> readDisplays(exec::Shell& shell) {
  std::vector<displays::Display> found =
      displays::intelDisplays(shell.syncShell(displays::kIntelDisplaysCommand).output);
  if (found.empty()) {
    found = displays::appleSiliconDisplays(
        shell.syncShell(displays::kAppleSiliconDisplaysCommand).output);
  }
  std::vector<displays::Display> ordered;
  ordered.reserve(found.size());
  for (const std::size_t i : displays::pickerOrder(found)) ordered.push_back(found[i]);
  return ordered;
}

namespace {

bool sameHash(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

}  // namespace

InstalledOverride installedOverride(exec::Disk& disk, const std::string& path,
                                    const override::Manifest& manifest,
                                    const displays::Display& display) {
  InstalledOverride o;
  o.path = path;
  if (disk.kindOf(path) == exec::EntryKind::none) return o;
  const exec::ReadResult read = disk.readFile(path);
  if (!read.bytes) {
    o.state = OverrideState::unreadable;
    return o;
  }
  const std::optional<override::InstallRecord> last =
      override::lastFor(manifest, display.vendorId, display.productId);
  if (!last || last->installedPath != path) {
    o.state = OverrideState::notRecorded;
    return o;
  }
  o.state = sameHash(override::sha256Hex(*read.bytes), last->installedSha256)
                ? OverrideState::matches
                : OverrideState::changed;
  return o;
}

}  // namespace crispen::cli
