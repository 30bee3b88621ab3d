// ViewController: the window's one controller and the home of every
// operation of the program. Its methods sequence effects and call the core;
// they are defined by subject:
//   view_controller.cpp  construction, viewDidLoad, the runners, messageBox
//   check_os_info.cpp    checkOSinfo (the start-up status probe)
//   list_editing.cpp     checkNumber, checkScernList, addResolving, delBtnAct, reRaw
//   open_hidpi.cpp       openHidpiAct, reinstallAct (the install itself is the core's engine)
//   dr_switch.cpp        openDrAct
//   sip_guidance.cpp     sipOpenAct
//   display_choice.cpp   readDisplays, displayChosen, presetChosen, showModes
//   restore.cpp          restoreAct, recoveryAct, updateRestoreButton
//   restart_note.cpp     readCurrentModes, showRestartNote
//   mode_switch.cpp      the mode picker, the trial and its alert, keeping
//                        the mode (showModeSwitch, useModeAct, keepModeToggled)
//   language_switch.cpp  the window's texts in the current language, the
//                        language picker
#pragma once

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/language_memory.h"
#include "app/seams.h"
#include "app/surface.h"
#include "displays/discovery.h"
#include "displays/mode_reading.h"
#include "displays/mode_trial.h"
#include "displays/window_server.h"
#include "exec/clock.h"
#include "exec/disk.h"
#include "exec/script_runner.h"
#include "exec/shell.h"
#include "override/backup_store.h"
#include "override/engine.h"
#include "override/install_plan.h"
#include "override/install_status.h"
#include "override/override_file.h"
#include "service/mode_switch.h"
#include "service/mode_switch_window.h"
#include "service/service.h"
#include "service/snapshot.h"
#include "texts/language.h"

namespace crispen::app {

class MainWindow;

// The outlets: the adapter type and the name of each control, in declaration
// order. The members, outletNames() and the binding to the window's
// generated form are all made from this one list, so a name that the form
// does not have fails to compile.
#define CRISPEN_OUTLETS(X)        \
  X(TextField, tmpPath)           \
  X(ImageView, backgroupImg)      \
  X(TextField, hostNameLab)       \
  X(TextField, backGroundText)    \
  X(ImageView, backGroundImg)     \
  X(Button, sipImgBtn)            \
  X(Button, drImgBtn)             \
  X(TextField, sipStatusLab)      \
  X(TextField, drStatusLab)       \
  X(TextField, osVerLab)          \
  X(TextField, yy)                \
  X(TextField, xx)                \
  X(TextField, osInfo)            \
  X(Button, delBtn)               \
  X(Button, openDrBtn)            \
  X(Button, sipOpenBtn)           \
  X(Button, openHidpiBtn)         \
  X(Button, delScernBtn)          \
  X(Button, addScernBtn)          \
  X(PopUpButton, displayPicker)   \
  X(TextField, displayNote)       \
  X(PopUpButton, presetPicker)    \
  X(TextField, modeHint)          \
  X(ModePictureView, modePicture) \
  X(Button, restoreBtn)           \
  X(Button, recoveryBtn)          \
  X(TextField, restartNote)       \
  X(Button, reinstallBtn)         \
  X(PopUpButton, modePicker)      \
  X(Button, useModeBtn)           \
  X(CheckBox, keepModeBox)        \
  X(TextField, keepModeLine)

// The engine's observer is the window itself: its log lines go into the log
// field as they come, its diagnostics to the diagnostics stream.
class ViewController : public QObject, private override::EngineObserver {
  Q_OBJECT

 public:
  // Binds the outlets to the controls of `view` and the buttons to the
  // actions. The controller keeps weak references to the controls and plain
  // references to the state, the seams and the diagnostics stream, all of
  // which must outlive it. Diagnostics are the program's own lines for
  // whoever started it (standard output in production).
  ViewController(MainWindow& view, AppState& state, exec::Shell& shell, exec::ScriptRunner& scripts,
                 Alerts& alerts, Clock& clock, std::ostream& diagnostics,
                 QObject* parent = nullptr);

#define CRISPEN_DECLARE_OUTLET(Type, name) Type name;
  CRISPEN_OUTLETS(CRISPEN_DECLARE_OUTLET)
#undef CRISPEN_DECLARE_OUTLET

  // The names of the outlets, in declaration order.
  static const std::vector<std::string>& outletNames();

  // Sets the size fields' placeholders, then runs the status probe.
  void viewDidLoad();
  // The Mac's commands of the first probe, started before the window was
  // built (the application does; tests do not): the probe takes their
  // answers instead of asking again.
  void startWith(std::unique_ptr<service::EarlyRead> read) { earlyRead_ = std::move(read); }

