#include "cli/commands.h"

#include <optional>

#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/facts.h"
#include "cli/mode_list.h"
#include "cli/output.h"
#include "cli/selection.h"
#include "displays/mode_reading.h"
#include "displays/picker.h"
#include "exec/text.h"
#include "override/backup_store.h"
#include "override/engine.h"
#include "override/install_status.h"
#include "override/override_file.h"
#include "override/override_texts.h"
#include "override/privileged_sources.h"
#include "override/safety_texts.h"
#include "resolutions/mode_checks.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::cli {
namespace {

namespace safety = override::safety_texts;

// The engine's log on the output stream as it comes; its diagnostics on
// the error stream when asked for.
class StreamObserver final : public override::EngineObserver {
 public:
  StreamObserver(std::ostream& out, std::ostream& err, bool verbose)
      : out_(out), err_(err), verbose_(verbose) {}
  void begin() override {}
  void log(const std::string& text) override {
    if (text.empty()) return;
    out_ << text << std::flush;
    endsInLineFeed_ = text.back() == '\n';
  }
  void diagnose(const std::string& line) override {
    if (verbose_) err_ << line << "\n";
  }
  // The log's texts leave the last line open, as the window's field shows
  // them; a terminal's next prompt must not follow on it.
  void finish() {
    if (!endsInLineFeed_) out_ << kLogLineEnd;
    endsInLineFeed_ = true;
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
  bool verbose_;
  bool endsInLineFeed_ = true;
};

bool isAppleSilicon(const displays::Display& d) {
  return d.kind == displays::MacKind::appleSilicon;
}

// An alert of the window as one line: its headline, then its body.
int report(std::ostream& err, const char* title, const std::string& body, int status) {
  err << title << say(kArgumentSeparator) << body << "\n";
  return status;
}

int usage(std::ostream& err, const std::string& error) {
  err << kProgramName << say(kArgumentSeparator) << error << say(kUsageTail);
  return kExitUsage;
}

void settle(const override::BackupStore& store, std::ostream& err) {
  if (!store.settle())
    err << say(kSettleFailedHead) << store.manifestPath() << say(kSettleFailedTail);
}

// Asks `question` on the terminal; true for a yes. Without a terminal
// nothing is asked and the caller refuses.
bool confirmed(Seams& s, const std::string& question) {
  s.err << question << kConfirmPrompt << std::flush;
  std::string answer;
  if (!std::getline(s.in, answer)) {
    s.err << "\n";
    return false;
  }
  answer = exec::trimmed(answer);
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

// The display the selector names, or the exit status of a selector that
// names none or several (none at all in the list is left to the engine,
// which refuses it in the window's words).
struct Chosen {
  std::optional<displays::Display> display;
  std::optional<int> status;
};

Chosen choose(Seams& s, const std::vector<displays::Display>& list, const std::string& selector) {
  if (list.empty()) return {};
  const std::vector<std::size_t> matches = matchingDisplays(list, selector);
  if (matches.size() == 1) return {list[matches.front()], std::nullopt};
  s.err << kProgramName << say(kArgumentSeparator) << selectionError(selector, list, matches);
  return {std::nullopt, kExitUsage};
}

// The window's plan for that system and kind of Mac, in the folder the
// seams name when they name one.
override::InstallPlan planFor(const Seams& s, const std::string& version, bool appleSilicon) {
  override::InstallPlan plan = override::planFor(version, appleSilicon);
  if (!s.overridesFolder.empty()) plan.overridesFolder = s.overridesFolder;
  return plan;
}
// The window's plan: for the chosen display's kind of Mac, else for the
// processor's.
override::InstallPlan planFor(const Seams& s, const SystemFacts& facts,
                              const displays::Display* d) {
  return planFor(s, facts.version, d != nullptr ? isAppleSilicon(*d) : facts.appleSilicon);
}

// The mode every display runs, as the window reads it at its start.
displays::ModeReading currentModes(Seams& s, const std::string& version) {
  if (!override::currentModesReadable(version)) return {};
  return displays::readCurrentModes(s.shell);
}

std::vector<DisplayEntry> displayEntries(Seams& s, const std::string& version,
                                         const override::BackupStore& store,
                                         const displays::ModeReading& modes) {
  const std::vector<displays::Display> list = readDisplays(s.shell);
  const override::Manifest manifest = store.load();
  if (manifest.damaged) {
    s.err << say(kManifestDamagedWarningHead) << store.manifestPath()
          << say(kManifestDamagedWarningTail);
  }
  std::vector<DisplayEntry> entries;
  entries.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const displays::Display& d = list[i];
    const override::InstallPlan plan = planFor(s, version, isAppleSilicon(d));
    const std::string path =
        override::installedFilePath(plan.overridesFolder, d.vendorId, d.productId);
    entries.push_back({d, installedOverride(s.disk, path, manifest, d),
                       override::installStatus(plan, store, d.vendorId, d.productId, modes.result,
                                               displays::currentModeOf(modes.modes, list, i))});
  }
  return entries;
}

int displaysCommand(const Invocation& inv, Seams& s, const override::BackupStore& store) {
  // Of the system only the version, which with each display's kind decides
  // where its file goes and whether the modes can be asked: the listing
  // shows nothing else of it, and every command read costs a process (the
  // other six took a third again as long as the registry reads themselves).
  const std::string version = readVersion(s.shell);
  const displays::ModeReading modes = currentModes(s, version);
  const std::vector<DisplayEntry> entries = displayEntries(s, version, store, modes);
  s.out << (inv.json ? displaysJson(entries, modes.result) : displaysText(entries));
  return kExitDone;
}

int statusCommand(const Invocation& inv, Seams& s, const override::BackupStore& store) {
  const SystemFacts facts = readSystem(s.shell);
  const override::InstallPlan plan = planFor(s, facts, nullptr);
  const displays::ModeReading modes = currentModes(s, facts.version);
  const std::vector<DisplayEntry> entries = displayEntries(s, facts.version, store, modes);
  s.out << (inv.json ? statusJson(facts, plan, entries, modes.result)
                     : statusText(facts, plan, entries));
  return kExitDone;
}

int backupsCommand(const Invocation& inv, Seams& s, const override::BackupStore& store) {
  const override::Manifest manifest = store.load();
  if (manifest.damaged) {
    s.err << say(kManifestDamagedHead) << store.manifestPath() << say(kManifestDamagedTail) << "\n";
    return kExitFailed;
  }
  s.out << (inv.json ? backupsJson(store.manifestPath(), manifest.records)
                     : backupsText(manifest.records));
  return kExitDone;
}

// The engine's display-step refusal, for a dry run that does not run it.
const char* displayRefusal(const override::InstallRequest& r) {
  if (r.plan.fileVariant == override::FileVariant::appleSilicon)
    return say(override::kNoNativeSizeBody);
  if (r.display->edid.empty()) return say(override::kNoEdidBody);
  return say(safety::kDamagedEdidBody);
}

// What the window would say about this list on this display, and about
// displays that share its file.
void warn(Seams& s, const override::InstallRequest& r, const std::vector<displays::Display>& list) {
  const displays::Display& d = *r.display;
  resolutions::ModeDisplay shown;
  shown.name = d.name;
  shown.native = d.native;
  shown.appleSilicon = isAppleSilicon(d);
  shown.limit = {d.maxBackingWidth, d.maxBackingPixels};
  shown.maxRefreshHz = d.maxRefreshHz;
  if (r.plan.version) shown.systemMajor = r.plan.version->major;
  const std::string hints = resolutions::hintText(r.modes, "", "", shown);
  std::size_t from = 0;
  while (from < hints.size()) {
    std::size_t to = hints.find('\n', from);
    if (to == std::string::npos) to = hints.size();
    s.err << say(kWarningHead) << hints.substr(from, to - from) << "\n";
    from = to + 1;
  }
  std::vector<displays::Display> sharing;
  for (const displays::Display& other : list) {
    if (other.vendorId == d.vendorId && other.productId == d.productId) sharing.push_back(other);
  }
  const std::string note = displays::sharedOverrideNote(sharing);
  if (!note.empty()) s.err << say(kWarningHead) << note;
}

// What the privileged script said when it was the step that failed.
void scriptFailure(Seams& s, const override::Outcome& o) {
  if (o.step != override::Step::copy) return;
  s.err << say(kScriptStatusHead) << o.status << say(kScriptStatusSeparator)
        << exec::trimmed(o.errors) << "\n";
}

int installOutcome(Seams& s, const override::Outcome& o) {
  using override::OutcomeKind;
  switch (o.kind) {
    case OutcomeKind::done:
      s.out << say(kInstalledAt) << o.installedPath << "\n";
      return kExitDone;
    case OutcomeKind::cancelled:
      return report(s.err, say(override::installAlertTitle(o)), o.body, kExitCancelled);
    case OutcomeKind::failed:
      scriptFailure(s, o);
      return report(s.err, say(override::installAlertTitle(o)), o.body, kExitFailed);
    case OutcomeKind::refused:
      break;
  }
  return report(s.err, say(texts::kErrorTitle), o.body, kExitRefused);
}

// The last steps of an install and a reinstall: ask on the terminal unless
// --yes (no terminal and no --yes: refused), then run the engine.
int confirmAndInstall(const Invocation& inv, Seams& s, override::Installer& installer,
                      StreamObserver& observer, const override::InstallRequest& request,
                      const std::string& installedPath) {
  if (!inv.yes) {
    if (!s.inputIsTerminal)
      return report(s.err, say(texts::kErrorTitle), say(kNotATerminal), kExitRefused);
    if (!confirmed(s, say(kInstallConfirmHead) + installedPath + say(kInstallConfirmTail))) {
      s.err << say(kConfirmDeclined) << "\n";
      return kExitCancelled;
    }
  }
  const override::Outcome o = installer.install(request);
  observer.finish();
  return installOutcome(s, o);
}

int installCommand(const Invocation& inv, Seams& s, const override::BackupStore& store) {
  const ModeListResult modes = modeList(inv.modes);
  if (!modes.list) return usage(s.err, modes.error);
  // A dry run changes nothing, not even the record.
  if (!inv.dryRun) settle(store, s.err);
  const SystemFacts facts = readSystem(s.shell);
  const std::vector<displays::Display> list = readDisplays(s.shell);
  const Chosen chosen = choose(s, list, inv.display);
  if (chosen.status) return *chosen.status;

  override::InstallRequest request;
  request.display = chosen.display;
  request.noDisplayBody = say(safety::kDisplayListUnreadableBody);
  request.modes = modes.list->entries;
  request.plan = planFor(s, facts, chosen.display ? &*chosen.display : nullptr);
  request.sipDisabled = facts.sipDisabled;
  request.displayResolutionEnabled = facts.displayResolutionEnabled;

  StreamObserver observer(s.out, s.err, inv.verbose);
  override::Installer installer(s.scripts, s.clock, store, observer);
  if (const std::optional<override::Outcome> no = installer.refusal(request)) {
    return report(s.err, say(texts::kErrorTitle), no->body, kExitRefused);
  }
  const displays::Display& d = *request.display;
  for (const displays::Size& looksLike : modes.list->looksLike) {
    if (inv.force) break;
    if (const std::optional<std::string> no = looksLikeRefusal(looksLike, d)) {
      return report(s.err, say(texts::kErrorTitle), *no + say(kPastLimitForceTail), kExitRefused);
    }
  }
  warn(s, request, list);

  const std::string folder = request.plan.overridesFolder;
  const std::string installedPath = override::installedFilePath(folder, d.vendorId, d.productId);
  if (inv.dryRun) {
    const std::optional<std::string> file = override::Installer::fileFor(request);
    if (!file) return report(s.err, say(texts::kErrorTitle), displayRefusal(request), kExitRefused);
    const std::string placeholder = override::kPrivateFolderTemplate;
    const override::InstallScript script = override::installScript(
        request.plan, override::vendorFolderPath(placeholder, d.vendorId), folder, d.productId,
        s.disk.kindOf(folder) == exec::EntryKind::folder);
    s.out << dryRunText(installedPath, *file, script.source, placeholder);
    return kExitDone;
  }
  return confirmAndInstall(inv, s, installer, observer, request, installedPath);
}

int reinstallCommand(const Invocation& inv, Seams& s, const override::BackupStore& store) {
  settle(store, s.err);
  const SystemFacts facts = readSystem(s.shell);
  const std::vector<displays::Display> list = readDisplays(s.shell);
  const Chosen chosen = choose(s, list, inv.display);
  if (chosen.status) return *chosen.status;
  if (!chosen.display) {
    return report(s.err, say(kReinstallTitle), say(safety::kDisplayListUnreadableBody),
                  kExitRefused);
  }
  const displays::Display& d = *chosen.display;
  override::InstallRequest request;
  request.display = d;
  request.plan = planFor(s, facts, &d);
  request.sipDisabled = facts.sipDisabled;
  request.displayResolutionEnabled = facts.displayResolutionEnabled;
  // The mode in use does not decide anything here: it is not asked.
  const override::InstallStatus status = override::installStatus(
      request.plan, store, d.vendorId, d.productId, displays::ModesResult::notAsked, std::nullopt);
  if (!status.recordedFile) {
    std::string body = say(kNothingToReinstall);
    if (!status.line.empty()) body += "\n" + status.line;
    return report(s.err, say(kReinstallTitle), body, kExitRefused);
  }
  request.exactFile = status.recordedFile;

  StreamObserver observer(s.out, s.err, inv.verbose);
  override::Installer installer(s.scripts, s.clock, store, observer);
  if (const std::optional<override::Outcome> no = installer.refusal(request)) {
    return installOutcome(s, *no);
  }
  const std::string installedPath =
      override::installedFilePath(request.plan.overridesFolder, d.vendorId, d.productId);
  return confirmAndInstall(inv, s, installer, observer, request, installedPath);
}

int restoreCommand(const Invocation& inv, Seams& s, const override::BackupStore& store) {
  using override::OutcomeKind;
  settle(store, s.err);
  const SystemFacts facts = readSystem(s.shell);
  const std::vector<displays::Display> list = readDisplays(s.shell);
  const Chosen chosen = choose(s, list, inv.display);
  if (chosen.status) return *chosen.status;
  if (!chosen.display) {
    return report(s.err, say(safety::kRestoreTitle), say(safety::kDisplayListUnreadableBody),
                  kExitRefused);
  }
  const displays::Display& d = *chosen.display;
  const override::InstallPlan plan = planFor(s, facts, &d);

  StreamObserver observer(s.out, s.err, inv.verbose);
  override::Restorer restorer(s.scripts, store, observer);
  const override::RestoreView view = restorer.inspect(d.vendorId, d.productId, plan);
  if (!view.plan.change) {
    return report(s.err, say(safety::kRestoreTitle), restorer.reportBody(view), kExitRefused);
  }
  if (!inv.yes) {
    if (!s.inputIsTerminal)
      return report(s.err, say(safety::kRestoreTitle), say(kNotATerminal), kExitRefused);
    if (!confirmed(s, override::Restorer::confirmationBody(view))) {
      s.err << say(kConfirmDeclined) << "\n";
      return kExitCancelled;
    }
  }
  const override::Outcome o = restorer.restore(view, plan);
  observer.finish();
  switch (o.kind) {
    case OutcomeKind::done:
      if (!o.recordUpdated) s.err << say(safety::kRestoreNotRecordedBody) << "\n";
      return kExitDone;
    case OutcomeKind::cancelled:
      return report(s.err, say(safety::kRestoreTitle), o.body, kExitCancelled);
    case OutcomeKind::failed:
      scriptFailure(s, o);
      return report(s.err, say(safety::kRestoreFailedTitle), o.body, kExitFailed);
    case OutcomeKind::refused:
      break;
  }
  return report(s.err, say(safety::kRestoreTitle), o.body, kExitRefused);
}

const char* helpFor(Command c) {
  switch (c) {
    case Command::displays:
      return say(kDisplaysHelp);
    case Command::status:
      return say(kStatusHelp);
    case Command::install:
      return say(kInstallHelp);
    case Command::restore:
      return say(kRestoreHelp);
    case Command::reinstall:
      return say(kReinstallHelp);
    case Command::backups:
      return say(kBackupsHelp);
    case Command::none:
      break;
  }
  return say(kHelp);
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, Seams& s) {
  const LanguageOption language = takeLanguage(arguments);
  if (!language.error.empty()) return usage(s.err, language.error);
  if (language.language) texts::setLanguage(*language.language);
  const ParsedArguments parsed = parseArguments(language.rest);
  if (!parsed.invocation) return usage(s.err, parsed.error);
  const Invocation& inv = *parsed.invocation;
  if (inv.help) {
    s.out << helpFor(inv.command);
    return kExitDone;
  }
  if (inv.version) {
    s.out << kProgramName << " " << s.version << "\n";
    return kExitDone;
  }
  const override::BackupStore store(s.disk, s.backupsRoot);
  switch (inv.command) {
    case Command::displays:
      settle(store, s.err);
      return displaysCommand(inv, s, store);
    case Command::status:
      settle(store, s.err);
      return statusCommand(inv, s, store);
    case Command::install:
      return installCommand(inv, s, store);
    case Command::restore:
      return restoreCommand(inv, s, store);
    case Command::reinstall:
      return reinstallCommand(inv, s, store);
    case Command::backups:
      settle(store, s.err);
      return backupsCommand(inv, s, store);
    case Command::none:
      break;
  }
  return usage(s.err, say(kNoCommand));
}

}  // namespace crispen::cli
