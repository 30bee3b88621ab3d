// crispen_drive: the real Crispen window and controller, with the real shell
// runner and osascript runner, driven by a script of steps instead of a
// person. Alerts are reported on standard output instead of blocking, and
// the clock is the system's. Run it inside macsim with QT_QPA_PLATFORM=offscreen.
//
//   crispen_drive [--json] [--walkthrough | --after-restart] [STEP...]
//
// Steps, run in order after the window has loaded (and probed the host):
//   NAME=TEXT     type TEXT into the input field NAME (xx, yy)
//   click:NAME    press the button NAME (openHidpiBtn, openDrBtn, ...)
//   choose:ACCESSIBLE=ENTRY  choose ENTRY (its text, or #N for the N-th,
//                 counting from 0) in the pop-up list with that accessible
//                 name, as a person would ("显示器", "常用分辨率")
//   read:ACCESSIBLE  report the text of the control with that accessible name
//   confirm:ok|cancel  how the next two-button alerts are answered (ok at first)
//   alert:TITLE   press the button TITLE of the alert that is up without
//                 blocking (the display-mode trial's 保留 / 恢复), or close:
//                 close its window
//   wait:MS       let the window run for MS milliseconds
//   shot:PATH     save a picture of the window as PNG
//   shot-alert:PATH  save a picture of the alert that is up as PNG
//   state         report the window and the application state
// --walkthrough  switches DisplayResolution on, adds 1920x1080 and 2560x1440,
//                presses the HiDPI button and prints what a user would see.
//                With several displays it first chooses the first external
//                one; on Apple Silicon it adds the presets that look like
//                1920x1080 and 2560x1440 instead of typing.
// --after-restart  the walkthrough of a restart: installs nothing, lets the
//                window run a moment and prints the note under the display
//                picker (what became of the install) and whether the
//                reinstall button is offered. Where the mode picker offers a
//                HiDPI mode that is not in use, it then chooses it (the one
//                that looks like 1920×1080 where there is one), presses
//                使用此模式 and 保留, and says what the window server runs.
// --json         reports every event as one JSON object per line (for tests).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QWidget>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/leak_suppressions.h"
#include "app/surface.h"
#include "displays/mode_choice.h"
#include "displays/mode_switch_texts.h"
#include "resolutions/presets.h"
#include "texts/say.h"

namespace {

using crispen::app::AppState;

bool json = false;

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string s(const QString& t) { return t.toUtf8().toStdString(); }

void emitJson(const QJsonObject& o) {
  std::cout << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() << '\n' << std::flush;
}

void say(const std::string& line) { std::cout << line << '\n' << std::flush; }

// Alerts would wait for a person; here each is reported and counts as
// dismissed at once.
class PrintingAlerts final : public crispen::app::Alerts {
 public:
  void messageBox(const std::string& text, const std::string& messageText,
                  const std::string& btnText) override {
    if (json) {
      emitJson({{"event", "alert"},
                {"text", q(text)},
                {"messageText", q(messageText)},
                {"btnText", q(btnText)}});
    } else {
      say("  [alert] " + text + " | " + messageText + " | [" + btnText + "]");
    }
  }
  // Answered as the last "confirm:ok" or "confirm:cancel" step said (OK at
  // first).
  bool confirmAnswer = true;
  bool confirm(const std::string& text, const std::string& messageText, const std::string& okText,
               const std::string& cancelText) override {
    const std::string answer = confirmAnswer ? okText : cancelText;
    if (json) {
      emitJson({{"event", "confirm"},
                {"text", q(text)},
                {"messageText", q(messageText)},
                {"okText", q(okText)},
                {"cancelText", q(cancelText)},
                {"answer", q(answer)}});
    } else {
      say("  [confirm] " + text + " | " + messageText + " | [" + okText + "] [" + cancelText +
          "] -> " + answer);
    }
    return confirmAnswer;
  }
  // The alert that stays up while the program runs: reported, and left for
  // an "alert:" step to answer.
  std::unique_ptr<crispen::app::OpenAlert> open(const std::string& text,
                                                const std::string& messageText,
                                                const std::string& okText,
                                                const std::string& cancelText,
                                                std::function<void(bool)> answered) override {
    if (json) {
      emitJson({{"event", "open-alert"},
                {"text", q(text)},
                {"messageText", q(messageText)},
                {"okText", q(okText)},
                {"cancelText", q(cancelText)}});
    } else {
      say("  [alert] " + text + " | " + messageText + " | [" + okText + "] [" + cancelText + "]");
    }
    return Alerts::open(text, messageText, okText, cancelText, std::move(answered));
  }
};

// The alert open() shows, while it is up.
QMessageBox* openAlert() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String(crispen::app::kOpenAlertName) && w->isVisible()) {
      return qobject_cast<QMessageBox*>(w);
    }
  }
  return nullptr;
}