  // Actions. Each is sent by one button; none reads its sender, so they take
  // none.
  void sipOpenAct();
  void openHidpiAct();
  void openDrAct();
  void delBtnAct();
  void addResolving();

  // Runners and the alert, forwarded to the seams.
  bool executeAppleScript(const std::string& code);
  exec::ShellResult syncShell(const std::string& shellPath,
                              const std::optional<std::vector<std::string>>& arguments);
  exec::ShellResult syncShell(const std::string& command);
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string& btnText);

  // The start-up status probe: the service reads the Mac once (the facts,
  // the registry, the modes, the record), the state and the labels are
  // painted from that snapshot and its last step shows the displays.
  void checkOSinfo();

  // The displays: the Mac read again and its displays shown in the picker,
  // the one chosen before kept when it is still there, else the first
  // external. The chosen display's IDs and EDID go into the state.
  void readDisplays();
  // The user chose the picker's entry `index`.
  void displayChosen(int index);
  // The chosen display, or none when discovery found none (the state then
  // holds what the probe cut out of the text listing).
  const displays::Display* chosenDisplay() const;
  const std::vector<displays::Display>& displays() const { return displays_; }

  // The user chose the preset entry `index`: its backing size goes into the
  // size fields; nothing is added to the list.
  void presetChosen(int index);
  // Repaints the hints under the size fields and the mode picture from the
  // list, the typed fields and the chosen display.
  void showModes();
  // Repaints the mode picture alone: the list (or what was just installed)
  // and, after a restart, the HiDPI mode the display runs.
  void showPicture();
  // Takes the folder of the current plan as the state's filePath and names
  // it in the note under the HiDPI button.
  void showTarget();

  // The resolution list.
  bool checkScernList(const std::string& value) const;
  bool checkNumber(const std::string& string) const;
  void reRaw();

  // What the last press of the HiDPI button did, as far as it got: its
  // private vendor folder, the file's text and the privileged source (for
  // whoever reports on the window; nothing reads it back).
  const override::Outcome& lastPress() const { return lastPress_; }

  // What installing takes on this system for the chosen display (the
  // service's plan for the state's version).
  override::InstallPlan currentPlan() const;

  // Undoing: the restore button undoes the last install recorded for the
  // chosen display, after the user confirmed it; the recovery button tells
  // what to do when the display stays black after a restart.
  void restoreAct();
  void recoveryAct();
  // Enables the restore button exactly when there is something to report or
  // undo for the chosen display, then shows the restart note anew.
  void updateRestoreButton();

  // After the restart: system_profiler is asked once (from macOS 10.15, under
  // its time limit) for the mode each display runs; the note under the
  // picker says what became of the chosen display's install, and the
  // reinstall button is shown exactly when the recorded file can be put
  // back. Its press installs those bytes through the same engine as the
  // HiDPI button.
  void readCurrentModes();
  void showRestartNote();
  void reinstallAct();
  const displays::ModeReading& currentModes() const { return modes_; }
  const override::InstallStatus& restartStatus() const { return restartStatus_; }
  // Where backups and the install record go (the user's own folder unless a
  // test points it elsewhere).
  void setBackupRoot(const std::string& root) { service_.setBackupsRoot(root); }
  const override::BackupStore& backups() const { return service_.backups(); }
  // How long an install or restore waits for another run's lock (a test's
  // is short).
  void setLockWait(std::chrono::milliseconds wait) { service_.backups().setLockWait(wait); }
  // The disk the install and restore touch themselves (a test's may fail).
  void setDisk(exec::Disk& disk) { service_.setDisk(disk); }
  // What the last refresh read.
  const service::Snapshot& snapshot() const { return snapshot_; }

  AppState& state() { return state_; }

  // The mode switch: the window server of this Mac (null: unknown, and
  // nothing of the switch is shown, the line after the restart is made from
  // system_profiler as before), the clock the trial counts on, where
  // keep.json and the login agent go, and crispenctl's path for the agent.
  // All must outlive the controller; set before viewDidLoad.
  void setModeSwitch(displays::WindowServer* server, exec::SteadyClock& clock,
                     keep::KeepPaths paths, std::string crispenctl);
  // Shows the chosen display's modes from the last listing: the picker and
  // its button when there is more than one, the check box beside them.
  void showModeSwitch();
  // The button: a trial of the picker's mode and the alert that asks.
  void useModeAct();
  // The check box: off switches the login agent off.
  void keepModeToggled(bool on);
  // The trial running now (null when none); what the picker offers.
  const displays::ModeTrial* modeTrial() const { return trial_.trial.get(); }
  const service::DisplayModes& offeredModes() const { return offered_; }

