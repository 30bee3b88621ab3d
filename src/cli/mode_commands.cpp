#include "cli/mode_commands.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/cli_texts.h"
#include "cli/output.h"
#include "displays/mode_choice.h"
#include "displays/mode_switch_texts.h"
#include "exec/platform.h"
#include "exec/text.h"
#include "keep/agent_main.h"
#include "keep/kept_modes.h"
#include "keep/launch_agent.h"
#include "keep/paths.h"
#include "service/mode_switch.h"
#include "service/service_texts.h"
#include "texts/say.h"

namespace crispen::cli {
namespace {

using json = nlohmann::ordered_json;
using displays::ModeTrial;

keep::KeepPaths keepPaths(const Seams& s) {
  return keep::KeepPaths{s.home.empty() ? keep::userHome() : s.home};
}

std::string crispenctlPath(const Seams& s) {
  return s.executable.empty() ? exec::platform::executablePath() : s.executable;
}

keep::AgentSetup agentSetup(const Seams& s) {
  return keep::AgentSetup{keepPaths(s), static_cast<unsigned>(::getuid()), crispenctlPath(s)};
}

// The listing the refresh made beside the registry read (the service
// has the window server this command was checked to have).
void takeListing(service::ModeSwitch& modes, const service::Snapshot& snap) {
  if (snap.windowServer) modes.take(*snap.windowServer);
}

json modeOrNull(const std::optional<displays::DisplayMode>& mode, std::uint64_t currentId) {
  if (!mode) return nullptr;
  return json::parse(modeJsonText(*mode, mode->id == currentId));
}

// What `use` adds to its outcome object.
struct UseDetails {
  std::optional<Chosen> chosen;
  std::optional<displays::OnlineDisplay> online;
  std::optional<displays::DisplayMode> mode;
  std::optional<displays::DisplayMode> previous;
  std::optional<ModeTrial::State> trial;
  std::optional<service::Remembered> remembered;
  std::string keptModesPath;
  // Where a failure of the window server stopped: "switch" (the switch or
  // the trial's start), "trial" (its keep or its revert).
  std::optional<std::string> step;

  std::string text() const {
    json j;
    if (step) j["step"] = *step;
    if (chosen && chosen->display) {
      j["display"] = {{"index", chosen->index + 1},
                      {"name", chosen->display->name},
                      {"ids", displays::idHex(chosen->display->vendorId) + ":" +
                                  displays::idHex(chosen->display->productId)},
                      {"id", online ? json(online->id) : json(nullptr)}};
    } else {
      j["display"] = nullptr;
    }
    const std::uint64_t now = online ? online->currentModeId : 0;
    j["mode"] = modeOrNull(mode, now);
    j["previousMode"] = modeOrNull(previous, now);
    j["trial"] = trial ? json(trialName(*trial)) : json(nullptr);
    if (remembered) {
      j["remembered"] = {
          {"written", remembered->written},
          {"path", keptModesPath},
          {"problem", remembered->text.empty() ? json(nullptr) : json(remembered->text)}};
    } else {
      j["remembered"] = nullptr;
    }
    return j.dump();
  }