struct Driver {
  PrintingAlerts alerts;
  crispen::app::Application application{&alerts};
  crispen::app::MainWindow& window = application.window();
  crispen::app::ViewController& controller = application.controller();
  AppState& state = application.state();

  QWidget* find(const std::string& name) { return window.findChild<QWidget*>(q(name)); }
  // The control a screen reader would announce by that name.
  QWidget* findByAccessibleName(const std::string& name) {
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (w->accessibleName() == q(name)) return w;
    }
    return nullptr;
  }
  // " in " and what a person reads beside a control: the text of the
  // label that is its buddy, in the window's language (the accessible names
  // stay Chinese); nothing for a control without one.
  std::string shownName(QWidget* control) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->buddy() == control && !label->text().isEmpty()) return " in " + s(label->text());
    }
    return {};
  }
  static std::string textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return s(e->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return s(l->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return s(p->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(w)) return s(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return s(b->text());
    return s(w ? w->accessibleDescription() : QString());
  }

  std::string text(const std::string& name) {
    QWidget* w = find(name);
    return w ? textOf(w) : std::string();
  }

  QJsonObject report() {
    QJsonObject widgets;
    for (const char* n :
         {"hostNameLab", "osVerLab", "sipStatusLab", "drStatusLab", "osInfo", "xx", "yy"}) {
      widgets[n] = q(text(n));
    }
    QJsonObject images;
    for (const char* n : {"sipImgBtn", "drImgBtn"}) {
      images[n] = find(n)->property(crispen::app::kImageNameProperty).toString();
    }
    QJsonObject colors;
    for (const char* n : {"sipStatusLab", "drStatusLab"}) {
      colors[n] = find(n)->palette().color(QPalette::WindowText).name();
    }
    QJsonObject hidden, enabled;
    for (const char* n : {"openDrBtn", "sipOpenBtn", "reinstallBtn", "restartNote", "modePicker",
                          "useModeBtn", "keepModeBox"}) {
      hidden[n] = find(n)->isHidden();
    }
    for (const char* n :
         {"openHidpiBtn", "addScernBtn", "delScernBtn", "xx", "yy", "displayPicker", "presetPicker",
          "restoreBtn", "reinstallBtn", "modePicker", "useModeBtn", "keepModeBox"}) {
      enabled[n] = find(n)->isEnabled();
    }
    for (const char* n : {"displayNote", "modeHint", "tmpPath", "restartNote"}) {
      widgets[n] = q(text(n));
    }
    widgets["modePicture"] = find("modePicture")->accessibleDescription();
    widgets["keepModeBox"] = qobject_cast<QAbstractButton*>(find("keepModeBox"))->isChecked();
    QJsonObject pickers;
    for (const char* n : {"displayPicker", "presetPicker", "modePicker"}) {
      auto* c = qobject_cast<QComboBox*>(find(n));
      QJsonArray items;
      for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
      pickers[n] = QJsonObject{{"items", items}, {"current", c->currentIndex()}};
    }
    QJsonArray list;
    for (const auto& r : state.scernList) list.append(q(r));
    QJsonObject st{{"dreOpen", state.dreOpen},
                   {"sipStat", state.sipStat},
                   {"DisplayVendorID", q(state.DisplayVendorID)},
                   {"DisplayProductID", q(state.DisplayProductID)},
                   {"osVersion", q(state.osVersion)},
                   {"IODisplayEDID", q(state.IODisplayEDID)},
                   {"filePath", q(state.filePath)},
                   // What the last press did: its private vendor folder and
                   // file, and the privileged source.
                   {"mkDirPath", q(controller.lastPress().privateVendorFolder)},
                   {"mkFilePath", q(lastPressFile())},
                   {"scriptCode", q(controller.lastPress().source)},
                   {"scernList", list}};
    return {{"event", "state"}, {"widgets", widgets}, {"images", images},   {"colors", colors},
            {"hidden", hidden}, {"enabled", enabled}, {"pickers", pickers}, {"state", st}};
  }

  std::string lastPressFile() const {
    const crispen::override::Outcome& o = controller.lastPress();
    if (o.privateVendorFolder.empty() || o.installedPath.empty()) return {};
    return o.privateVendorFolder + o.installedPath.substr(o.installedPath.rfind('/'));
  }

  bool step(const std::string& st) {
    if (st == "state") {
      if (json) {
        emitJson(report());
      } else {
        say("  SIP: " + text("sipStatusLab") + "   DisplayResolution: " + text("drStatusLab"));
      }
      return true;
    }
    if (st.rfind("click:", 0) == 0) {
      const std::string name = st.substr(6);
      auto* b = qobject_cast<QAbstractButton*>(find(name));
      if (!b) return fail("no button " + name);
      // A person can press neither a hidden nor a disabled button.
      const bool visible = !b->isHidden();
      if (json) {
        emitJson({{"event", "click"},
                  {"button", q(name)},
                  {"enabled", b->isEnabled()},
                  {"visible", visible}});
      } else if (visible) {
        say("- press \"" + s(b->text()) + "\" (" + name + ")");
      } else {
        say("- \"" + s(b->text()) + "\" (" + name + ") is hidden; nothing to press");
      }
      if (visible) b->click();  // click() itself does nothing on a disabled button
      return true;
    }
    if (st.rfind("choose:", 0) == 0) {
      const std::string rest = st.substr(7);
      const auto eq = rest.find('=');
      if (eq == std::string::npos) return fail("choose needs NAME=ENTRY: " + st);
      const std::string name = rest.substr(0, eq), entry = rest.substr(eq + 1);
      auto* c = qobject_cast<QComboBox*>(findByAccessibleName(name));
      if (!c) return fail("no pop-up list " + name);
      const int index =
          entry.rfind('#', 0) == 0 ? std::atoi(entry.c_str() + 1) : c->findText(q(entry));
      if (index < 0 || index >= c->count()) return fail("no entry " + entry + " in " + name);
      if (!c->isEnabled() || c->isHidden()) return fail(name + " cannot be used");
      if (json) {
        emitJson({{"event", "choose"}, {"list", q(name)}, {"entry", c->itemText(index)}});
      } else {
        say("- choose \"" + s(c->itemText(index)) + "\"" + shownName(c));
      }
      c->setCurrentIndex(index);
      emit c->activated(index);
      return true;
    }
    if (st.rfind("read:", 0) == 0) {
      const std::string name = st.substr(5);
      QWidget* w = findByAccessibleName(name);
      if (!w) return fail("nothing is named " + name);
      if (json) {
        emitJson({{"event", "read"},
                  {"name", q(name)},
                  {"text", q(textOf(w))},
                  {"visible", !w->isHidden()}});
      } else {
        say("  " + name + ": " + textOf(w));
      }
      return true;
    }
    if (st.rfind("confirm:", 0) == 0) {
      alerts.confirmAnswer = st.substr(8) != "cancel";
      return true;
    }
    if (st.rfind("alert:", 0) == 0) {
      const std::string title = st.substr(6);
      QMessageBox* box = openAlert();
      if (!box) return fail("no alert is up for " + st);
      const std::string shown = s(box->informativeText());
      if (title == "close") {
        if (json) emitJson({{"event", "alert-answer"}, {"button", "close"}, {"text", q(shown)}});
        if (!json) say("- close the alert (" + shown + ")");
        box->close();
        return true;
      }
      for (QAbstractButton* b : box->buttons()) {
        if (s(b->text()) != title) continue;
        if (json) {
          emitJson({{"event", "alert-answer"}, {"button", q(title)}, {"text", q(shown)}});
        } else {
          say("- press \"" + title + "\" in the alert (" + shown + ")");
        }
        b->click();
        return true;
      }
      return fail("the alert has no button " + title);
    }
    if (st.rfind("wait:", 0) == 0) {
      QElapsedTimer timer;
      timer.start();
      const int ms = std::atoi(st.c_str() + 5);
      while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
      return true;
    }
    if (st.rfind("shot-alert:", 0) == 0) {
      const std::string path = st.substr(11);
      QMessageBox* box = openAlert();
      if (!box) return fail("no alert is up for " + st);
      QApplication::processEvents();
      if (!box->grab().save(q(path), "PNG")) return fail("cannot save " + path);
      if (json) emitJson({{"event", "shot"}, {"path", q(path)}});
      return true;
    }
    if (st.rfind("shot:", 0) == 0) {
      const std::string path = st.substr(5);
      window.show();
      QApplication::processEvents();
      if (!window.grab().save(q(path), "PNG")) return fail("cannot save " + path);
      if (json) emitJson({{"event", "shot"}, {"path", q(path)}});
      return true;
    }
    const auto eq = st.find('=');
    if (eq != std::string::npos) {
      const std::string name = st.substr(0, eq);
      auto* e = qobject_cast<QLineEdit*>(find(name));
      if (!e) return fail("no input field " + name);
      e->setText(q(st.substr(eq + 1)));
      if (!json) say("- type " + st.substr(eq + 1) + " into " + name);
      return true;
    }
    return fail("unknown step " + st);
  }

  bool fail(const std::string& why) {
    std::cerr << "crispen_drive: " << why << '\n';
    return false;
  }
};

// What a newcomer does: switch DisplayResolution on, pick the display when
// there are several, list two modes and press the HiDPI button.
std::vector<std::string> walkthroughSteps(const crispen::app::ViewController& c) {
  std::vector<std::string> steps{"state", "click:openDrBtn", "state"};
  if (c.displays().size() > 1) steps.push_back("choose:显示器=#0");
  const crispen::displays::Display* d = c.displays().empty() ? nullptr : &c.displays()[0];
  if (d != nullptr && d->kind == crispen::displays::MacKind::appleSilicon) {
    // The modes that look like 1920 and 2560 wide where the display has
    // them, else its two largest; never one the chip cannot draw (the
    // picker lists those marked, for the user to see, not to be given).
    const auto presets = crispen::resolutions::presetsFor(
        d->native, true, {d->maxBackingWidth, d->maxBackingPixels});
    std::vector<std::size_t> drawable;
    for (std::size_t i = 0; i < presets.size(); ++i) {
      if (!presets[i].pastLimit) drawable.push_back(i);
    }
    std::vector<std::size_t> picked;
    for (std::size_t i : drawable) {
      const auto w = presets[i].looksLike.width;
      if (w == 1920 || w == 2560) picked.push_back(i);
    }
    if (picked.size() < 2) {
      picked.assign(drawable.size() >= 2 ? drawable.end() - 2 : drawable.begin(), drawable.end());
    }
    for (std::size_t i : picked) {
      steps.push_back("choose:常用分辨率=" + presets[i].label);
      steps.push_back("click:addScernBtn");
    }
  } else {
    for (const char* step :
         {"xx=1920", "yy=1080", "click:addScernBtn", "xx=2560", "yy=1440", "click:addScernBtn"}) {
      steps.push_back(step);
    }
  }
  steps.push_back("click:openHidpiBtn");
  return steps;
}

// After the restart: the HiDPI mode the picker offers (the one that looks
// like 1920×1080 where there is one), chosen, tried and kept as a person
// would. Nothing when the picker offers none that is not in use.
std::vector<std::string> useHidpiSteps(Driver& d) {
  auto* c = qobject_cast<QComboBox*>(d.find("modePicker"));
  if (!c || c->isHidden() || !c->isEnabled()) return {};
  const crispen::service::DisplayModes& offered = d.controller.offeredModes();
  // A HiDPI mode in use (kept at an earlier run) stays.
  if (offered.online && offered.online->current() && offered.online->current()->hidpi()) return {};
  std::optional<std::size_t> pick;
  for (std::size_t i = 0; i < offered.picker.entries.size(); ++i) {
    const crispen::displays::PickerEntry& e = offered.picker.entries[i];
    if (e.current || !e.mode.hidpi()) continue;
    if (!pick || (e.mode.width == 1920 && e.mode.height == 1080)) pick = i;
    if (e.mode.width == 1920 && e.mode.height == 1080) break;
  }
  if (!pick) return {};
  return {"choose:显示模式=#" + std::to_string(*pick), "click:useModeBtn", "wait:300",
          std::string("alert:") + crispen::say(crispen::displays::kTrialKeep), "wait:300"};
}

void printModeInUse(Driver& d) {
  const crispen::service::DisplayModes& offered = d.controller.offeredModes();
  if (!offered.online) return;
  const crispen::displays::DisplayMode* m = offered.online->current();
  if (m == nullptr) return;
  say("");
  say("== The mode the window server runs now ==");
  say(crispen::displays::modeLabel(*m, false) + " (" + std::to_string(m->pixelWidth) + "×" +
      std::to_string(m->pixelHeight) + " pixels)");
}

void printAfterRestart(Driver& d, bool switched) {
  say("");
  say("== After the restart (the note under the display picker) ==");
  const std::string note = d.text("restartNote");
  say(note.empty() ? std::string("(no note: nothing was installed for this display)") : note);
  if (!d.find("reinstallBtn")->isHidden()) say("  The button \"重新安装\" is offered.");
  if (!switched) {
    printModeInUse(d);
    return;
  }
  const std::string log = d.text("osInfo");
  std::string last = log.substr(0, log.empty() ? 0 : log.size() - 1);
  last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
  say("");
  say("== Crispen switched the mode itself (its log) ==");
  say(last);
  printModeInUse(d);
}

void printWalkthroughEnd(Driver& d) {
  say("");
  say("== Activity log (osInfo) ==");
  say(d.text("osInfo"));
  say("");
  const std::string installed =
      d.lastPressFile().empty() ? std::string() : d.controller.lastPress().installedPath;
  std::ifstream in(installed, std::ios::binary);
  if (!installed.empty() && in) {
    std::ostringstream content;
    content << in.rdbuf();
    say("== Installed override file: " + installed + " ==");
    std::cout << content.str() << std::flush;
  } else {
    say("== No override file was installed ==");
  }
}

// The offscreen platform warns about window-manager hints it cannot pass on;
// that is noise in a report meant for people.
QtMessageHandler standardHandler = nullptr;

void quietOffscreenHints(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (msg.contains(QLatin1String("does not support propagateSizeHints"))) return;
  if (standardHandler) {
    standardHandler(type, context, msg);
  } else {
    std::cerr << msg.toStdString() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  standardHandler = qInstallMessageHandler(quietOffscreenHints);
  QApplication app(argc, argv);
  std::vector<std::string> steps;
  bool walkthrough = false;
  bool afterRestart = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--walkthrough") {
      walkthrough = true;
    } else if (a == "--after-restart") {
      afterRestart = true;
    } else {
      steps.push_back(a);
    }
  }
  Driver d;
  d.window.resize(d.window.sizeHint());
  if (!json) say("== Crispen starts (the status probe runs) ==");
  d.application.load();
  if (walkthrough && !afterRestart) {
    const std::vector<std::string> scripted = walkthroughSteps(d.controller);
    steps.insert(steps.begin(), scripted.begin(), scripted.end());
  } else if (afterRestart) {
    steps.insert(steps.begin(), "wait:300");
  }
  // The restart's walkthrough uses the HiDPI mode the picker offers, before
  // the steps given (a screenshot then shows the window after it).
  bool switched = false;
  if (afterRestart) {
    const std::vector<std::string> use = useHidpiSteps(d);
    steps.insert(steps.begin() + 1, use.begin(), use.end());
    switched = !use.empty();
  }
  if (json) emitJson({{"event", "loaded"}});
  if (!json) {
    say("  host name: " + d.text("hostNameLab").substr(0, d.text("hostNameLab").find('\n')) +
        "   system: " + d.text("osVerLab").substr(0, d.text("osVerLab").find('\n')));
  }
  // On screen as for a person (offscreen here), and laid out between steps.
  d.window.show();
  QApplication::processEvents();
  for (const auto& st : steps) {
    if (!d.step(st)) return 2;
    QApplication::processEvents();
  }
  if (afterRestart) {
    printAfterRestart(d, switched);
  } else if (walkthrough) {
    printWalkthroughEnd(d);
  }
  if (json) emitJson(d.report());
  return 0;
}
