#include "cli/commands.h"

#include <optional>

#include "cli/arguments.h"
#include "cli/cli_texts.h"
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
#include "service/modes.h"
#include "service/service.h"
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
  // Said on the error stream, so that what the command prints stays its
  // own, and at once, since the wait may be long.
  void waiting() override { err_ << say(safety::kWaitingForOtherRun) << "\n" << std::flush; }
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

// An alert of the window as one line: its headline, then its body.
int report(std::ostream& err, const std::string& title, const std::string& body, int status) {
  err << title << say(kArgumentSeparator) << body << "\n";
  return status;
}
int report(std::ostream& err, const service::Outcome& o) {
  return report(err, o.headline, o.body, o.exitStatus);
}

int usage(std::ostream& err, const std::string& error) {
  err << kProgramName << say(kArgumentSeparator) << error << say(kUsageTail);
  return kExitUsage;
}

void settle(service::Service& service, std::ostream& err) {
  if (!service.settle())
    err << say(kSettleFailedHead) << service.backups().manifestPath() << say(kSettleFailedTail);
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

// Unless --yes: asks on the terminal; the exit status when the run must not
// go on (no terminal: refused under `title`; a no: cancelled).
std::optional<int> askFirst(const Invocation& inv, Seams& s, const std::string& title,
                            const std::string& question) {
  if (inv.yes) return std::nullopt;
  if (!s.inputIsTerminal) return report(s.err, title, say(kNotATerminal), kExitRefused);
  if (!confirmed(s, question)) {
    s.err << say(kConfirmDeclined) << "\n";
    return kExitCancelled;
  }
  return std::nullopt;
}

// The display the selector names, or the exit status of a selector that
// names none or several (none at all in the list is left to the service,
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

// The choice for the chosen display with the snapshot's facts.
service::InstallChoice choiceFor(const service::Snapshot& snap, const Chosen& chosen) {
  service::InstallChoice c;
  c.display = chosen.display;
  c.version = snap.facts.version;
  c.appleSiliconProcessor = snap.facts.appleSilicon;
  c.sipDisabled = snap.facts.sipDisabled;
  c.displayResolutionEnabled = snap.facts.displayResolutionEnabled;
  return c;
}

std::vector<DisplayEntry> displayEntries(Seams& s, const service::Snapshot& snap) {
  if (snap.manifest.damaged) {
    s.err << say(kManifestDamagedWarningHead) << snap.manifestPath
          << say(kManifestDamagedWarningTail);
  }
  std::vector<DisplayEntry> entries;
  entries.reserve(snap.views.size());
  for (const service::DisplayView& v : snap.views) {
    entries.push_back({v.display, {v.overridePath, v.overrideState}, v.status});
  }
  return entries;
}

int displaysCommand(const Invocation& inv, Seams& s, service::Service& service) {
  // Of the system only the version, which with each display's kind decides
  // where its file goes and whether the modes can be asked: the listing
  // shows nothing else of it.
  const service::Snapshot snap = service.refresh(service::Reading::displays);
  const std::vector<DisplayEntry> entries = displayEntries(s, snap);
  s.out << (inv.json ? displaysJson(entries, snap.modes.result) : displaysText(entries));
  return kExitDone;
}

int statusCommand(const Invocation& inv, Seams& s, service::Service& service) {
  const service::Snapshot snap = service.refresh();
  const override::InstallPlan plan =
      service.planFor(snap.facts.version, nullptr, snap.facts.appleSilicon);
  const std::vector<DisplayEntry> entries = displayEntries(s, snap);
  s.out << (inv.json ? statusJson(snap.facts, plan, entries, snap.modes.result)
                     : statusText(snap.facts, plan, entries));
  return kExitDone;
}

int backupsCommand(const Invocation& inv, Seams& s, service::Service& service) {
  const override::Manifest manifest = service.records();
  if (manifest.damaged) {
    s.err << say(kManifestDamagedHead) << service.backups().manifestPath()
          << say(kManifestDamagedTail) << "\n";
    return kExitFailed;
  }
  s.out << (inv.json ? backupsJson(service.backups().manifestPath(), manifest.records)
                     : backupsText(manifest.records));
  return kExitDone;
}

// What the window would say about this list on this display, and about
// displays that share its file.
void warn(Seams& s, const override::InstallRequest& r, const std::vector<displays::Display>& list) {
  const displays::Display& d = *r.display;
  const std::string hints =
      resolutions::hintText(r.modes, "", "", service::modeDisplayOf(&d, r.plan.version));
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
void scriptFailure(Seams& s, const service::Outcome& o) {
  if (o.ending != service::Ending::failed || o.step != override::Step::copy) return;
  s.err << say(kScriptStatusHead) << o.engine.status << say(kScriptStatusSeparator)
        << exec::trimmed(o.engine.errors) << "\n";
}

int installOutcome(Seams& s, const service::Outcome& o) {
  if (o.ending == service::Ending::done) {
    s.out << say(kInstalledAt) << o.engine.installedPath << "\n";
    return o.exitStatus;
  }
  scriptFailure(s, o);
  return report(s.err, o);
}

// The last steps of an install and a reinstall: ask on the terminal unless
// --yes (no terminal and no --yes: refused), then run the engine.
int confirmAndInstall(const Invocation& inv, Seams& s, service::Service& service,
                      StreamObserver& observer, const override::InstallRequest& request,
                      const std::string& installedPath) {
  if (const std::optional<int> stop =
          askFirst(inv, s, say(texts::kErrorTitle),
                   say(kInstallConfirmHead) + installedPath + say(kInstallConfirmTail))) {
    return *stop;
  }
  const service::Outcome o = service.install(request, observer);
  observer.finish();
  return installOutcome(s, o);
}

int installCommand(const Invocation& inv, Seams& s, service::Service& service) {
  const service::ModeListResult modes = service::modeList(inv.modes);
  if (!modes.list) {
    return usage(s.err, std::string(modes.failed->looksLike ? "--looks-like " : "--mode ") +
                            modes.failed->text + say(kArgumentSeparator) + modes.body);
  }
  // A dry run changes nothing, not even the record.
  if (!inv.dryRun) settle(service, s.err);
  const service::Snapshot snap = service.refresh(service::Reading::action);
  const Chosen chosen = choose(s, snap.displays, inv.display);
  if (chosen.status) return *chosen.status;

  service::InstallChoice choice = choiceFor(snap, chosen);
  choice.modes = modes.list->entries;
  const override::InstallRequest request = service.installRequest(choice);
  if (const std::optional<service::Outcome> no = service.refusal(request))
    return report(s.err, *no);
  if (!inv.force) {
    if (std::optional<service::Outcome> no = service.modeRefusal(request)) {
      no->body += say(kPastLimitForceTail);
      return report(s.err, *no);
    }
  }
  warn(s, request, snap.displays);

  StreamObserver observer(s.out, s.err, inv.verbose);
  const std::string placeholder = override::kPrivateFolderTemplate;
  const service::Service::DryRun dry = service.dryRun(request, placeholder);
  if (inv.dryRun) {
    if (dry.refused) return report(s.err, *dry.refused);
    s.out << dryRunText(dry.installedPath, dry.fileText, dry.source, placeholder);
    return kExitDone;
  }
  return confirmAndInstall(inv, s, service, observer, request, dry.installedPath);
}

int reinstallCommand(const Invocation& inv, Seams& s, service::Service& service) {
  settle(service, s.err);
  const service::Snapshot snap = service.refresh(service::Reading::action);
  const Chosen chosen = choose(s, snap.displays, inv.display);
  if (chosen.status) return *chosen.status;
  const service::Service::Reinstall r = service.reinstallRequest(choiceFor(snap, chosen));
  if (r.refused) return report(s.err, *r.refused);
  const override::InstallRequest& request = *r.request;
  const displays::Display& d = *request.display;
  StreamObserver observer(s.out, s.err, inv.verbose);
  const std::string installedPath =
      override::installedFilePath(request.plan.overridesFolder, d.vendorId, d.productId);
  return confirmAndInstall(inv, s, service, observer, request, installedPath);
}

int restoreCommand(const Invocation& inv, Seams& s, service::Service& service) {
  settle(service, s.err);
  const service::Snapshot snap = service.refresh(service::Reading::action);
  const Chosen chosen = choose(s, snap.displays, inv.display);
  if (chosen.status) return *chosen.status;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ids;
  if (chosen.display) ids = std::make_pair(chosen.display->vendorId, chosen.display->productId);
  const service::Service::RestoreStart start = service.restoreStart(
      ids, service.planFor(snap.facts.version, chosen.display ? &*chosen.display : nullptr,
                           snap.facts.appleSilicon));
  if (start.refused) return report(s.err, *start.refused);
  if (const std::optional<int> stop = askFirst(inv, s, start.questionHeadline, start.question)) {
    return *stop;
  }
  StreamObserver observer(s.out, s.err, inv.verbose);
  const service::Outcome o = service.restore(start.view, start.plan, observer);
  observer.finish();
  if (o.ending == service::Ending::done) {
    if (!o.body.empty()) s.err << o.body << "\n";
    return o.exitStatus;
  }
  scriptFailure(s, o);
  return report(s.err, o);
}

int enableDisplayResolutionCommand(const Invocation& inv, Seams& s, service::Service& service) {
  if (const std::optional<int> stop =
          askFirst(inv, s, say(texts::kErrorTitle), say(kEnableDisplayResolutionQuestion))) {
    return *stop;
  }
  const service::Outcome o = service.enableDisplayResolution();
  if (o.ending == service::Ending::done) {
    s.out << say(kDisplayResolutionEnabled) << "\n";
    return o.exitStatus;
  }
  if (inv.verbose) {
    s.err << say(kScriptStatusHead) << o.engine.status << say(kScriptStatusSeparator)
          << exec::trimmed(o.engine.errors) << "\n";
  }
  return report(s.err, o);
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
    case Command::enableDisplayResolution:
      return say(kEnableDisplayResolutionHelp);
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
  service::Service service({s.shell, s.scripts, s.disk, s.clock, s.backupsRoot, s.overridesFolder});
  switch (inv.command) {
    case Command::displays:
      settle(service, s.err);
      return displaysCommand(inv, s, service);
    case Command::status:
      settle(service, s.err);
      return statusCommand(inv, s, service);
    case Command::install:
      return installCommand(inv, s, service);
    case Command::restore:
      return restoreCommand(inv, s, service);
    case Command::reinstall:
      return reinstallCommand(inv, s, service);
    case Command::backups:
      settle(service, s.err);
      return backupsCommand(inv, s, service);
    case Command::enableDisplayResolution:
      return enableDisplayResolutionCommand(inv, s, service);
    case Command::none:
      break;
  }
  return usage(s.err, say(kNoCommand));
}

}  // namespace crispen::cli