  static const char* trialName(ModeTrial::State state) {
    switch (state) {
      case ModeTrial::State::kept:
        return "kept";
      case ModeTrial::State::revertedByUser:
        return "reverted-by-user";
      case ModeTrial::State::revertedByTimer:
        return "reverted-by-timer";
      case ModeTrial::State::failed:
        return "failed";
      case ModeTrial::State::notStarted:
      case ModeTrial::State::running:
        break;
    }
    return "running";
  }
};

// Keep on: the property list that `keep on` writes is in place (whether
// launchd runs the agent now or at the next login).
bool keepIsOn(Seams& s) {
  const keep::AgentSetup setup = agentSetup(s);
  if (!setup.paths.known() || setup.crispenctl.empty()) return false;
  keep::LaunchAgent agent(s.shell, s.disk, setup);
  return agent.status().list == keep::AgentStatus::List::ours;
}

// After a mode was kept: recorded for the agent when keep is on.
void remember(Seams& s, Presenter& p, UseDetails& details) {
  const keep::KeepPaths paths = keepPaths(s);
  if (!paths.known() || !keepIsOn(s)) return;
  const keep::KeptModesStore store(s.disk, paths.keptModes());
  details.keptModesPath = store.path();
  details.remembered = service::rememberKept(true, store, *details.online, *details.mode);
  if (details.remembered->written) {
    p.text() << say(kKeptRemembered) << "\n";
    if (!details.remembered->text.empty()) p.notes() << details.remembered->text << "\n";
  } else {
    p.error(details.remembered->text);
  }
}

// The trial's question on the terminal until it is answered or its time is
// up: a "y" keeps, any other line or the end of the input goes back.
void askDuringTrial(Seams& s, Presenter& p, ModeTrial& trial) {
  p.prompt() << trial.countdownText() << "\n"
             << say(displays::kTrialTitle) << kUsePrompt << std::flush;
  StreamAnswers fallback(s.in);
  Answers& answers = s.answers ? *s.answers : fallback;
  while (trial.running()) {
    std::string line;
    const Answers::Got got = answers.next(trial.untilNextChange(), line);
    if (got == Answers::Got::timedOut) {
      if (trial.tick()) p.prompt() << "\n";
      continue;
    }
    if (got == Answers::Got::ended) p.prompt() << "\n";
    const displays::ModeResult result =
        got == Answers::Got::line && isYes(line) ? trial.keep() : trial.revert();
    if (result) break;  // the trial says why in its outcome
  }
}

}  // namespace

int modesCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service) {
  exec::SystemSteadyClock systemClock;
  service::ModeSwitch modes(s.windowServer, s.steadyClock ? *s.steadyClock : systemClock);
  if (!modes.known()) {
    return finish(p, "modes",
                  made(service::Ending::failed, kExitFailed, say(service::kNoWindowServer)));
  }
  const service::Snapshot snap = service.refresh(service::Reading::modeSwitch);
  std::vector<std::size_t> shown;
  if (!inv.display.empty()) {
    const Chosen chosen = chooseDisplay(p, s, "modes", snap.displays, inv.display);
    if (chosen.status) return *chosen.status;
    shown.push_back(chosen.index);
  } else {
    for (std::size_t i = 0; i < snap.displays.size(); ++i) shown.push_back(i);
  }
  takeListing(modes, snap);
  if (std::optional<std::string> why = modes.whyUnavailable()) {
    return finish(p, "modes", made(service::Ending::failed, kExitFailed, std::move(*why)));
  }
  std::vector<ModesEntry> entries;
  for (const std::size_t i : shown) {
    entries.push_back({i, snap.displays[i], modes.modesFor(snap.displays[i]).online});
  }
  p.text() << modesText(entries);
  p.document(modesJson(entries));
  return kExitDone;
}

int useCommand(const Invocation& inv, Seams& s, Presenter& p, service::Service& service) {
  exec::SystemSteadyClock systemClock;
  service::ModeSwitch modes(s.windowServer, s.steadyClock ? *s.steadyClock : systemClock);
  UseDetails details;
  if (!modes.known()) {
    return finish(p, "use",
                  made(service::Ending::failed, kExitFailed, say(service::kNoWindowServer),
                       say(service::kModeSwitchFailedTitle)),
                  details.text());
  }
  const service::Snapshot snap = service.refresh(service::Reading::modeSwitch);
  const Chosen chosen = chooseDisplay(p, s, "use", snap.displays, inv.display);
  if (chosen.status) return *chosen.status;
  details.chosen = chosen;

  takeListing(modes, snap);
  const service::ModeChoice choice =
      modes.choose(*chosen.display, service::ModeRequest{inv.looksLike, inv.modeId});
  if (modes.listed()) details.online = modes.modesFor(*chosen.display).online;
  if (choice.refused) return finish(p, "use", *choice.refused, details.text());
  details.online = choice.display;
  details.mode = choice.mode;
  if (const displays::DisplayMode* current = choice.display.current()) details.previous = *current;

  if (inv.yes) {
    const service::Outcome o = modes.use(choice);
    if (o.ending == service::Ending::failed) details.step = "switch";
    if (o.ending == service::Ending::done) {
      details.online->currentModeId = choice.mode.id;
      p.text() << o.headline << "\n";
      remember(s, p, details);
    }
    return finish(p, "use", o, details.text());
  }
  // Nobody to ask: nothing is switched, for a switch nobody can keep or
  // see may leave a black screen until the timer.
  if (!s.inputIsTerminal) {
    return finish(p, "use", made(service::Ending::refused, kExitRefused, say(kUseNotATerminal)),
                  details.text());
  }
  service::Outcome failure;
  service::RunningTrial trial =
      modes.startTrial(choice, failure, std::chrono::seconds(inv.keepFor));
  if (!trial.trial) {
    if (failure.ending == service::Ending::failed) details.step = "switch";
    return finish(p, "use", failure, details.text());
  }
  askDuringTrial(s, p, *trial.trial);
  details.trial = trial.trial->state();
  const std::optional<service::Outcome> o = service::ModeSwitch::trialOutcome(trial);
  // askDuringTrial() returns once the trial is over; a trial still running
  // here would be a fault of this program, not an outcome to print.
  if (!o) return kExitFailed;
  if (o->ending == service::Ending::failed) {
    details.step = "trial";
    return finish(p, "use", *o, details.text());
  }
  if (o->ending == service::Ending::done) details.online->currentModeId = choice.mode.id;
  // Kept or gone back: the log line of the window, as the result.
  p.text() << o->headline << "\n";
  if (o->ending == service::Ending::done) remember(s, p, details);
  p.document(outcomeJson(reportOf("use", *o), details.text()));
  return o->exitStatus;
}

