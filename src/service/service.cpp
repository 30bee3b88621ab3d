#include "service/service.h"

#include <functional>
#include <iterator>
#include <utility>

#include "exec/text.h"
#include "override/override_file.h"
#include "override/override_texts.h"
#include "override/privileged_sources.h"
#include "override/safety_texts.h"
#include "override/sha256.h"
#include "service/mode_switch_window.h"
#include "service/modes.h"
#include "service/service_texts.h"
#include "service/together.h"
#include "status/probe.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::service {
namespace {

namespace safety = override::safety_texts;

// Written every time: the action does not trust the last probe.
inline constexpr const char* kDisplayResolutionSource =
    "do shell script \"defaults write /Library/Preferences/com.apple.windowserver.plist "
    "DisplayResolutionEnabled -bool true\" with administrator privileges";

// Inspecting a restore logs nothing; the observer is never called.
class Silent final : public override::EngineObserver {
 public:
  void begin() override {}
  void log(const std::string&) override {}
  void diagnose(const std::string&) override {}
};

bool isAppleSilicon(const displays::Display& d) {
  return d.kind == displays::MacKind::appleSilicon;
}

// The registry's displays in registry order, read once: an Intel Mac names
// them in IODisplay objects, an Apple Silicon Mac has none of those and
// names them on its framebuffers instead. The kind of processor says which
// to read; only when that read names no display is the other one asked.
std::vector<displays::Display> registryDisplays(exec::Shell& shell, bool appleSilicon) {
  const auto intel = [&shell] {
    return displays::intelDisplays(shell.syncShell(displays::kIntelDisplaysCommand).output);
  };
  const auto silicon = [&shell] {
    return displays::appleSiliconDisplays(
        shell.syncShell(displays::kAppleSiliconDisplaysCommand).output);
  };
  std::vector<displays::Display> found = appleSilicon ? silicon() : intel();
  if (found.empty()) found = appleSilicon ? intel() : silicon();
  return found;
}

}  // namespace

override::FileState overrideStateAt(exec::Disk& disk, const std::string& path,
                                    const override::Manifest& manifest,
                                    const displays::Display& display) {
  using override::FileState;
  if (disk.kindOf(path) == exec::EntryKind::none) return FileState::none;
  const exec::ReadResult read = disk.readFile(path);
  if (!read.bytes) return FileState::unreadable;
  const std::optional<override::InstallRecord> last =
      override::lastFor(manifest, display.vendorId, display.productId);
  if (!last || last->installedPath != path) return FileState::notRecorded;
  return override::sameSha256(override::sha256Hex(*read.bytes), last->installedSha256)
             ? FileState::matches
             : FileState::changed;
}

std::string displayResolutionCommand() {
  std::string command = exec::shellQuoted(status::kDefaultsPath);
  for (const std::string& a : status::displayResolutionArguments()) {
    command += " " + exec::shellQuoted(a);
  }
  return command + " 2>/dev/null";
}

RegistryFields registryFields(const std::vector<displays::Display>& registryOrder) {
  RegistryFields f;
  for (const displays::Display& d : registryOrder) {
    if (d.kind != displays::MacKind::intel) continue;
    if (!f.vendorIds.empty()) {
      f.vendorIds += '\n';
      f.productIds += '\n';
    }
    f.vendorIds += std::to_string(d.vendorId);
    f.productIds += std::to_string(d.productId);
    if (!d.edid.empty()) f.edidHex = displays::bytesToHex(d.edid);
  }
  return f;
}

Service::Service(Seams seams)
    : seams_(std::move(seams)),
      disk_(&seams_.disk),
      backups_(*disk_, seams_.backupsRoot),
      seen_(std::make_unique<ReadOnceDisk>(*disk_)) {}

void Service::setBackupsRoot(const std::string& root) {
  seams_.backupsRoot = root;
  backups_ = override::BackupStore(*disk_, root);
  forgetSeen();
}

