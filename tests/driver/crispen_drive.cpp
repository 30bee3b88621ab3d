// crispen_drive: the real Crispen window and controller, with the real shell
// runner and osascript runner, driven by a script of steps instead of a
// person. Alerts are reported on standard output instead of blocking, and
// the clock is the system's. Run it inside macsim with QT_QPA_PLATFORM=offscreen.
//
//   crispen_drive [--json] [--walkthrough] [STEP...]
//
// Steps, run in order after the window has loaded (and probed the host):
//   NAME=TEXT     type TEXT into the input field NAME (xx, yy)
//   click:NAME    press the button NAME (openHidpiBtn, openDrBtn, ...)
//   shot:PATH     save a picture of the window as PNG
//   state         report the window and the application state
// --walkthrough  switches DisplayResolution on, adds 1920x1080 and 2560x1440,
//                presses the HiDPI button and prints what a user would see.
// --json         reports every event as one JSON object per line (for tests).
#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QWidget>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/surface.h"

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
};

struct Driver {
  PrintingAlerts alerts;
  crispen::app::Application application{&alerts};
  crispen::app::MainWindow& window = application.window();
  crispen::app::ViewController& controller = application.controller();
  AppState& state = application.state();

  QWidget* find(const std::string& name) { return window.findChild<QWidget*>(q(name)); }

  std::string text(const std::string& name) {
    QWidget* w = find(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return s(e->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return s(l->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return s(p->toPlainText());
    return {};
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
    for (const char* n : {"openDrBtn", "sipOpenBtn"}) hidden[n] = find(n)->isHidden();
    for (const char* n : {"openHidpiBtn", "addScernBtn", "delScernBtn", "xx", "yy"}) {
      enabled[n] = find(n)->isEnabled();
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
                   {"mkDirPath", q(state.mkDirPath)},
                   {"mkFilePath", q(state.mkFilePath)},
                   {"scriptCode", q(state.scriptCode)},
                   {"scernList", list}};
    return {{"event", "state"}, {"widgets", widgets}, {"images", images}, {"colors", colors},
            {"hidden", hidden}, {"enabled", enabled}, {"state", st}};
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

void printWalkthroughEnd(Driver& d) {
  say("");
  say("== Activity log (osInfo) ==");
  say(d.text("osInfo"));
  say("");
  const std::string installed =
      d.state.mkFilePath.empty()
          ? std::string()
          : d.state.filePath +
                d.state.mkFilePath.substr(d.state.mkFilePath.rfind("/DisplayVendorID-"));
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
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--walkthrough") {
      walkthrough = true;
    } else {
      steps.push_back(a);
    }
  }
  if (walkthrough) {
    const std::vector<std::string> scripted{"state",
                                            "click:openDrBtn",
                                            "state",
                                            "xx=1920",
                                            "yy=1080",
                                            "click:addScernBtn",
                                            "xx=2560",
                                            "yy=1440",
                                            "click:addScernBtn",
                                            "click:openHidpiBtn"};
    steps.insert(steps.begin(), scripted.begin(), scripted.end());
  }

  Driver d;
  d.window.resize(d.window.sizeHint());
  if (!json) say("== Crispen starts (the status probe runs) ==");
  d.application.load();
  if (json) emitJson({{"event", "loaded"}});
  if (!json) {
    say("  host name: " + d.text("hostNameLab").substr(0, d.text("hostNameLab").find('\n')) +
        "   system: " + d.text("osVerLab").substr(0, d.text("osVerLab").find('\n')));
  }
  for (const auto& st : steps) {
    if (!d.step(st)) return 2;
  }
  if (walkthrough) printWalkthroughEnd(d);
  if (json) emitJson(d.report());
  return 0;
}
