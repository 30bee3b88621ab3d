// The window's layout on every shipped macsim host, in both languages, at a
// fresh start and at the start after an install and a restart: every label
// and the display picker's entry whole, the left column as wide as ever,
// the window no taller than it started and nothing left open between the
// resolutions and the buttons under them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <filesystem>
#include <string>
#include <vector>

#include "csrutil.h"
#include "displays/current_modes.h"
#include "displays/discovery.h"
#include "displays/window_server_output.h"
#include "host.h"
#include "ioreg_listing.h"
#include "support/doubles.h"
#include "support/window_server_double.h"
#include "system_profiler.h"
#include "texts/language.h"
#include "window_server.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using texts::Language;

std::string s(const QString& q) { return q.toStdString(); }

struct Speaking {
  explicit Speaking(Language language) { texts::setLanguage(language); }
  ~Speaking() { texts::setLanguage(Language::zh); }
};

std::vector<fs::path> shippedHosts() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(MACSIM_HOSTS)) {
    if (entry.path().extension() == ".host") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The Mac's answers, from macsim's own tools for that host: the probe, the
// displays and (from 10.15) system_profiler's current modes, for which the
// window server boots from the override files in `overrides`; and the
// window server's listing of those modes, for `server`.
void answerAs(Harness& h, macsim::Host host, const std::string& overrides,
              FakeWindowServer& server) {
  host.registrySize = 0;
  const auto ioreg = [&](std::vector<std::string> args) {
    return macsim::runIoreg(args, host, 0).out;
  };
  std::string dr;
  if (host.displayResolution != macsim::Preference::absent) {
    dr = host.displayResolution == macsim::Preference::on ? "1\n" : "0\n";
  }
  h.shell.answerProbe(ioreg({"-lw0"}), host.hostname + "\n", host.productVersion + "\n",
                      host.productBuildVersion + "\n", macsim::runCsrutil({"status"}, host).out,
                      dr);
  h.shell.commands[displays::kIntelDisplaysCommand] = {
      0, ioreg({"-a", "-r", "-d", "1", "-c", "IODisplay"})};
  h.shell.commands[displays::kAppleSiliconDisplaysCommand] = {
      0, ioreg({"-a", "-r", "-d", "1", "-c", "IOMobileFramebuffer"})};
  // The simulated user runs the first external display at looks like
  // 1920x1080 where the window server offers it.
  for (macsim::Display& d : host.displays) {
    if (!d.builtin) {
      d.chosenLooksLike = macsim::PixelSize{1920, 1080};
      break;
    }
  }
  const auto read = [&](const std::string& macPath) -> std::optional<std::string> {
    for (const char* folder : {macsim::kLibraryOverrides, macsim::kSystemOverrides}) {
      const std::string head = std::string(folder) + "/";
      if (macPath.rfind(head, 0) == 0)
        return macsim::readFile(overrides + "/" + macPath.substr(head.size()));
    }
    return std::nullopt;
  };
  const auto modes = macsim::bootWindowServer(host, read);
  h.shell.commands[displays::currentModesScript()] = {
      0, macsim::runSystemProfiler({"SPDisplaysDataType", "-json"}, host, modes).out, 0};
  server.displays = displays::parseWindowServerList(
                        macsim::listJson(macsim::liveDisplays(host, modes, overrides)))
                        .displays;
}

QWidget* leftPanel(Harness& h) { return h.find<QWidget>("leftPanel"); }

// A label shows its whole text, the pickers their whole entry, the buttons
// their whole words.
void expectWhole(QWidget& window, const std::string& when) {
  for (QLabel* l : window.findChildren<QLabel*>()) {
    if (!l->isVisibleTo(&window) || l->text().isEmpty() || !l->pixmap().isNull()) continue;
    if (l->wordWrap()) {
      EXPECT_LE(l->heightForWidth(l->width()), l->height())
          << when << ": " << s(l->objectName()) << " cut off: " << s(l->text());
    } else {
      EXPECT_LE(l->fontMetrics().size(0, l->text()).width(), l->contentsRect().width())
          << when << ": " << s(l->objectName()) << " elided: " << s(l->text());
    }
  }
  for (QComboBox* c : window.findChildren<QComboBox*>()) {
    const QString shown = c->currentIndex() < 0 ? c->placeholderText() : c->currentText();
    if (!c->isVisibleTo(&window) || shown.isEmpty()) continue;
    QStyleOptionComboBox option;
    option.initFrom(c);
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
    EXPECT_LE(c->fontMetrics().horizontalAdvance(shown), field.width())
        << when << ": " << s(c->objectName()) << " cut off: " << s(shown);
  }
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(&window) || b->text().isEmpty()) continue;
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width())
        << when << ": " << s(b->objectName()) << " cut off: " << s(b->text());
  }
}

