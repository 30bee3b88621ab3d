#include "cli/commands.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/mode_commands.h"
#include "cli/output.h"
#include "cli/presenter.h"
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

// The engine's log on the output stream as it comes (none with --json or
// --quiet); its diagnostics on the error stream when asked for.
class StreamObserver final : public override::EngineObserver {
 public:
  StreamObserver(std::ostream& out, std::ostream& err, bool verbose)
      : out_(out), err_(err), verbose_(verbose) {}
  // The window's log opens each step with the last one's "✌️" mark; on a
  // terminal a first line of nothing but that mark is noise.
  void dropLeadingMark() { dropMark_ = true; }
  void begin() override {}
  void log(const std::string& given) override {
    std::string text = given;
    if (dropMark_ && !started_) {
      const std::size_t end = text.find('\n');
      if (end != std::string::npos && text.find_first_not_of(" ", 0) == text.find(kLogMark) &&
          text.find_first_not_of(" ", text.find(kLogMark) + std::string(kLogMark).size()) == end) {
        text.erase(0, end + 1);
      }
    }
    if (text.empty()) return;
    started_ = true;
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
  bool dropMark_ = false;
  bool started_ = false;
};

void settle(service::Service& service, Presenter& p) {
  if (!service.settle())
    p.notes() << say(kSettleFailed, {{"path", service.backups().manifestPath()}});
}

}  // namespace

bool isYes(const std::string& answer) {
  const std::string a = exec::trimmed(answer);
  return a == "y" || a == "Y" || a == "yes" || a == "Yes" || a == "YES";
}

namespace {

// Asks `question` on the terminal; true for a yes. Without a terminal
// nothing is asked and the caller refuses.
bool confirmed(Seams& s, const std::string& question) {
  s.err << question << kConfirmPrompt << std::flush;
  std::string answer;
  if (!std::getline(s.in, answer)) {
    s.err << "\n";
    return false;
  }
  return isYes(answer);
}

// Unless --yes: asks on the terminal; the outcome when the run must not go
// on (no terminal: refused under `title`; a no: cancelled).
std::optional<service::Outcome> askFirst(const Invocation& inv, Seams& s, const std::string& title,
                                         const std::string& question) {
  if (inv.yes) return std::nullopt;
  if (!s.inputIsTerminal) {
    return made(service::Ending::refused, kExitRefused, say(kNotATerminal), title);
  }
  if (!confirmed(s, question)) {
    return made(service::Ending::cancelled, kExitCancelled, say(kConfirmDeclined));
  }
  return std::nullopt;
}

}  // namespace

Chosen chooseDisplay(Presenter& p, Seams& s, const char* command,
                     const std::vector<displays::Display>& list, const std::string& selector) {
  const std::vector<std::size_t> matches = matchingDisplays(list, selector);
  if (matches.size() == 1) return {list[matches.front()], matches.front(), std::nullopt};
  std::string error = selectionError(selector, list, matches);
  if (!error.empty() && error.back() == '\n') error.pop_back();
  return {std::nullopt, 0, usage(p, s.err, command, error)};
}