void Service::setDisk(exec::Disk& disk) {
  disk_ = &disk;
  backups_ = override::BackupStore(disk, seams_.backupsRoot);
  forgetSeen();
}

exec::Disk& Service::seen() { return *seen_; }

void Service::forgetSeen() { seen_ = std::make_unique<ReadOnceDisk>(*disk_); }

std::optional<std::size_t> Service::settle() {
  forgetSeen();
  return backups_.settle();
}

HostRead readHost(exec::Shell& shell, Reading reading, displays::WindowServer* windowServer) {
  HostRead r;
  r.reading = reading;
  Snapshot& s = r.snapshot;
  // hw.optional.arm64 is 1 on Apple Silicon only (also for a translated
  // process), and asking it costs far less than a registry read.
  std::string arm64;
  std::vector<displays::Display> found;
  // Only from 10.15 does system_profiler answer in JSON: the version comes
  // first on its thread, everything else runs beside it.
  std::string version;
  std::vector<std::function<void()>> tasks{[&] {
    arm64 = exec::trimmed(
        shell
            .syncShell(kSysctlPath, std::vector<std::string>(std::begin(kArm64Arguments),
                                                             std::end(kArm64Arguments)))
            .output);
    found = registryDisplays(shell, arm64 == "1");
  }};
  if (reading != Reading::modeSwitch) {
    tasks.push_back([&] {
      version = exec::trimmed(shell.syncShell(status::kVersionCommand).output);
      if (reading != Reading::action && windowServer == nullptr &&
          override::currentModesReadable(version)) {
        s.modes = displays::readCurrentModes(shell);
      }
    });
  }
  // The window server's listing takes system_profiler's place.
  if (windowServer != nullptr && reading != Reading::action) {
    tasks.push_back([&] { s.windowServer = windowServer->list(); });
  }
  SystemFacts& f = s.facts;
  exec::ShellResult host, build, sip, dr, machine;
  const bool facts = reading == Reading::everything || reading == Reading::action;
  if (facts) {
    const auto output = [&shell](exec::ShellResult* into, std::string command) {
      return [&shell, into, command] { *into = shell.syncShell(command); };
    };
    tasks.push_back(output(&host, status::kHostNameCommand));
    tasks.push_back(output(&build, status::kBuildCommand));
    tasks.push_back(output(&sip, status::kSipCommand));
    tasks.push_back(output(&dr, displayResolutionCommand()));
    tasks.push_back(output(&machine, kMachineCommand));
  }
  runTogether(tasks);
  if (s.windowServer) {
    if (std::optional<displays::ModeReading> m = modeReadingOn(version, *s.windowServer)) {
      s.modes = std::move(*m);
    }
  }
  if (facts) {
    f.hostNameOutput = host.output;
    f.hostName = exec::trimmed(f.hostNameOutput);
    f.build = exec::trimmed(build.output);
    if (machine.status == 0) f.architecture = exec::trimmed(machine.output);
    f.sipDisabled = status::sipDisabled(sip.output);
    f.displayResolutionEnabled = status::displayResolutionOn(dr.output);
  }
  f.appleSilicon = arm64 == "1" || f.architecture == "arm64";
  f.version = version;
  s.registry = registryFields(found);
  s.displays.reserve(found.size());
  for (std::size_t i : displays::pickerOrder(found)) s.displays.push_back(found[i]);
  return r;
}

namespace {

void* readInBackground(void* pending) {
  static_cast<EarlyRead*>(pending)->run();
  return nullptr;
}

}  // namespace

EarlyRead::EarlyRead(exec::Shell& shell, Reading reading, displays::WindowServer* windowServer)
    : shell_(shell), reading_(reading), windowServer_(windowServer) {
  started_ = pthread_create(&thread_, nullptr, readInBackground, this) == 0;
}

EarlyRead::~EarlyRead() {
  if (started_) pthread_join(thread_, nullptr);
}