// The left column's parts follow one another with the layout's spacing;
// what is left over stays below them all.
void expectNoHole(Harness& h, const std::string& when) {
  const int spacing = leftPanel(h)->layout()->spacing();
  const QWidget* resolutions = h.find<QWidget>("resolutionBox");
  const QWidget* button = h.find<QWidget>("openHidpiBtn");
  EXPECT_LE(button->geometry().top() - resolutions->geometry().bottom(), spacing + 2) << when;
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(Layout, HoldsStillOnEveryShippedHostInBothLanguagesAtTheStartAndAfterARestart) {
  const auto hosts = shippedHosts();
  ASSERT_GE(hosts.size(), 10u);
  for (const Language language : {Language::zh, Language::en}) {
    // The mode picker and the check box are among what is measured.
    bool pickerShown = false;
    for (const fs::path& file : hosts) {
      std::string error;
      const auto host = macsim::loadHost(file.string(), &error);
      ASSERT_TRUE(host) << error;
      const std::string name =
          file.stem().string() + (language == Language::zh ? " (zh)" : " (en)");
      Speaking speaking(language);
      ScratchFolder overrides;
      std::vector<std::string> runFolders;
      std::string backups;
      int startWidth = 0, startHeight = 0;
      for (const bool restarted : {false, true}) {
        const std::string when = name + (restarted ? " after the restart" : " at the start");
        Harness h;
        if (restarted) h.controller.setBackupRoot(backups);
        backups = h.backupRoot();
        // The mode picker, its button and the check box where the window
        // server offers the display's HiDPI modes.
        FakeWindowServer server;
        ManualSteadyClock clock;
        answerAs(h, *host, overrides.path(), server);
        h.controller.setModeSwitch(&server, clock, keep::KeepPaths{h.home.path()},
                                   "/usr/local/bin/crispenctl");
        h.controller.viewDidLoad();
        h.controller.readCurrentModes();
        h.controller.showRestartNote();
        h.window.resize(h.window.sizeHint());
        h.window.show();
        settle();
        if (!restarted) {
          startWidth = leftPanel(h)->width();
          startHeight = h.window.height();
        }
        EXPECT_EQ(leftPanel(h)->width(), startWidth) << when;
        expectWhole(h.window, when);
        expectNoHole(h, when);
        if (restarted) {
          EXPECT_LE(h.window.height(), startHeight) << when;
          pickerShown = pickerShown || !h.hidden("keepModeBox");
          continue;
        }
        // The walkthrough's modes, with their hints, then the install into
        // the scratch folder the window server boots from.
        const bool appleSilicon = host->architecture == macsim::Architecture::appleSilicon;
        for (const char* mode : appleSilicon ? std::vector<const char*>{"3840x2160", "5120x2880"}
                                             : std::vector<const char*>{"1920x1080", "2560x1440"}) {
          const std::string m(mode);
          h.setText("xx", m.substr(0, m.find('x')));
          h.setText("yy", m.substr(m.find('x') + 1));
          h.controller.addResolving();
        }
        settle();
        expectWhole(h.window, when + ", modes listed");
        EXPECT_EQ(leftPanel(h)->width(), startWidth) << when;
        EXPECT_LE(h.window.height(), startHeight) << when << ", modes listed";
        h.state.filePath = overrides.path();
        h.scripts.handler = [&](const std::string& source) {
          runFolders.push_back(privateVendorFolderIn(source));
          fs::copy(runFolders.back(),
                   fs::path(overrides.path()) / fs::path(runFolders.back()).filename(),
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing);
          return true;
        };
        h.controller.openHidpiAct();
        h.controller.showRestartNote();
        settle();
        expectWhole(h.window, when + ", installed");
        expectNoHole(h, when + ", installed");
        h.window.hide();
      }
      for (const std::string& f : runFolders) removeRunFolder(f);
    }
    EXPECT_TRUE(pickerShown);
  }
}

}  // namespace
}  // namespace crispen::testkit
