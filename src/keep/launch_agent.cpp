#include "keep/launch_agent.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "exec/text.h"
#include "keep/keep_texts.h"
#include "texts/language.h"
#include "texts/say.h"

namespace crispen::keep {
namespace {

// launchd refuses a list that others may write; it reads it as the user.
constexpr unsigned kListMode = 0644;
constexpr unsigned kAgentsFolderMode = 0755;
constexpr unsigned kLogFolderMode = 0700;

std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

AgentOutcome fileFailure(AgentOutcome::Step step, std::string path, int error) {
  AgentOutcome o;
  o.failedAt = step;
  o.path = std::move(path);
  o.error = error;
  return o;
}

AgentOutcome runFailure(AgentOutcome::Step step, exec::ShellResult run) {
  AgentOutcome o;
  o.failedAt = step;
  o.run = std::move(run);
  return o;
}

bool ran(const exec::ShellResult& r) { return r.spawnError == 0; }

// What went wrong, for the step that failed.
std::string failureText(const AgentOutcome& o) {
  using Step = AgentOutcome::Step;
  std::string out;
  const auto file = [&](const crispen::texts::Message& step) {
    out = say(step, {{"path", o.path}, {"reason", ::strerror(o.error)}});
  };
  const auto tool = [&](const crispen::texts::Message& step) {
    if (!ran(o.run)) {
      out = say(texts::kStepNoLaunchctl, {{"reason", ::strerror(o.run.spawnError)}});
      return;
    }
    out = say(step, {{"status", std::to_string(o.run.status)}});
    const std::string words = exec::trimmed(o.run.errors.empty() ? o.run.output : o.run.errors);
    if (!words.empty()) out = say(texts::kStepToolSaid, {{"step", out}, {"words", words}});
  };
  switch (o.failedAt) {
    case Step::none:
      break;
    case Step::makeFolder:
      file(texts::kStepMakeFolder);
      break;
    case Step::writeList:
      file(texts::kStepWriteList);
      break;
    case Step::removeList:
      file(texts::kStepRemoveList);
      break;
    case Step::load:
      tool(texts::kStepLoad);
      break;
    case Step::unload:
      tool(texts::kStepUnload);
      break;
  }
  return out;
}

}  // namespace

std::string agentLabel() { return std::string(crispen::texts::kBundleIdentifier) + ".keep"; }

std::string AgentSetup::plistPath() const {
  return paths.launchAgents() + "/" + agentLabel() + ".plist";
}
std::string AgentSetup::domain() const { return "gui/" + std::to_string(uid); }
std::string AgentSetup::service() const { return domain() + "/" + agentLabel(); }

AgentSetup userAgentSetup(std::string crispenctl) {
  return AgentSetup{userKeepPaths(), static_cast<unsigned>(::getuid()), std::move(crispenctl)};
}

std::string agentPlist(const AgentSetup& setup) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "\t<key>KeepAlive</key>\n"
         "\t<dict>\n"
         "\t\t<key>SuccessfulExit</key>\n"
         "\t\t<false/>\n"
         "\t</dict>\n"
         "\t<key>Label</key>\n"
         "\t<string>" +
         xmlEscaped(agentLabel()) +
         "</string>\n"
         "\t<key>ProgramArguments</key>\n"
         "\t<array>\n"
         "\t\t<string>" +
         xmlEscaped(setup.crispenctl) +
         "</string>\n"
         "\t\t<string>keep</string>\n"
         "\t\t<string>--agent</string>\n"
         "\t</array>\n"
         "\t<key>RunAtLoad</key>\n"
         "\t<true/>\n"
         "\t<key>StandardErrorPath</key>\n"
         "\t<string>" +
         xmlEscaped(setup.paths.agentErrors()) +
         "</string>\n"
         "</dict>\n"
         "</plist>\n";
}

LaunchAgent::LaunchAgent(exec::Shell& shell, exec::Disk& disk, AgentSetup setup)
    : shell_(&shell), disk_(&disk), setup_(std::move(setup)) {}

exec::ShellResult LaunchAgent::launchctl(std::vector<std::string> arguments) {
  return shell_->syncShellCapturingErrors(kLaunchctl, std::move(arguments));
}