namespace {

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

std::vector<DisplayEntry> displayEntries(Presenter& p, const service::Snapshot& snap) {
  if (snap.manifest.damaged) {
    p.notes() << say(kManifestDamagedWarning, {{"path", snap.manifestPath}});
  }
  std::vector<DisplayEntry> entries;
  entries.reserve(snap.views.size());
  for (const service::DisplayView& v : snap.views) {
    entries.push_back({v.display, {v.overridePath, v.overrideState}, v.status});
  }
  return entries;
}

int displaysCommand(Presenter& p, const service::Snapshot& snap) {
  const std::vector<DisplayEntry> entries = displayEntries(p, snap);
  p.text() << displaysText(entries);
  p.document(displaysJson(entries, snap.modes.result));
  return kExitDone;
}

int statusCommand(Presenter& p, service::Service& service, const service::Snapshot& snap) {
  const override::InstallPlan plan =
      service.planFor(snap.facts.version, nullptr, snap.facts.appleSilicon);
  const std::vector<DisplayEntry> entries = displayEntries(p, snap);
  p.text() << statusText(snap.facts, plan, entries);
  p.document(statusJson(snap.facts, plan, entries, snap.modes.result));
  return kExitDone;
}

int backupsCommand(Presenter& p, service::Service& service) {
  const override::Manifest manifest = service.records();
  if (manifest.damaged) {
    return finish(p, "backups",
                  made(service::Ending::failed, kExitFailed,
                       say(kManifestDamaged, {{"path", service.backups().manifestPath()}})));
  }
  p.text() << backupsText(manifest.records);
  p.document(backupsJson(service.backups().manifestPath(), manifest.records));
  return kExitDone;
}

// What the window would say about this list on this display, and about
// displays that share its file.
void warn(Presenter& p, const override::InstallRequest& r,
          const std::vector<displays::Display>& list) {
  const displays::Display& d = *r.display;
  const std::string hints =
      resolutions::hintText(r.modes, "", "", service::modeDisplayOf(&d, r.plan.version));
  std::size_t from = 0;
  while (from < hints.size()) {
    std::size_t to = hints.find('\n', from);
    if (to == std::string::npos) to = hints.size();
    p.notes() << say(kWarning, {{"text", std::string_view(hints).substr(from, to - from)}}) << "\n";
    from = to + 1;
  }
  std::vector<displays::Display> sharing;
  for (const displays::Display& other : list) {
    if (other.vendorId == d.vendorId && other.productId == d.productId) sharing.push_back(other);
  }
  const std::string note = displays::sharedOverrideNote(sharing);
  if (!note.empty()) p.notes() << say(kWarning, {{"text", note}});
}

// The administrator prompt's script: its status and what it said.
void scriptStatus(Presenter& p, const service::Outcome& o) {
  p.diagnose(say(kScriptStatus, {{"status", std::to_string(o.engine.status)},
                                 {"errors", exec::trimmed(o.engine.errors)}}));
}

// After the error line of a failed copy, with --verbose.
void scriptDiagnostics(Presenter& p, const service::Outcome& o) {
  if (o.ending == service::Ending::done || o.step != override::Step::copy) return;
  scriptStatus(p, o);
}

// An administrator prompt that could not be shown at all (AppleScript's
// "No user interaction allowed", where no screen can show it) was no
// choice of the user's: say so, in place of a failure or a cancellation.
service::Outcome promptShownOrSaid(service::Outcome o) {
  if (o.ending != service::Ending::done &&
      o.engine.errors.find(kNoUserInteraction) != std::string::npos) {
    o.body = say(kPromptNotShown);
  }
  return o;
}

std::string installDetails(const service::Outcome& o, const std::string& path, bool dryRun) {
  nlohmann::ordered_json j;
  j["installedPath"] = o.ending == service::Ending::done ? nlohmann::ordered_json(path) : nullptr;
  j["dryRun"] = dryRun;
  if (o.step == override::Step::copy && o.ending != service::Ending::done) {
    j["script"] = {{"status", o.engine.status}, {"errors", exec::trimmed(o.engine.errors)}};
  } else {
    j["script"] = nullptr;
  }
  return j.dump();
}

int installOutcome(Presenter& p, const char* command, service::Outcome o) {
  o = promptShownOrSaid(std::move(o));
  if (o.ending == service::Ending::done) {
    p.text() << say(kInstalledAt, {{"path", o.engine.installedPath}}) << "\n";
  }
  const int status = finish(p, command, o, installDetails(o, o.engine.installedPath, false));
  scriptDiagnostics(p, o);
  return status;
}

// The last steps of an install and a reinstall: ask on the terminal unless
// --yes (no terminal and no --yes: refused), then run the engine.
int confirmAndInstall(const Invocation& inv, Seams& s, Presenter& p, const char* command,
                      service::Service& service, StreamObserver& observer,
                      const override::InstallRequest& request, const std::string& installedPath) {
  if (const std::optional<service::Outcome> stop = askFirst(
          inv, s, say(texts::kErrorTitle), say(kInstallConfirm, {{"path", installedPath}}))) {
    return finish(p, command, *stop);
  }
  const service::Outcome o = service.install(request, observer);
  observer.finish();
  return installOutcome(p, command, o);
}

int installCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service) {
  const service::ModeListResult modes = service::modeList(inv.modes);
  if (!modes.list) {
    return usage(p, s.err, "install",
                 say(kBadSize, {{"option", modes.failed->looksLike ? "--looks-like" : "--mode"},
                                {"value", modes.failed->text},
                                {"reason", modes.body}}));
  }
  // A dry run changes nothing, not even the record.
  if (!inv.dryRun) settle(service, p);
  const service::Snapshot snap = service.refresh(service::Reading::action);
  const Chosen chosen = chooseDisplay(p, s, "install", snap.displays, inv.display);
  if (chosen.status) return *chosen.status;

  service::InstallChoice choice = choiceFor(snap, chosen);
  choice.modes = modes.list->entries;
  const override::InstallRequest request = service.installRequest(choice);
  if (const std::optional<service::Outcome> no = service.refusal(request)) {
    return finish(p, "install", *no);
  }
  if (!inv.force) {
    if (std::optional<service::Outcome> no = service.modeRefusal(request)) {
      no->body = say(kPastLimitForce, {{"refusal", no->body}});
      return finish(p, "install", *no);
    }
  }
  warn(p, request, snap.displays);

  StreamObserver observer(p.text(), s.err, inv.verbose);
  const std::string placeholder = override::kPrivateFolderTemplate;
  const service::Service::DryRun dry = service.dryRun(request, placeholder);
  if (inv.dryRun) {
    if (dry.refused) return finish(p, "install", *dry.refused);
    p.text() << dryRunText(dry.installedPath, dry.fileText, dry.source, placeholder);
    service::Outcome done;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(installDetails(done, {}, true));
    j["installedPath"] = nullptr;
    j["wouldInstallAt"] = dry.installedPath;
    j["file"] = dry.fileText;
    j["source"] = dry.source;
    return finish(p, "install", done, j.dump());
  }
  return confirmAndInstall(inv, s, p, "install", service, observer, request, dry.installedPath);
}

int reinstallCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service) {
  settle(service, p);
  const service::Snapshot snap = service.refresh(service::Reading::action);
  const Chosen chosen = chooseDisplay(p, s, "reinstall", snap.displays, inv.display);
  if (chosen.status) return *chosen.status;
  const service::Service::Reinstall r = service.reinstallRequest(choiceFor(snap, chosen));
  if (r.refused) return finish(p, "reinstall", *r.refused);
  const override::InstallRequest& request = *r.request;
  const displays::Display& d = *request.display;
  StreamObserver observer(p.text(), s.err, inv.verbose);
  const std::string installedPath =
      override::installedFilePath(request.plan.overridesFolder, d.vendorId, d.productId);
  return confirmAndInstall(inv, s, p, "reinstall", service, observer, request, installedPath);
}

int restoreCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service) {
  settle(service, p);
  const service::Snapshot snap = service.refresh(service::Reading::action);
  const Chosen chosen = chooseDisplay(p, s, "restore", snap.displays, inv.display);
  if (chosen.status) return *chosen.status;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ids;
  if (chosen.display) ids = std::make_pair(chosen.display->vendorId, chosen.display->productId);
  const service::Service::RestoreStart start = service.restoreStart(
      ids, service.planFor(snap.facts.version, chosen.display ? &*chosen.display : nullptr,
                           snap.facts.appleSilicon));
  if (start.refused) return finish(p, "restore", *start.refused);
  if (const std::optional<service::Outcome> stop =
          askFirst(inv, s, start.questionHeadline, start.question)) {
    return finish(p, "restore", *stop);
  }
  StreamObserver observer(p.text(), s.err, inv.verbose);
  observer.dropLeadingMark();
  const service::Outcome o = promptShownOrSaid(service.restore(start.view, start.plan, observer));
  observer.finish();
  if (o.ending == service::Ending::done) {
    // Undone, but the record was not updated: a warning, not a failure.
    if (!o.body.empty()) p.notes() << o.body << "\n";
    p.document(outcomeJson(reportOf("restore", o)));
    return o.exitStatus;
  }
  const int status = finish(p, "restore", o);
  scriptDiagnostics(p, o);
  return status;
}