void EarlyRead::run() { read_ = readHost(shell_, reading_, windowServer_); }

HostRead EarlyRead::take() {
  if (started_) {
    pthread_join(thread_, nullptr);
    started_ = false;
  } else if (!taken_) {
    // No thread could be made: read now.
    run();
  }
  taken_ = true;
  return std::move(read_);
}

Snapshot Service::refresh(Reading reading) {
  return complete(readHost(seams_.shell, reading, windowServer_));
}

Snapshot Service::complete(HostRead read) {
  forgetSeen();
  Snapshot s = std::move(read.snapshot);
  if (read.reading == Reading::action || read.reading == Reading::modeSwitch) return s;
  const override::BackupStore store(seen(), seams_.backupsRoot);
  s.manifest = store.load();
  s.manifestPath = store.manifestPath();
  s.views.reserve(s.displays.size());
  for (std::size_t i = 0; i < s.displays.size(); ++i) {
    s.views.push_back(view(s.facts.version, s.displays, i, s.modes, seams_.overridesFolder));
  }
  return s;
}

override::InstallPlan Service::planFor(const std::string& version, const displays::Display* display,
                                       bool appleSiliconProcessor) const {
  override::InstallPlan plan = override::planFor(
      version, display != nullptr ? isAppleSilicon(*display) : appleSiliconProcessor);
  if (!seams_.overridesFolder.empty()) plan.overridesFolder = seams_.overridesFolder;
  return plan;
}

DisplayView Service::view(const std::string& version, const std::vector<displays::Display>& list,
                          std::size_t index, const displays::ModeReading& modes,
                          const std::string& folder) {
  DisplayView v;
  v.display = list[index];
  const displays::Display& d = v.display;
  v.plan = planFor(version, &d, false);
  if (!folder.empty()) v.plan.overridesFolder = folder;
  exec::Disk& disk = seen();
  const override::BackupStore store(disk, seams_.backupsRoot);
  v.overridePath = override::installedFilePath(v.plan.overridesFolder, d.vendorId, d.productId);
  v.overrideState = overrideStateAt(disk, v.overridePath, store.load(), d);
  v.status = override::installStatus(v.plan, store, d.vendorId, d.productId, modes.result,
                                     displays::currentModeOf(modes.modes, list, index));
  Silent silent;
  v.restore =
      override::Restorer(seams_.scripts, store, silent).inspect(d.vendorId, d.productId, v.plan);
  return v;
}

override::RestoreView Service::restoreView(std::uint32_t vendorId, std::uint32_t productId,
                                           const override::InstallPlan& plan) {
  // Right before it is acted on: the disk as it is now.
  Silent silent;
  return override::Restorer(seams_.scripts, backups_, silent).inspect(vendorId, productId, plan);
}

std::optional<override::DisplayIds> displayIdsOf(const displays::Display* chosen,
                                                 std::string_view vendorIds,
                                                 std::string_view productIds) {
  if (chosen) {
    return override::DisplayIds{std::to_string(chosen->vendorId), std::to_string(chosen->productId),
                                chosen->vendorId, chosen->productId};
  }
  return override::displayIds(vendorIds, productIds);
}

std::string Service::recoveryHelp(const displays::Display* chosen,
                                  const std::optional<override::DisplayIds>& ids,
                                  const override::InstallPlan& plan, const std::string& folder) {
  const bool appleSilicon = chosen != nullptr && isAppleSilicon(*chosen);
  // The file of the last install when there is one, else where this
  // display's file would go.
  std::string installed = folder + say(safety::kRecoveryUnknownFile);
  std::optional<std::string> backup;
  if (ids) {
    override::InstallPlan inFolder = plan;
    inFolder.overridesFolder = folder;
    const override::RestoreView v = restoreView(ids->vendor, ids->product, inFolder);
    installed = v.installedPath;
    // A record that is not ours names no command to run.
    if (v.last && v.plan.action != override::RestoreAction::recordRejected) {
      backup = v.last->backupPath;
    }
  }
  return override::recoveryHelpText(plan, installed, backup, appleSilicon);
}

