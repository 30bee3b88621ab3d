// ViewController: the window's one controller and the home of every
// operation of the program. Its methods are defined by subsystem:
//   app/          construction, viewDidLoad, messageBox, openDrAct, sipOpenAct
//   exec/         (seams only; syncShell and executeAppleScript forward here)
//   status/       checkOSinfo
//   resolutions/  checkNumber, checkScernList, addResolving, delBtnAct, reRaw
//   override/     openHidpiAct, writeOverrideFile, scaleResolutionData,
//                 installOverride
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "script_runner.h"
#include "seams.h"
#include "shell.h"
#include "surface.h"

class QWidget;

namespace crispen {

class ViewController : public QObject {
  Q_OBJECT

 public:
  // Connects the outlets to the controls of `view` by their object names and
  // the buttons to the actions. The controller keeps weak references to the
  // controls and plain references to the state and the seams, all of which
  // must outlive it.
  ViewController(QWidget& view, AppState& state, Shell& shell, ScriptRunner& scripts,
                 Alerts& alerts, Clock& clock, QObject* parent = nullptr);

  // Outlets, in declaration order.
  TextField tmpPath;
  ImageView backgroupImg;
  TextField hostNameLab;
  TextField backGroundText;
  ImageView backGroundImg;
  Button sipImgBtn;
  Button drImgBtn;
  TextField sipStatusLab;
  TextField drStatusLab;
  TextField osVerLab;
  TextField yy;
  TextField xx;
  TextField osInfo;
  Button delBtn;
  Button openDrBtn;
  Button sipOpenBtn;
  Button openHidpiBtn;
  Button delScernBtn;
  Button addScernBtn;

  // The names of the 19 outlets, in declaration order.
  static const std::vector<std::string>& outletNames();

  // Sets the size fields' placeholders, then runs the status probe.
  void viewDidLoad();

  // Actions. Each is sent by one button; none reads its sender, so they take
  // none.
  void sipOpenAct();
  void openHidpiAct();
  void openDrAct();
  void delBtnAct();
  void addResolving();

  // Runners and the alert, forwarded to the seams.
  bool executeAppleScript(const std::string& code);
  ShellResult syncShell(const std::string& shellPath,
                        const std::optional<std::vector<std::string>>& arguments);
  ShellResult syncShell(const std::string& command);
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string& btnText);

  // status/
  void checkOSinfo();

  // resolutions/
  bool checkScernList(const std::string& value) const;
  bool checkNumber(const std::string& string) const;
  void reRaw();

  // override/
  // Writes the override file into a fresh private folder under /tmp; false
  // (after telling the user) when the file could not be written.
  bool writeOverrideFile(const std::string& edid);
  std::string scaleResolutionData(const std::string& resolution);
  void installOverride();

  AppState& state() { return state_; }

 private:
  // Appends `text` to the log field (read it, add at the end, write back).
  void appendLog(const std::string& text);

  AppState& state_;
  Shell& shell_;
  ScriptRunner& scripts_;
  Alerts& alerts_;
  Clock& clock_;
};

}  // namespace crispen
