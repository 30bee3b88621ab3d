#include "cli/output.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_texts.h"
#include "displays/mode_choice.h"
#include "displays/picker.h"
#include "exec/text.h"
#include "service/guidance.h"
#include "status/probe.h"
#include "texts/say.h"

namespace crispen::cli {
namespace {

using json = nlohmann::ordered_json;

std::string dumped(const json& j) {
  // Names come from the display's own EDID: bad UTF-8 must not stop the
  // output.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string ids(std::uint32_t vendor, std::uint32_t product) {
  return displays::idHex(vendor) + ":" + displays::idHex(product);
}

const char* stateText(override::FileState s) {
  switch (s) {
    case override::FileState::none:
    case override::FileState::missing:
      return say(kStateNone);
    case override::FileState::matches:
      return say(kStateMatches);
    case override::FileState::changed:
      return say(kStateChanged);
    case override::FileState::notRecorded:
      return say(kStateNotRecorded);
    case override::FileState::unreadable:
      return say(kStateUnreadable);
  }
  return "";
}

const char* yesNo(bool b) { return b ? say(kYes) : say(kNo); }

std::string listLine(std::size_t index, const displays::Display& d) {
  return std::to_string(index + 1) + kFieldSeparator + shownName(displays::pickerLabel(d)) + "\n";
}

// The picker's groups, every mode kept: HiDPI, native, the rest; the
// largest first in each.
int modeGroup(const displays::DisplayMode& m) { return m.hidpi() ? 0 : m.native ? 1 : 2; }
bool listedBefore(const displays::DisplayMode& a, const displays::DisplayMode& b) {
  if (modeGroup(a) != modeGroup(b)) return modeGroup(a) < modeGroup(b);
  if (a.width != b.width) return a.width > b.width;
  if (a.height != b.height) return a.height > b.height;
  return a.refreshHz > b.refreshHz;
}

std::string hertz(double refresh) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", refresh);
  return buf;
}

json modeJson(const displays::DisplayMode& m, bool current) {
  return {{"id", m.id},
          {"width", m.width},
          {"height", m.height},
          {"pixelWidth", m.pixelWidth},
          {"pixelHeight", m.pixelHeight},
          {"refresh", m.refreshHz},
          {"native", m.native},
          {"hidpi", m.hidpi()},
          {"current", current}};
}

json orNull(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

json sizeJson(const displays::Size& size) {
  return {{"width", size.width}, {"height", size.height}};
}

const char* modesName(displays::ModesResult r) {
  switch (r) {
    case displays::ModesResult::read:
      return "read";
    case displays::ModesResult::unavailable:
      return "unavailable";
    case displays::ModesResult::notAsked:
      return "not-asked";
  }
  return "";
}

// A file that is not there is neither well formed nor not.
json wellFormedJson(const override::InstallStatus& st) {
  if (st.state == override::FileState::none || st.state == override::FileState::missing) {
    return nullptr;
  }
  return st.wellFormed;
}

json afterRestartJson(const override::InstallStatus& st) {
  json mode = nullptr;
  if (st.current) {
    const displays::CurrentMode& m = *st.current;
    mode = {{"backing", sizeJson(m.backing)},
            {"looksLike", sizeJson(m.looksLike)},
            {"refreshHz", m.refreshHz ? json(*m.refreshHz) : json(nullptr)},
            {"main", m.mainDisplay}};
  }
  return {{"path", st.path},
          {"state", override::fileStateName(st.state)},
          {"wellFormed", wellFormedJson(st)},
          {"reinstall", st.recordedFile.has_value()},
          {"mode", mode},
          {"hidpiInUse", st.hidpiInUse},
          {"note", st.line},
          {"noteState", noteState(st)}};
}

std::string afterRestartLine(const override::InstallStatus& st) {
  if (st.line.empty()) return {};
  return kDisplayIndent + say(kAfterRestart, {{"note", st.line}}) + "\n";
}

}  // namespace

std::string displaysText(const std::vector<DisplayEntry>& entries) {
  if (entries.empty()) return say(kNoDisplays);
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DisplayEntry& e = entries[i];
    const displays::Display& d = e.display;
    out += listLine(i, d);
    out += kDisplayIndent;
    out += d.kind == displays::MacKind::appleSilicon ? say(kKindAppleSilicon) : kKindIntel;
    out += kFieldSeparator;
    out += d.builtIn ? say(kBuiltInYes) : say(kBuiltInNo);
    if (!d.native) {
      out += kFieldSeparator;
      out += say(kUnknownSize);
    }
    out += "\n";
    out += kDisplayIndent;
    out +=
        say(kOverrideLine, {{"path", e.installed.path}, {"state", stateText(e.installed.state)}});
    out += "\n";
    out += afterRestartLine(e.afterRestart);
  }
  return out;
}

