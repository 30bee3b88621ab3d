#include "cli/output.h"

#include <nlohmann/json.hpp>

#include "cli/cli_texts.h"
#include "displays/picker.h"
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
  return std::to_string(index + 1) + kFieldSeparator + displays::pickerLabel(d) + "\n";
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
          {"wellFormed", st.wellFormed},
          {"reinstall", st.recordedFile.has_value()},
          {"mode", mode},
          {"hidpiInUse", st.hidpiInUse},
          {"note", st.line}};
}

std::string afterRestartLine(const override::InstallStatus& st) {
  if (st.line.empty()) return {};
  return kDisplayIndent + std::string(say(kAfterRestartLabel)) + st.line + "\n";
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
    out += say(kOverrideLabel) + e.installed.path + say(kStateOpen) + stateText(e.installed.state) +
           say(kStateClose) + "\n";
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
  out += say(kHostNameLabel) + f.hostName + "\n";
  out += say(kVersionLabel) + f.version + say(kBuildOpen) + f.build + say(kBuildClose) + "\n";
  out += say(kArchitectureLabel);
  out += f.architecture.empty() ? say(kUnknownArchitecture) : f.architecture;
  out += say(kStateOpen);
  out += f.appleSilicon ? say(kKindAppleSilicon) : kKindIntel;
  out += say(kStateClose);
  out += "\n";
  out += say(kSipLabel);
  out += f.sipDisabled ? say(status::kSipOff) : say(status::kSipOn);
  out += "\n";
  out += say(kDrLabel);
  out += f.displayResolutionEnabled ? say(status::kDrOn) : say(status::kDrOff);
  out += "\n";
  out += say(kFolderLabel) + plan.overridesFolder + "\n";
  out += say(kSipNeededLabel);
  out += yesNo(plan.sipMustBeDisabled);
  out += "\n";
  out += say(kDrNeededLabel);
  out += yesNo(plan.displayResolutionRequired);
  out += "\n";
  out += say(kRemountLabel);
  out += yesNo(plan.remountSystemVolume);
  out += "\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += listLine(i, entries[i].display);
    const std::string line = afterRestartLine(entries[i].afterRestart);
    out += line.empty()
               ? kDisplayIndent + std::string(say(kAfterRestartLabel)) + say(kNothingToSay) + "\n"
               : line;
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
    out +=
        r.when + kFieldSeparator + r.displayName + kFieldSeparator + ids(r.vendorId, r.productId);
    if (r.pending) out += say(kRecordPending);
    out += "\n";
    out += kDisplayIndent + std::string(say(kRecordInstalledLabel)) + r.installedPath + "\n";
    out += kDisplayIndent + std::string(say(kRecordShaLabel)) + r.installedSha256 + "\n";
    out += kDisplayIndent + std::string(say(kRecordBackupLabel)) +
           r.backupPath.value_or(say(kRecordNoBackup)) + "\n";
    if (r.installedCopy) {
      out += kDisplayIndent + std::string(say(kRecordCopyLabel)) + *r.installedCopy + "\n";
    }
  }
  return out;
}

std::string backupsJson(const std::string& manifestPath,
                        const std::vector<override::InstallRecord>& records) {
  json list = json::array();
  for (const override::InstallRecord& r : records) {
    list.push_back({{"when", r.when},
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
  std::string out = say(kDryRunFileHead) + installedPath + "\n" + fileText;
  if (!fileText.empty() && fileText.back() != '\n') out += "\n";
  out += "\n";
  out += say(kDryRunScriptHead) + std::string(say(kDryRunPlaceholderHead)) + placeholderFolder +
         say(kDryRunPlaceholderTail) + "\n" + source + "\n\n" + say(kDryRunNothingChanged) + "\n";
  return out;
}

std::string selectionError(const std::string& selector,
                           const std::vector<displays::Display>& displays,
                           const std::vector<std::size_t>& matches) {
  std::string out;
  std::vector<std::size_t> shown = matches;
  if (matches.empty()) {
    out = say(kNoDisplayMatchHead) + selector + say(kNoDisplayMatchTail);
    for (std::size_t i = 0; i < displays.size(); ++i) shown.push_back(i);
    if (displays.empty()) out += std::string(kListIndent) + say(kNoDisplays);
  } else {
    out = kAmbiguousHead + selector + say(kAmbiguousTail);
  }
  for (const std::size_t i : shown) out += kListIndent + listLine(i, displays[i]);
  return out;
}

}  // namespace crispen::cli
