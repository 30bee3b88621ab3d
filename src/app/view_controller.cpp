#include "view_controller.h"

#include <QAbstractButton>
#include <QWidget>

namespace crispen {
namespace {

inline constexpr const char* kSizePlaceholder = "输入分辨率";

}  // namespace

const std::vector<std::string>& ViewController::outletNames() {
  static const std::vector<std::string> names{
      "tmpPath",    "backgroupImg", "hostNameLab",  "backGroundText", "backGroundImg",
      "sipImgBtn",  "drImgBtn",     "sipStatusLab", "drStatusLab",    "osVerLab",
      "yy",         "xx",           "osInfo",       "delBtn",         "openDrBtn",
      "sipOpenBtn", "openHidpiBtn", "delScernBtn",  "addScernBtn"};
  return names;
}

ViewController::ViewController(QWidget& view, AppState& state, Shell& shell, ScriptRunner& scripts,
                               Alerts& alerts, Clock& clock, QObject* parent)
    : QObject(parent),
      state_(state),
      shell_(shell),
      scripts_(scripts),
      alerts_(alerts),
      clock_(clock) {
  const auto find = [&view](const char* name) {
    return view.findChild<QWidget*>(QString::fromLatin1(name));
  };
  tmpPath = TextField(find("tmpPath"));
  backgroupImg = ImageView(find("backgroupImg"));
  hostNameLab = TextField(find("hostNameLab"));
  backGroundText = TextField(find("backGroundText"));
  backGroundImg = ImageView(find("backGroundImg"));
  sipImgBtn = Button(find("sipImgBtn"));
  drImgBtn = Button(find("drImgBtn"));
  sipStatusLab = TextField(find("sipStatusLab"));
  drStatusLab = TextField(find("drStatusLab"));
  osVerLab = TextField(find("osVerLab"));
  yy = TextField(find("yy"));
  xx = TextField(find("xx"));
  osInfo = TextField(find("osInfo"));
  delBtn = Button(find("delBtn"));
  openDrBtn = Button(find("openDrBtn"));
  sipOpenBtn = Button(find("sipOpenBtn"));
  openHidpiBtn = Button(find("openHidpiBtn"));
  delScernBtn = Button(find("delScernBtn"));
  addScernBtn = Button(find("addScernBtn"));

  const auto wire = [this](const Button& button, void (ViewController::*action)()) {
    if (auto* b = qobject_cast<QAbstractButton*>(button.widget())) {
      connect(b, &QAbstractButton::clicked, this, action);
    }
  };
  wire(sipOpenBtn, &ViewController::sipOpenAct);
  wire(openHidpiBtn, &ViewController::openHidpiAct);
  wire(openDrBtn, &ViewController::openDrAct);
  wire(delScernBtn, &ViewController::delBtnAct);
  wire(addScernBtn, &ViewController::addResolving);
}

void ViewController::viewDidLoad() {
  xx.setPlaceholderString(kSizePlaceholder);
  yy.setPlaceholderString(kSizePlaceholder);
  checkOSinfo();
}

bool ViewController::executeAppleScript(const std::string& code) {
  return scripts_.executeAppleScript(code);
}

ShellResult ViewController::syncShell(const std::string& shellPath,
                                      const std::optional<std::vector<std::string>>& arguments) {
  return shell_.syncShell(shellPath, arguments);
}

ShellResult ViewController::syncShell(const std::string& command) {
  return shell_.syncShell(command);
}

void ViewController::messageBox(const std::string& text, const std::string& messageText,
                                const std::string& btnText) {
  alerts_.messageBox(text, messageText, btnText);
}

void ViewController::appendLog(const std::string& text) {
  osInfo.setStringValue(osInfo.stringValue() + text);
}

}  // namespace crispen