std::string displaysJson(const std::vector<DisplayEntry>& entries, displays::ModesResult modes) {
  json list = json::array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const displays::Display& d = entries[i].display;
    json native = nullptr;
    if (d.native) native = {{"width", d.native->width}, {"height", d.native->height}};
    list.push_back({{"index", i + 1},
                    {"name", d.name},
                    {"vendorId", d.vendorId},
                    {"productId", d.productId},
                    {"ids", ids(d.vendorId, d.productId)},
                    {"native", native},
                    {"builtIn", d.builtIn},
                    {"kind", d.kind == displays::MacKind::appleSilicon ? "apple-silicon" : "intel"},
                    {"override",
                     {{"path", entries[i].installed.path},
                      {"state", override::fileStateName(entries[i].installed.state)}}},
                    {"afterRestart", afterRestartJson(entries[i].afterRestart)}});
  }
  return dumped({{"currentModes", modesName(modes)}, {"displays", list}});
}

std::string statusText(const SystemFacts& f, const override::InstallPlan& plan,
                       const std::vector<DisplayEntry>& entries) {
  std::string out;
  const auto line = [&out](const texts::Message& m, std::initializer_list<texts::Fill> fills) {
    out += say(m, fills);
    out += "\n";
  };
  line(kHostNameLine, {{"name", f.hostName}});
  line(kVersionLine, {{"version", f.version}, {"build", f.build}});
  line(kArchitectureLine,
       {{"architecture", f.architecture.empty() ? say(kUnknownArchitecture) : f.architecture},
        {"kind", f.appleSilicon ? say(kKindAppleSilicon) : kKindIntel}});
  // As the window's lights: SIP on, or the preference off, is a fault only
  // where the install needs otherwise.
  line(kSipLine, {{"state", say(service::sipLight(f.sipDisabled, plan).text)}});
  line(kDrLine,
       {{"state", say(service::displayResolutionLight(f.displayResolutionEnabled, plan).text)}});
  line(kFolderLine, {{"path", plan.overridesFolder}});
  line(kSipNeededLine, {{"answer", yesNo(plan.sipMustBeDisabled)}});
  line(kDrNeededLine, {{"answer", yesNo(plan.displayResolutionRequired)}});
  line(kRemountLine, {{"answer", yesNo(plan.remountSystemVolume)}});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += listLine(i, entries[i].display);
    const std::string after = afterRestartLine(entries[i].afterRestart);
    out += after.empty() ? kDisplayIndent + std::string(say(kAfterRestartNothing)) + "\n" : after;
  }
  return out;
}

std::string statusJson(const SystemFacts& f, const override::InstallPlan& plan,
                       const std::vector<DisplayEntry>& entries, displays::ModesResult modes) {
  json list = json::array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const displays::Display& d = entries[i].display;
    list.push_back({{"index", i + 1},
                    {"name", d.name},
                    {"ids", ids(d.vendorId, d.productId)},
                    {"afterRestart", afterRestartJson(entries[i].afterRestart)}});
  }
  return dumped({{"hostName", f.hostName},
                 {"version", f.version},
                 {"build", f.build},
                 {"architecture", f.architecture.empty() ? json(nullptr) : json(f.architecture)},
                 {"appleSilicon", f.appleSilicon},
                 {"sipDisabled", f.sipDisabled},
                 {"displayResolutionEnabled", f.displayResolutionEnabled},
                 {"plan",
                  {{"overridesFolder", plan.overridesFolder},
                   {"sipMustBeDisabled", plan.sipMustBeDisabled},
                   {"displayResolutionRequired", plan.displayResolutionRequired},
                   {"remountSystemVolume", plan.remountSystemVolume},
                   {"fileMayBeIgnored", plan.fileMayBeIgnored}}},
                 {"currentModes", modesName(modes)},
                 {"displays", list}});
}