int enableDisplayResolutionCommand(const Invocation& inv, Seams& s, Presenter& p,
                                   service::Service& service) {
  const char* command = "enable-display-resolution";
  if (const std::optional<service::Outcome> stop =
          askFirst(inv, s, say(texts::kErrorTitle), say(kEnableDisplayResolutionQuestion))) {
    return finish(p, command, *stop);
  }
  const service::Outcome o = promptShownOrSaid(service.enableDisplayResolution());
  if (o.ending == service::Ending::done) p.text() << say(kDisplayResolutionEnabled) << "\n";
  const int status = finish(p, command, o);
  if (o.ending != service::Ending::done) scriptStatus(p, o);
  return status;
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
    case Command::modes:
      return say(kModesHelp);
    case Command::use:
      return say(kUseHelp);
    case Command::keep:
      return say(kKeepHelp);
    case Command::none:
      break;
  }
  return say(kHelp);
}

bool asksForJson(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a == "--json") return true;
  }
  return false;
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, Seams& s) {
  const LanguageOption language = takeLanguage(arguments);
  if (!language.error.empty()) return usageError(s.err, language.error);
  if (language.language) texts::setLanguage(*language.language);
  const ParsedArguments parsed = parseArguments(language.rest);
  if (!parsed.invocation) {
    if (asksForJson(language.rest)) {
      OutcomeReport r;
      r.command = language.rest.empty() ? "" : language.rest.front();
      r.outcome = "usage";
      r.exitStatus = kExitUsage;
      r.cause = parsed.error;
      s.out << outcomeJson(r);
    }
    return usageError(s.err, parsed.error);
  }
  const Invocation& inv = *parsed.invocation;
  if (inv.help) {
    s.out << helpFor(inv.command);
    return kExitDone;
  }
  if (inv.version) {
    s.out << kProgramName << " " << s.version << "\n";
    return kExitDone;
  }
  Presenter p(inv, s);
  service::Service service({s.shell, s.scripts, s.disk, s.clock, s.backupsRoot, s.overridesFolder});
  // The current modes come from the window server where there is one, as
  // in the window; system_profiler is asked only where there is none.
  service.setWindowServer(s.windowServer);
  switch (inv.command) {
    // The Mac is read while the install record is settled: nothing the
    // settling changes is read there, and what is read of the disk (the
    // record, the files) is read after it.
    case Command::displays: {
      // Of the system only the version, which with each display's kind
      // decides where its file goes and whether the modes can be asked:
      // the listing shows nothing else of it.
      service::EarlyRead reading(s.shell, service::Reading::displays, s.windowServer);
      settle(service, p);
      return displaysCommand(p, service.complete(reading.take()));
    }
    case Command::status: {
      service::EarlyRead reading(s.shell, service::Reading::everything, s.windowServer);
      settle(service, p);
      return statusCommand(p, service, service.complete(reading.take()));
    }
    case Command::install:
      return installCommand(inv, s, p, service);
    case Command::restore:
      return restoreCommand(inv, s, p, service);
    case Command::reinstall:
      return reinstallCommand(inv, s, p, service);
    case Command::backups:
      settle(service, p);
      return backupsCommand(p, service);
    case Command::enableDisplayResolution:
      return enableDisplayResolutionCommand(inv, s, p, service);
    case Command::modes:
      return modesCommand(inv, s, p, service);
    case Command::use:
      return useCommand(inv, s, p, service);
    case Command::keep:
      return keepCommand(inv, s, p);
    case Command::none:
      break;
  }
  return usageError(s.err, say(kNoCommand));
}

}  // namespace crispen::cli