int keepCommand(const Invocation& inv, Seams& s, Presenter& p) {
  const keep::AgentSetup setup = agentSetup(s);
  if (!setup.paths.known()) {
    return finish(p, "keep", made(service::Ending::failed, kExitFailed, say(kNoHome)));
  }
  if (inv.keep == KeepAction::agent) {
    displays::WindowServer* server = s.windowServer;
    if (!server) {
      p.error(say(service::kNoWindowServer));
      return kExitFailed;
    }
    return keep::agentMain(*server, setup.paths);
  }
  keep::LaunchAgent agent(s.shell, s.disk, setup);
  json j;
  j["action"] = inv.keep == KeepAction::on ? "on" : inv.keep == KeepAction::off ? "off" : "status";
  j["label"] = keep::agentLabel();
  j["plist"] = setup.plistPath();
  j["keptModes"] = setup.paths.keptModes();
  j["log"] = setup.paths.agentLog();

  if (inv.keep == KeepAction::on || inv.keep == KeepAction::off) {
    if (inv.keep == KeepAction::on && setup.crispenctl.empty()) {
      return finish(p, "keep", made(service::Ending::failed, kExitFailed, say(kNoExecutablePath)),
                    j.dump());
    }
    const keep::AgentOutcome o = inv.keep == KeepAction::on ? agent.on() : agent.off();
    const std::string said = inv.keep == KeepAction::on ? keep::onText(o) : keep::offText(o);
    if (o.done()) {
      p.text() << said << "\n";
      service::Outcome done;
      done.headline = said;
      j["on"] = inv.keep == KeepAction::on;
      return finish(p, "keep", done, j.dump());
    }
    service::Outcome failed = made(service::Ending::failed, kExitFailed, said);
    failed.step = override::Step::finished;
    j["on"] = nullptr;
    const int status = finish(p, "keep", failed, j.dump());
    if (o.run.spawnError != 0 || o.run.status != 0) {
      p.diagnose(
          say(kLaunchctlStatus,
              {{"status", std::to_string(o.run.status)},
               {"errors", exec::trimmed(o.run.errors.empty() ? o.run.output : o.run.errors)}}));
    }
    return status;
  }

  const keep::AgentStatus st = agent.status();
  const std::string said = keep::statusText(st, setup);
  p.text() << said << "\n";
  j["on"] = st.on();
  j["loaded"] = st.known ? json(st.loaded) : json(nullptr);
  j["list"] = st.list == keep::AgentStatus::List::ours    ? "ours"
              : st.list == keep::AgentStatus::List::other ? "other"
                                                          : "missing";
  const keep::KeptModesStore store(s.disk, setup.paths.keptModes());
  const keep::KeptModes kept = store.load();
  json entries = json::array();
  for (const keep::KeptMode& k : kept.entries) {
    entries.push_back({{"vendor", k.vendor},
                       {"product", k.product},
                       {"serial", k.serial},
                       {"width", k.width},
                       {"height", k.height},
                       {"pixelWidth", k.pixelWidth},
                       {"pixelHeight", k.pixelHeight},
                       {"refresh", k.refreshHz}});
  }
  j["kept"] =
      kept.state == keep::KeptModes::State::read || kept.state == keep::KeptModes::State::missing
          ? entries
          : json(nullptr);
  const std::string problem = keep::keptModesProblem(kept, store.path());
  j["keptProblem"] = problem.empty() ? json(nullptr) : json(problem);
  if (!problem.empty()) p.notes() << problem << "\n";
  service::Outcome done;
  done.headline = said;
  return finish(p, "keep", done, j.dump());
}

}  // namespace crispen::cli