std::string backupsText(const std::vector<override::InstallRecord>& records) {
  if (records.empty()) return say(kNoRecords);
  std::string out;
  for (const override::InstallRecord& r : records) {
    const std::string head = r.when + kFieldSeparator + shownName(r.displayName) + kFieldSeparator +
                             ids(r.vendorId, r.productId);
    out += r.pending ? say(kRecordPending, {{"record", head}}) : head;
    out += "\n";
    const auto field = [&out](const std::string& line) { out += kDisplayIndent + line + "\n"; };
    field(say(kRecordInstalled, {{"path", r.installedPath}}));
    field(say(kRecordSha, {{"digest", r.installedSha256}}));
    field(r.backupPath ? say(kRecordBackup, {{"path", *r.backupPath}}) : say(kRecordNoBackup));
    if (r.installedCopy) field(say(kRecordCopy, {{"path", *r.installedCopy}}));
  }
  return out;
}

std::string backupsJson(const std::string& manifestPath,
                        const std::vector<override::InstallRecord>& records) {
  json list = json::array();
  for (const override::InstallRecord& r : records) {
    list.push_back({{"when", withOffset(r.when)},
                    {"vendorId", r.vendorId},
                    {"productId", r.productId},
                    {"ids", ids(r.vendorId, r.productId)},
                    {"displayName", r.displayName},
                    {"installedPath", r.installedPath},
                    {"installedSha256", r.installedSha256},
                    {"backupPath", orNull(r.backupPath)},
                    {"installedCopy", orNull(r.installedCopy)},
                    {"pending", r.pending}});
  }
  return dumped({{"manifest", manifestPath}, {"records", list}});
}

std::string dryRunText(const std::string& installedPath, const std::string& fileText,
                       const std::string& source, const std::string& placeholderFolder) {
  std::string out = say(kDryRunFile, {{"path", installedPath}}) + "\n" + fileText;
  if (!fileText.empty() && fileText.back() != '\n') out += "\n";
  out += "\n";
  out += say(kDryRunScript, {{"folder", placeholderFolder}}) + "\n" + source + "\n\n" +
         say(kDryRunNothingChanged) + "\n";
  return out;
}

std::string selectionError(const std::string& selector,
                           const std::vector<displays::Display>& displays,
                           const std::vector<std::size_t>& matches) {
  std::string out;
  std::vector<std::size_t> shown = matches;
  if (matches.empty()) {
    out = say(kNoDisplayMatch, {{"selector", selector}});
    for (std::size_t i = 0; i < displays.size(); ++i) shown.push_back(i);
    if (displays.empty()) out += std::string(kListIndent) + say(kNoDisplays);
  } else {
    out = say(kAmbiguous, {{"selector", selector}});
  }
  for (const std::size_t i : shown) out += kListIndent + listLine(i, displays[i]);
  return out;
}

const char* noteState(const override::InstallStatus& st) {
  using override::FileState;
  switch (st.state) {
    case FileState::unreadable:
      return "unreadable";
    case FileState::missing:
      return "missing";
    case FileState::changed:
      return st.wellFormed ? "changed" : "damaged";
    case FileState::matches:
    case FileState::notRecorded:
      if (!st.wellFormed) return "damaged";
      break;
    case FileState::none:
      break;
  }
  if (st.hidpiInUse && st.current) return "hidpi-in-use";
  if (st.state == FileState::none) {
    return st.modes == displays::ModesResult::unavailable ? "modes-unavailable" : "none";
  }
  if (st.current) return "hidpi-not-in-use";
  return st.modes == displays::ModesResult::notAsked ? "installed" : "mode-unknown";
}

std::string shownName(const std::string& name) { return exec::printableText(name); }

std::string modesText(const std::vector<ModesEntry>& entries) {
  if (entries.empty()) return say(kNoDisplays);
  std::string out;
  for (const ModesEntry& e : entries) {
    out += listLine(e.index, e.display);
    if (!e.online) {
      out += kDisplayIndent + std::string(say(kNotListedByWindowServer)) + "\n";
      continue;
    }
    std::vector<displays::DisplayMode> modes = e.online->modes;
    std::stable_sort(modes.begin(), modes.end(), listedBefore);
    if (modes.empty()) out += kDisplayIndent + std::string(say(kNoModesListed)) + "\n";
    for (const displays::DisplayMode& m : modes) {
      out += kDisplayIndent + displays::modeLabel(m, m.id == e.online->currentModeId);
      out += kFieldSeparator + say(kPixels, {{"width", std::to_string(m.pixelWidth)},
                                             {"height", std::to_string(m.pixelHeight)}});
      if (m.refreshHz > 0) out += kFieldSeparator + hertz(m.refreshHz) + " Hz";
      if (m.native) out += kFieldSeparator + std::string(say(kNativeMark));
      out += kFieldSeparator + std::string("ID ") + std::to_string(m.id) + "\n";
    }
  }
  return out;
}