std::string noDisplayBody(std::string_view vendorIds, std::string_view productIds) {
  return override::displayIdProblem(vendorIds, productIds)
      .value_or(say(safety::kDisplayListUnreadableBody));
}

override::InstallRequest Service::installRequest(const InstallChoice& choice) const {
  override::InstallRequest r;
  r.display = choice.display;
  r.noDisplayBody = choice.noDisplayBody.empty()
                        ? std::string(say(safety::kDisplayListUnreadableBody))
                        : choice.noDisplayBody;
  r.modes = choice.modes;
  r.plan = planFor(choice.version, choice.display ? &*choice.display : nullptr,
                   choice.appleSiliconProcessor);
  if (!choice.folder.empty()) r.plan.overridesFolder = choice.folder;
  r.sipDisabled = choice.sipDisabled;
  r.displayResolutionEnabled = choice.displayResolutionEnabled;
  return r;
}

std::optional<Outcome> Service::refusal(const override::InstallRequest& request) const {
  Silent silent;
  const override::Installer installer(seams_.scripts, seams_.clock, backups_, silent);
  if (const std::optional<override::Outcome> no = installer.refusal(request)) {
    return installOutcome(*no);
  }
  return std::nullopt;
}

Outcome Service::install(const override::InstallRequest& request,
                         override::EngineObserver& observer) {
  override::Installer installer(seams_.scripts, seams_.clock, backups_, observer);
  const Outcome o = installOutcome(installer.install(request));
  forgetSeen();
  return o;
}

std::optional<Outcome> Service::modeRefusal(const override::InstallRequest& request) const {
  if (!request.display) return std::nullopt;
  std::optional<std::string> no =
      pastLimitRefusal(request.modes, *request.display, request.plan.version);
  if (!no) return std::nullopt;
  Outcome o;
  o.ending = Ending::refused;
  o.step = override::Step::preconditions;
  o.headline = say(texts::kErrorTitle);
  o.body = std::move(*no);
  o.exitStatus = kExitRefused;
  return o;
}

Service::DryRun Service::dryRun(const override::InstallRequest& request,
                                const std::string& placeholder) {
  DryRun r;
  const displays::Display& d = *request.display;
  const std::string& folder = request.plan.overridesFolder;
  r.installedPath = override::installedFilePath(folder, d.vendorId, d.productId);
  const std::optional<std::string> file = override::Installer::fileFor(request);
  if (!file) {
    // The engine's display step, which a dry run does not reach.
    Outcome o;
    o.ending = Ending::refused;
    o.step = override::Step::display;
    o.headline = say(texts::kErrorTitle);
    o.body = request.plan.fileVariant == override::FileVariant::appleSilicon
                 ? say(override::kNoNativeSizeBody)
             : d.edid.empty() ? say(override::kNoEdidBody)
                              : say(safety::kDamagedEdidBody);
    o.exitStatus = kExitRefused;
    r.refused = o;
    return r;
  }
  r.fileText = *file;
  r.source =
      override::installScript(request.plan, override::vendorFolderPath(placeholder, d.vendorId),
                              folder, d.productId, disk_->kindOf(folder) == exec::EntryKind::folder,
                              override::sha256Hex(*file))
          .source;
  return r;
}

Service::RestoreStart Service::restoreStart(
    std::optional<std::pair<std::uint32_t, std::uint32_t>> ids, const override::InstallPlan& plan) {
  RestoreStart r;
  r.plan = plan;
  if (!ids) {
    Outcome o;
    o.ending = Ending::refused;
    o.step = override::Step::preconditions;
    o.headline = say(safety::kRestoreTitle);
    o.body = say(safety::kDisplayListUnreadableBody);
    o.exitStatus = kExitRefused;
    r.refused = o;
    return r;
  }
  r.view = restoreView(ids->first, ids->second, plan);
  r.refused = restoreReport(r.view);
  const Question q = restoreQuestion(r.view);
  r.questionHeadline = q.headline;
  r.question = q.body;
  return r;
}

