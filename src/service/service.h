// The one thing both front ends call: it reads the Mac once per refresh into
// a snapshot, decides what each action takes, runs it through the engine
// and hands back one outcome with its headline and exit status. The window
// and crispenctl only present snapshots and outcomes.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exec/clock.h"
#include "exec/disk.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "override/backup_store.h"
#include "override/engine.h"
#include "override/override_file.h"
#include "service/outcome.h"
#include "service/read_once_disk.h"
#include "service/snapshot.h"

namespace crispen::service {

struct Seams {
  exec::Shell& shell;
  exec::ScriptRunner& scripts;
  exec::Disk& disk;
  exec::Clock& clock;
  // The Backups folder (BackupStore::defaultRoot() in production).
  std::string backupsRoot;
  // Where override files go; empty in production: each plan's own folder.
  std::string overridesFolder;
};

// How much of the Mac a refresh reads.
enum class Reading {
  everything,
  // The version, the registry and the modes: what the display listing needs.
  displays,
  // The facts and the registry, for an action that reads its own files
  // right before it acts: no modes, no manifest, no views.
  action,
  // The registry and the window server's listing, read at the same time:
  // what listing or switching a display's modes needs, nothing else.
  modeSwitch,
};

// What the host's commands of one refresh answered: the facts, the
// registry's displays and the modes, nothing of the disk and no text in a
// language (the snapshot is completed from it where the language is known).
struct HostRead {
  Reading reading = Reading::everything;
  Snapshot snapshot;
};
// Runs the commands of a refresh, those that do not need each other's
// answers at the same time. With a window server the current modes are its
// listing's (from 10.15, where system_profiler would have been asked).
HostRead readHost(exec::Shell& shell, Reading reading,
                  displays::WindowServer* windowServer = nullptr);

// The commands of a refresh run on a thread of their own from construction,
// so that a program can read the Mac while it builds its window; take()
// waits for them. Without a thread they run in take().
class EarlyRead {
 public:
  EarlyRead(exec::Shell& shell, Reading reading, displays::WindowServer* windowServer = nullptr);
  ~EarlyRead();
  EarlyRead(const EarlyRead&) = delete;
  EarlyRead& operator=(const EarlyRead&) = delete;
  HostRead take();
  void run();

 private:
  exec::Shell& shell_;
  Reading reading_;
  displays::WindowServer* windowServer_;
  HostRead read_;
  pthread_t thread_{};
  bool started_ = false;
  bool taken_ = false;
};

// What an install is asked to do: the front end's choice and the facts it
// shows (the window's state, crispenctl's snapshot).
// The display a restore or the line after the restart is about: the
// chosen one, else the IDs the registry listing read (none when they do
// not name one display).
std::optional<override::DisplayIds> displayIdsOf(const displays::Display* chosen,
                                                 std::string_view vendorIds,
                                                 std::string_view productIds);

// Why there is no display to install for, from what the registry listing
// read of the IDs: their own problem, else that the list was unreadable.
std::string noDisplayBody(std::string_view vendorIds, std::string_view productIds);

struct InstallChoice {
  // The chosen display; none when the list could not be read.
  std::optional<displays::Display> display;
  // The refusal when there is no display.
  std::string noDisplayBody;
  std::vector<std::string> modes;
  std::string version;
  // The processor's kind, for the plan when there is no display.
  bool appleSiliconProcessor = false;
  // The folder the file goes into; empty: the plan's.
  std::string folder;
  bool sipDisabled = false;
  bool displayResolutionEnabled = false;
};

// What stands at `path`, measured against the last settled record for the
// display when that record is about this very path (a damaged manifest has
// no records): none, matches, changed, notRecorded or unreadable.
override::FileState overrideStateAt(exec::Disk& disk, const std::string& path,
                                    const override::Manifest& manifest,
                                    const displays::Display& display);

class Service {
 public:
  explicit Service(Seams seams);

  override::BackupStore& backups() { return backups_; }
  const override::BackupStore& backups() const { return backups_; }
  // Points the Backups folder elsewhere (tests) / the disk the actions use.
  void setBackupsRoot(const std::string& root);
  void setDisk(exec::Disk& disk);
  void setOverridesFolder(const std::string& folder) { seams_.overridesFolder = folder; }
  // The window server each refresh lists (null: none known, and the modes
  // come from system_profiler).
  void setWindowServer(displays::WindowServer* server) { windowServer_ = server; }

  // Settles records left pending by a run that ended before it could; the
  // count, or none when that failed.
  std::optional<std::size_t> settle();

  // Reads the Mac once: the system's facts, the registry (one structured
  // listing, of the processor's kind; the other kind's only when it names
  // no display),
  // the modes from 10.15, the manifest, and each display's view. The host
  // commands that do not need each other's answers run at the same time.
  Snapshot refresh(Reading reading = Reading::everything);
  // The snapshot of what the host's commands answered: the record, the
  // files and each display's view read now.
  Snapshot complete(HostRead read);

