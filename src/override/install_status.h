// What became of a display's override after the restart: whether the file
// stands where this system reads it and is the one the install record says
// was installed, whether the display runs a HiDPI mode now, and the one line
// the window shows about it. Pure but for reading the disk through its
// seam; nothing is changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "displays/current_modes.h"
#include "displays/mode_reading.h"
#include "override/backup_store.h"
#include "override/install_plan.h"

namespace crispen::override {

enum class FileState {
  none,         // nothing stands there and nothing was recorded
  matches,      // the file of the last install record, as recorded
  changed,      // another file stands where the recorded one went
  missing,      // recorded, but nothing stands there now
  notRecorded,  // a file that no record of ours is about
  unreadable,   // something stands there that cannot be read as a file
};

struct InstallStatus {
  FileState state = FileState::none;
  // The file the state is about: the recorded one where the record names a
  // place this system reads, else the first file found in the plan's
  // folders in the order the system reads them, else where ours would go.
  std::string path;
  // The file there reads as a property list (false when there is none): the
  // window server passes over one that does not.
  bool wellFormed = false;
  // The bytes to install again, for a changed or missing file: the record's
  // copy, inside the Backups folder, whose SHA-256 is the record's. None
  // when there is no such copy (older records, a copy lost or altered).
  std::optional<std::string> recordedFile;
  // What system_profiler said, and the display's mode in it.
  displays::ModesResult modes = displays::ModesResult::notAsked;
  std::optional<displays::CurrentMode> current;
  bool hidpiInUse = false;
  // The line under the picker; empty when there is nothing to say.
  std::string line;
};

// The facts for the display with those IDs. `plan.overridesFolder` and
// `plan.consultedFolders` are where the system reads; `current` is the
// display's mode in a reading whose result is `modes`.
InstallStatus installStatus(const InstallPlan& plan, const BackupStore& backups,
                            std::uint32_t vendorId, std::uint32_t productId,
                            displays::ModesResult modes,
                            const std::optional<displays::CurrentMode>& current);

// The name of a state as crispenctl's JSON gives it ("none", "matches",
// "changed", "missing", "not-recorded", "unreadable").
const char* fileStateName(FileState state);

}  // namespace crispen::override