Service::Reinstall Service::reinstallRequest(const InstallChoice& choice) {
  Reinstall r;
  if (!choice.display) {
    Outcome no;
    no.ending = Ending::refused;
    no.step = override::Step::preconditions;
    no.headline = say(kReinstallTitle);
    no.body = choice.noDisplayBody.empty() ? std::string(say(safety::kDisplayListUnreadableBody))
                                           : choice.noDisplayBody;
    no.exitStatus = kExitRefused;
    r.refused = no;
    r.nothingToPutBack = true;
    return r;
  }
  override::InstallRequest request = installRequest(choice);
  request.modes.clear();
  const displays::Display& d = *choice.display;
  // The facts of this moment: the copy is read and checked against its
  // record right before it is used. The mode in use decides nothing here.
  const override::InstallStatus status =
      override::installStatus(request.plan, backups_, d.vendorId, d.productId,
                              displays::ModesResult::notAsked, std::nullopt);
  if (!status.recordedFile) {
    Outcome no;
    no.ending = Ending::refused;
    no.step = override::Step::preconditions;
    no.headline = say(kReinstallTitle);
    no.body = say(kNothingToReinstall);
    if (!status.line.empty()) no.body += "\n" + status.line;
    no.exitStatus = kExitRefused;
    r.refused = no;
    r.nothingToPutBack = true;
    return r;
  }
  request.exactFile = status.recordedFile;
  if (std::optional<Outcome> no = refusal(request)) {
    r.refused = std::move(no);
    return r;
  }
  r.request = std::move(request);
  return r;
}

Service::Question Service::restoreQuestion(const override::RestoreView& view) {
  return {say(safety::kRestoreTitle), override::Restorer::confirmationBody(view)};
}

override::InstallStatus Service::installStatus(
    const override::InstallPlan& plan, std::uint32_t vendorId, std::uint32_t productId,
    displays::ModesResult modes, const std::optional<displays::CurrentMode>& current) {
  return override::installStatus(plan, backups_, vendorId, productId, modes, current);
}

displays::ModeReading Service::readModes(const std::string& version) {
  if (!override::currentModesReadable(version)) return {};
  if (windowServer_ != nullptr) return modeReadingOf(windowServer_->list());
  return displays::readCurrentModes(seams_.shell);
}

std::optional<Outcome> Service::restoreReport(const override::RestoreView& view) {
  if (view.plan.change) return std::nullopt;
  Silent silent;
  Outcome o;
  o.ending = Ending::refused;
  o.step = override::Step::preconditions;
  o.headline = say(safety::kRestoreTitle);
  o.body = override::Restorer(seams_.scripts, backups_, silent).reportBody(view);
  o.exitStatus = kExitRefused;
  return o;
}

Outcome Service::restore(const override::RestoreView& view, const override::InstallPlan& plan,
                         override::EngineObserver& observer) {
  override::Restorer restorer(seams_.scripts, backups_, observer);
  const Outcome o = restoreOutcome(restorer.restore(view, plan));
  forgetSeen();
  return o;
}

Outcome Service::enableDisplayResolution() {
  const exec::ScriptResult ran = seams_.scripts.runAppleScript(kDisplayResolutionSource);
  Outcome o;
  if (ran.ran()) return o;
  o.ending = ran.cancelled() ? Ending::cancelled : Ending::failed;
  o.step = override::Step::copy;
  o.headline = say(texts::kErrorTitle);
  o.body = say(kDrFailedBody);
  o.exitStatus = ran.cancelled() ? kExitCancelled : kExitFailed;
  o.engine.status = ran.status;
  o.engine.errors = ran.errors;
  return o;
}

}  // namespace crispen::service