std::string modesJson(const std::vector<ModesEntry>& entries) {
  json list = json::array();
  for (const ModesEntry& e : entries) {
    const displays::Display& d = e.display;
    json item = {{"index", e.index + 1},
                 {"name", d.name},
                 {"ids", ids(d.vendorId, d.productId)},
                 {"online", e.online.has_value()}};
    if (e.online) {
      const displays::OnlineDisplay& o = *e.online;
      json modes = json::array();
      for (const displays::DisplayMode& m : o.modes) {
        modes.push_back(modeJson(m, m.id == o.currentModeId));
      }
      item["id"] = o.id;
      item["vendor"] = o.vendor;
      item["product"] = o.product;
      item["serial"] = o.serial;
      item["builtIn"] = o.builtIn;
      item["current"] = o.current() ? json(o.currentModeId) : json(nullptr);
      item["modes"] = modes;
    } else {
      for (const char* key : {"id", "vendor", "product", "serial", "builtIn", "current", "modes"}) {
        item[key] = nullptr;
      }
    }
    list.push_back(item);
  }
  return dumped({{"displays", list}});
}

std::string modeJsonText(const displays::DisplayMode& mode, bool current) {
  return modeJson(mode, current).dump();
}

std::optional<std::string> stepName(override::Step step) {
  switch (step) {
    case override::Step::preconditions:
      return "preconditions";
    case override::Step::display:
      return "display";
    case override::Step::writeFile:
      return "write-file";
    case override::Step::target:
      return "target";
    case override::Step::backup:
      return "backup";
    case override::Step::record:
      return "record";
    case override::Step::copy:
      return "copy";
    case override::Step::check:
      return "check";
    case override::Step::finished:
      break;
  }
  return std::nullopt;
}

OutcomeReport reportOf(const std::string& command, const service::Outcome& o) {
  OutcomeReport r;
  r.command = command;
  switch (o.ending) {
    case service::Ending::done:
      r.outcome = "done";
      break;
    case service::Ending::cancelled:
      r.outcome = "cancelled";
      break;
    case service::Ending::failed:
      r.outcome = "failed";
      break;
    case service::Ending::refused:
      r.outcome = "refused";
      break;
  }
  r.exitStatus = o.exitStatus;
  if (o.ending != service::Ending::done) r.step = stepName(o.step);
  r.headline = o.headline;
  r.cause = o.body;
  return r;
}

std::string outcomeJson(const OutcomeReport& r, const std::string& details) {
  json j = {{"command", r.command},
            {"outcome", r.outcome},
            {"exitStatus", r.exitStatus},
            {"step", r.step ? json(*r.step) : json(nullptr)},
            {"headline", r.headline.empty() ? json(nullptr) : json(r.headline)},
            {"cause", r.cause.empty() ? json(nullptr) : json(r.cause)}};
  const json more = json::parse(details, nullptr, false);
  if (more.is_object()) {
    for (auto it = more.begin(); it != more.end(); ++it) j[it.key()] = it.value();
  }
  return dumped(j);
}

std::string withOffset(const std::string& localTime) {
  struct tm t {};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char rest = 0;
  if (localTime.size() != 19 || std::sscanf(localTime.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year,
                                            &month, &day, &hour, &minute, &second, &rest) != 6) {
    return localTime;
  }
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  const time_t at = mktime(&t);
  struct tm local {};
  if (at == static_cast<time_t>(-1) || localtime_r(&at, &local) == nullptr) return localTime;
  char zone[8];
  if (std::strftime(zone, sizeof zone, "%z", &local) != 5) return localTime;
  // ISO 8601's extended form: "+0800" as "+08:00".
  return localTime + std::string(zone, 3) + ":" + std::string(zone + 3, 2);
}

}  // namespace crispen::cli