AgentStatus LaunchAgent::status() {
  AgentStatus s;
  s.print = launchctl({"print", setup_.service()});
  s.known = ran(s.print);
  s.loaded = s.known && s.print.status == 0;
  const exec::ReadResult read = disk_->readFile(setup_.plistPath());
  if (read.bytes) {
    s.list = *read.bytes == agentPlist(setup_) ? AgentStatus::List::ours : AgentStatus::List::other;
  } else if (disk_->kindOf(setup_.plistPath()) != exec::EntryKind::none) {
    s.list = AgentStatus::List::other;  // a link, a folder: not ours
  }
  return s;
}

AgentOutcome LaunchAgent::on() {
  using Step = AgentOutcome::Step;
  if (!setup_.paths.known()) return fileFailure(Step::makeFolder, setup_.paths.home, ENOENT);
  const std::string list = setup_.plistPath();
  if (const int e = disk_->makeFolders(setup_.paths.launchAgents(), kAgentsFolderMode); e != 0) {
    return fileFailure(Step::makeFolder, setup_.paths.launchAgents(), e);
  }
  // launchd opens the error log itself but makes no folder for it.
  if (const int e = disk_->makeFolders(setup_.paths.logFolder(), kLogFolderMode); e != 0) {
    return fileFailure(Step::makeFolder, setup_.paths.logFolder(), e);
  }
  const std::string bytes = agentPlist(setup_);
  const exec::ReadResult before = disk_->readFile(list);
  const bool changed = !before.bytes || *before.bytes != bytes;
  if (changed) {
    if (const int e = disk_->writeFile(list, bytes, kListMode); e != 0) {
      return fileFailure(Step::writeList, list, e);
    }
  }
  const exec::ShellResult print = launchctl({"print", setup_.service()});
  if (!ran(print)) return runFailure(Step::load, print);
  if (print.status == 0) {
    if (!changed) return {};
    const exec::ShellResult out = launchctl({"bootout", setup_.service()});
    if (!ran(out) || out.status != 0) return runFailure(Step::unload, out);
  }
  const exec::ShellResult in = launchctl({"bootstrap", setup_.domain(), list});
  if (!ran(in) || in.status != 0) {
    AgentOutcome o = runFailure(Step::load, in);
    // What this call wrote goes again; a list that was there as it is stays
    // (the next login loads it, as it would have).
    if (changed) o.listLeft = disk_->removeAll(list) != 0;
    return o;
  }
  return {};
}

AgentOutcome LaunchAgent::off() {
  using Step = AgentOutcome::Step;
  const exec::ShellResult print = launchctl({"print", setup_.service()});
  if (!ran(print)) return runFailure(Step::unload, print);
  if (print.status == 0) {
    const exec::ShellResult out = launchctl({"bootout", setup_.service()});
    if (!ran(out)) return runFailure(Step::unload, out);
    // A bootout that fails because the agent had just gone is no failure:
    // what counts is that nothing is loaded afterwards.
    if (out.status != 0) {
      const exec::ShellResult again = launchctl({"print", setup_.service()});
      if (!ran(again) || again.status == 0) return runFailure(Step::unload, out);
    }
  }
  if (setup_.paths.known()) {
    if (const int e = disk_->removeAll(setup_.plistPath()); e != 0) {
      return fileFailure(Step::removeList, setup_.plistPath(), e);
    }
  }
  return {};
}

std::string onText(const AgentOutcome& o) {
  if (o.done()) return say(texts::kOnDone);
  return std::string(say(texts::kOnFailed)) + failureText(o);
}

std::string offText(const AgentOutcome& o) {
  if (o.done()) return say(texts::kOffDone);
  return std::string(say(texts::kOffFailed)) + failureText(o);
}

std::string statusText(const AgentStatus& s, const AgentSetup& setup) {
  if (!s.known) return say(texts::kStatusUnknown);
  if (s.loaded) {
    switch (s.list) {
      case AgentStatus::List::ours:
        return say(texts::kStatusOn);
      case AgentStatus::List::missing:
        return std::string(say(texts::kStatusListMissing)) + setup.plistPath();
      case AgentStatus::List::other:
        return std::string(say(texts::kStatusListOther)) + setup.plistPath();
    }
  }
  return say(s.list == AgentStatus::List::missing ? texts::kStatusOff : texts::kStatusNotLoaded);
}

}  // namespace crispen::keep
