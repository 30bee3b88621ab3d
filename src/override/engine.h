// The install and restore engine: the part of the program that can leave a
// user with a black screen, as plain steps over seams. One run of each:
//
//   install: check the request, log, write the file into a fresh private
//     folder, refuse a link at the target, back up what stands there (read
//     back and compared), record the install as pending, copy it with
//     administrator rights, check the disk, confirm the record.
//   restore: look at the last record, checked against where this system's
//     files go and where the backups are; then put the backup back or
//     remove the file with administrator rights, judge it on the disk and
//     update the record.
//
// Both report their activity-log texts and diagnostic lines to an observer
// as they go, and end in a typed outcome that the front ends turn into
// their own words. Nothing here includes Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "exec/clock.h"
#include "exec/script_runner.h"
#include "override/backup_store.h"
#include "override/install_plan.h"
#include "override/restore.h"
#include "texts/message.h"

namespace crispen::override {

class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  // The run passed its preconditions; what it logs from now on is its log.
  virtual void begin() = 0;
  // A text for the activity log, appended as it stands (texts carry their
  // own line breaks).
  virtual void log(const std::string& text) = 0;
  // One line for whoever started the program.
  virtual void diagnose(const std::string& line) = 0;
  // Another Crispen run (the window or crispenctl) holds the lock: this run
  // waits for it, up to kLockWait, before it reads or writes the record.
  // Called at most once per run, before the wait; a front end says so
  // (safety_texts::kWaitingForOtherRun) rather than looking frozen.
  virtual void waiting() {}
};

enum class OutcomeKind { done, cancelled, failed, refused };

// Where a run stopped.
enum class Step {
  preconditions,  // before anything was logged or changed
  display,        // the display's EDID or native size
  writeFile,      // the file in the private folder
  target,         // what stands where the file goes
  backup,         // the copies in the Backups folder
  record,         // the install record
  copy,           // the privileged script
  check,          // the disk after the script
  finished,
};

struct Outcome {
  OutcomeKind kind = OutcomeKind::done;
  Step step = Step::finished;
  // The alert body for refused, failed and cancelled runs.
  std::string body;
  // The privileged script's exit status and standard error (copy step).
  int status = 0;
  std::string errors;
  // errno of a failed file operation.
  int error = 0;
  // The file the run installed or would have.
  std::string installedPath;
  // The private vendor folder the file was written into, the file's text
  // and the privileged source, once the run got that far.
  std::string privateVendorFolder;
  std::string fileText;
  std::string source;
  // Done, but the record could not be updated: the next start settles it
  // (install) or the user is told (restore).
  bool recordUpdated = true;
};

// The headline both front ends give an install's outcome that is not done:
// the cancelled prompt and a failure of the copy or of the check after it
// keep the failed install's own ("开启失败"); everything else is the common
// error headline, in both languages (say() gives the current one).
texts::Message installAlertTitle(const Outcome& outcome);

struct InstallRequest {
  // The chosen display; none when the display list could not be read.
  std::optional<displays::Display> display;
  // The refusal when there is no display.
  std::string noDisplayBody;
  // The list, each "<width>x<height>" as typed.
  std::vector<std::string> modes;
  // `overridesFolder` is where the file goes.
  InstallPlan plan;
  bool sipDisabled = false;
  bool displayResolutionEnabled = false;
  // Installing again what an earlier install recorded: these bytes are the
  // file, as they are, and the list is not looked at (it may be empty). The
  // run is otherwise the same: backup, record, copy, check.
  std::optional<std::string> exactFile;
};

class Installer {
 public:
  // The disk is the store's.
  Installer(exec::ScriptRunner& scripts, exec::Clock& clock, const BackupStore& backups,
            EngineObserver& observer)
      : scripts_(scripts), clock_(clock), backups_(backups), observer_(observer) {}

  // The refusal of a request that fails a precondition, in the order the
  // window has always checked them (SIP, DisplayResolution, an empty list,
  // then the display); none when it may run.
  std::optional<Outcome> refusal(const InstallRequest& request) const;

  // The whole run, its record written under the store's lock. A run that
  // ends other than done removes its private folder and leaves the record
  // and the Backups folder as they were whenever the target is, on the
  // disk, what it was before the run; when it is not (the privileged step
  // did part of its work), the record and its backup are kept for the
  // restore, confirmed when the file is this run's. A damaged manifest is
  // kept aside and a new one started (the log says where).
  Outcome install(const InstallRequest& request);

  // The file the run would install (for a dry run): its text, or none when
  // the request is refused at the display step.
  static std::optional<std::string> fileFor(const InstallRequest& request);

 private:
  exec::ScriptRunner& scripts_;
  exec::Clock& clock_;
  const BackupStore& backups_;
  EngineObserver& observer_;
};

// What the restore would do now for one display.
struct RestoreView {
  std::uint32_t vendorId = 0;
  std::uint32_t productId = 0;
  std::optional<InstallRecord> last;
  RestorePlan plan;
  // Where this system's file for the display is: derived from the IDs and
  // the plan's folders, never taken from the record.
  std::string installedPath;
  // The record's path that is not ours, when the plan is recordRejected.
  std::string rejectedPath;
};

class Restorer {
 public:
  Restorer(exec::ScriptRunner& scripts, const BackupStore& backups, EngineObserver& observer)
      : scripts_(scripts), backups_(backups), observer_(observer) {}

  // `plan.overridesFolder` and `plan.consultedFolders` are where a recorded
  // install may lie. A record whose installed path is none of those for its
  // IDs, or whose backup is not inside the Backups folder once links and
  // ".." are resolved, is rejected.
  RestoreView inspect(std::uint32_t vendorId, std::uint32_t productId,
                      const InstallPlan& plan) const;

  // The alert body of a view without a change (what is reported instead).
  std::string reportBody(const RestoreView& view) const;
  // The confirmation body of a view with a change.
  static std::string confirmationBody(const RestoreView& view);

  // Carries out the view's change (the caller has asked the user), under
  // the store's lock: the record is read again there and the restore is
  // refused when it is no longer the one the view showed. Refused when the
  // view has no change. The record says "restoring" while the privileged
  // step runs, so that a restore that never ends is settled by the disk.
  Outcome restore(const RestoreView& view, const InstallPlan& plan);

 private:
  exec::ScriptRunner& scripts_;
  const BackupStore& backups_;
  EngineObserver& observer_;
};

}  // namespace crispen::override