  // The plan for a display on the system `version`; without a display, for
  // the processor's kind. The seams' folder replaces the plan's when set.
  override::InstallPlan planFor(const std::string& version, const displays::Display* display,
                                bool appleSiliconProcessor) const;

  // The view of displays[index] on `version`, with `folder` as where its
  // file goes (empty: the plan's), through what the last refresh read.
  DisplayView view(const std::string& version, const std::vector<displays::Display>& list,
                   std::size_t index, const displays::ModeReading& modes,
                   const std::string& folder = {});
  // The black-screen help for the chosen display (null: none) and its IDs
  // (none when they could not be read), for `plan`, with the files in
  // `folder`: the file it names is the one the restore would take away,
  // and the backup it names is the record's own, unless the record is not
  // this program's.
  std::string recoveryHelp(const displays::Display* chosen,
                           const std::optional<override::DisplayIds>& ids,
                           const override::InstallPlan& plan, const std::string& folder);

  // What the restore would do for those IDs with `plan`'s folders, read
  // from the disk as it is now.
  override::RestoreView restoreView(std::uint32_t vendorId, std::uint32_t productId,
                                    const override::InstallPlan& plan);
  // What became of the install for those IDs after the restart, read from
  // the disk as it is now; `current` is the display's mode in a reading
  // whose result is `modes`.
  override::InstallStatus installStatus(const override::InstallPlan& plan, std::uint32_t vendorId,
                                        std::uint32_t productId, displays::ModesResult modes,
                                        const std::optional<displays::CurrentMode>& current);
  // Asks system_profiler for the modes again, where `version` answers in
  // JSON (from 10.15); notAsked before.
  displays::ModeReading readModes(const std::string& version);

  // Install: the engine's request for a choice; its refusal, when a
  // precondition fails; the run itself.
  override::InstallRequest installRequest(const InstallChoice& choice) const;
  std::optional<Outcome> refusal(const override::InstallRequest& request) const;
  Outcome install(const override::InstallRequest& request, override::EngineObserver& observer);

  // The refusal of a request whose modes the display cannot show as they
  // stand (pastLimitRefusal()), under the common error headline; the front
  // end says how to insist (--force).
  std::optional<Outcome> modeRefusal(const override::InstallRequest& request) const;

  // What an install would write, without writing anything: where the file
  // goes, its text and the privileged source (with `placeholder` for the
  // private folder it would be made in); or the refusal of the display
  // step.
  struct DryRun {
    std::optional<Outcome> refused;
    std::string installedPath;
    std::string fileText;
    std::string source;
  };
  DryRun dryRun(const override::InstallRequest& request, const std::string& placeholder);

  // Reinstall: the request that puts back the recorded copy of the chosen
  // display's file, or the refusal when there is none (its body names the
  // line after the restart when there is one).
  struct Reinstall {
    std::optional<override::InstallRequest> request;
    std::optional<Outcome> refused;
    // Refused because there is no display or no recorded copy to put back
    // (the window then only shows its note again).
    bool nothingToPutBack = false;
  };
  Reinstall reinstallRequest(const InstallChoice& choice);

  // Restore: where the restore of that display stands, right before it is
  // asked for: refused without a display (its IDs), reported for a view
  // without a change; else the view, its plan and the question to ask.
  struct RestoreStart {
    std::optional<Outcome> refused;
    override::RestoreView view;
    override::InstallPlan plan;
    std::string questionHeadline;
    std::string question;
  };
  RestoreStart restoreStart(std::optional<std::pair<std::uint32_t, std::uint32_t>> ids,
                            const override::InstallPlan& plan);
  // The install record as it is now, and where it is.
  override::Manifest records() const { return backups_.load(); }
  // Restore: a view without a change is reported (refused with the report
  // as body); one with a change is carried out once the caller has asked.
  std::optional<Outcome> restoreReport(const override::RestoreView& view);
  // The confirmation the user is asked before a restore with a change.
  struct Question {
    std::string headline;
    std::string body;
  };
  static Question restoreQuestion(const override::RestoreView& view);
  Outcome restore(const override::RestoreView& view, const override::InstallPlan& plan,
                  override::EngineObserver& observer);

  // Switches DisplayResolution on with administrator rights.
  Outcome enableDisplayResolution();

  // The mode switch of the installed HiDPI mode is not built yet; it will be
  // one more entry point here, over the window server seam.

 private:
  // What the refresh in progress (or the last one) has read.
  exec::Disk& seen();
  void forgetSeen();

  Seams seams_;
  displays::WindowServer* windowServer_ = nullptr;
  // The disk the actions touch (the seams' until a test sets another).
  exec::Disk* disk_;
  override::BackupStore backups_;
  std::unique_ptr<ReadOnceDisk> seen_;
};

}  // namespace crispen::service