  // The language: the window's own texts (those of main_window.ui but the
  // accessible names, which stay as they are so that scripts find the
  // controls in either language) follow the current language from the
  // start. Switching repaints every text at once: the form's, the
  // placeholders, the first steps while they are shown, and what the probe
  // and the display choice paint (they run again); the log field otherwise
  // keeps what it shows. The picker's choice is remembered in `memory` when
  // one is set (the production window sets the user's settings).
  void switchLanguage(texts::Language language);
  void setLanguageMemory(LanguageMemory* memory) { languageMemory_ = memory; }

 private:
  // One text of the form, as the .ui file has it, and what was last put in
  // its place: a control whose text has been changed since is repainted by
  // whoever changed it, not here.
  struct FormText {
    QPointer<QObject> control;
    const char* property;
    std::string zh;
    QString shown;
  };
  void collectFormTexts(QWidget& root);
  void translateForm();
  void showPlaceholders();
  void showLanguageInPicker();
  void languagePicked(int index);

  // Appends `text` at the end of the log field.
  void appendLog(const std::string& text);
  // One line for whoever started the program.
  void diagnose(const std::string& line) override;
  // The engine's run: the log field is cleared, then appended to.
  void begin() override;
  void log(const std::string& text) override { appendLog(text); }
  // Another run holds the install record: the log says so at once, since
  // the window cannot answer while this run waits.
  void waiting() override;

  // The display the restore button is about: the chosen one, else the IDs
  // the probe cut out of the registry; none when neither reads.
  std::optional<override::DisplayIds> restoreTarget() const;
  // What the press asks the service for: the chosen display, the list, the
  // state's folder and the probe's facts.
  service::InstallChoice installChoice() const;

  // The alert of an outcome that did not end done, for both install
  // buttons and the restore.
  void present(const service::Outcome& o);
  // The facts for the display the restore button is about.
  override::InstallStatus statusNow();
  // The chosen display's view in the snapshot, while the window is being
  // painted from the refresh that read it (afterwards the disk is asked
  // again); none when it does not fit the state's version and folder.
  const service::DisplayView* refreshedView() const;

  // The probe's painting: the state and the labels from the snapshot.
  void showProbe();
  // The snapshot's displays in the picker.
  void showDisplays();
  // Puts display `index` of displays_ into the state and the window.
  void choose(std::size_t index);

  // The alert's answer, and the countdown's timer.
  void trialAnswered(bool keep);
  void trialTick();
  // The trial is over: its line in the log, the listing read again.
  void trialEnded();
  // The listing again and the switch repainted from it.
  void readModeSwitch();
  // The mode switch's last listing as the snapshot's and the picker's.
  void adoptListing();
  // The line after the restart where the window server tells what is true.
  std::string restartLine(const override::InstallStatus& status) const;

  AppState& state_;
  std::vector<FormText> formTexts_;
  LanguageMemory* languageMemory_ = nullptr;
  QPointer<QComboBox> languagePicker_;
  // The log field's text before anything was shown in it: the window's
  // first steps.
  std::string initialSteps_;
  // The displays as the picker lists them, and which of them is chosen.
  std::vector<displays::Display> displays_;
  std::optional<std::size_t> chosen_;
  // The list as the picture last showed it: after an install has emptied
  // the list, what was installed (removing the last entry and choosing
  // another display forget it).
  std::vector<std::string> lastListed_;
  exec::PosixDisk posixDisk_;
  override::Outcome lastPress_;
  displays::ModeReading modes_;
  override::InstallStatus restartStatus_;
  exec::Shell& shell_;
  exec::ScriptRunner& scripts_;
  Alerts& alerts_;
  Clock& clock_;
  std::ostream& diagnostics_;
  service::Service service_;
  service::Snapshot snapshot_;
  std::unique_ptr<service::EarlyRead> earlyRead_;
  bool paintingRefresh_ = false;

  // The window server's listing of the last refresh, and what the chosen
  // display offers in it.
  std::unique_ptr<service::ModeSwitch> modeSwitch_;
  std::unique_ptr<service::KeepSwitch> keepSwitch_;
  service::DisplayModes offered_;
  service::RunningTrial trial_;
  std::unique_ptr<OpenAlert> trialAlert_;
  QTimer trialTimer_{this};
  // An install or reinstall of this run ended done: the system reads the
  // file at the next start.
  bool installedThisRun_ = false;
  // The check box was set from the login agent's status (once: afterwards
  // it shows what the user made of it).
  bool keepBoxRead_ = false;
};

}  // namespace crispen::app
