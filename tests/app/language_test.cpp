// The window in English and in Chinese: no Chinese left in what an English
// window shows (its accessible names stay, so that scripts find the
// controls), the picker switching at once and remembered, and every label
// whole at the window's default size in both languages.
#include "texts/language.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <filesystem>

#include "app/language_memory.h"
#include "support/doubles.h"

namespace crispen::testkit {
namespace {

namespace fs = std::filesystem;
using texts::Language;

// The process's language for one test, Chinese again afterwards.
struct Speaking {
  explicit Speaking(Language language) { texts::setLanguage(language); }
  ~Speaking() { texts::setLanguage(Language::zh); }
};

std::string s(const QString& q) { return q.toStdString(); }

// Every text the window shows, with where it is: titles, texts, tooltips,
// placeholders, the log, every entry of every picker and what assistive
// technology reads beside a name. Not the accessible names.
std::vector<std::pair<std::string, std::string>> shownTexts(QWidget& window) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("window title", s(window.windowTitle()));
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const std::string name = s(w->objectName());
    out.emplace_back(name + " tooltip", s(w->toolTip()));
    out.emplace_back(name + " description", s(w->accessibleDescription()));
    if (auto* l = qobject_cast<QLabel*>(w)) out.emplace_back(name, s(l->text()));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) out.emplace_back(name, s(b->text()));
    if (auto* g = qobject_cast<QGroupBox*>(w)) out.emplace_back(name, s(g->title()));
    if (auto* e = qobject_cast<QLineEdit*>(w)) out.emplace_back(name, s(e->placeholderText()));
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) out.emplace_back(name, s(p->toPlainText()));
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) {
        // The picker names each language in itself.
        if (name == "languagePicker" && i == 0) continue;
        out.emplace_back(name + " item", s(c->itemText(i)));
      }
    }
  }
  return out;
}

void expectNoChinese(QWidget& window, const std::string& when) {
  for (const auto& [where, text] : shownTexts(window)) {
    EXPECT_FALSE(containsCjk(text)) << when << ": " << where << ": " << text;
  }
}

void expectNoChinese(const std::vector<Alert>& alerts, const std::string& when) {
  for (const Alert& a : alerts) {
    for (const std::string& t : {a.text, a.messageText, a.btnText}) {
      EXPECT_FALSE(containsCjk(t)) << when << ": alert " << a.text << " | " << a.messageText;
    }
  }
}

struct Mac {
  const char* name;
  const char* version;
  const char* csrutil;
  const char* intelXml;
  const char* appleSiliconXml;
};
const Mac kMacs[] = {
    {"Apple Silicon on 14", "14.6.1", kSipEnabled, nullptr, "ioreg-a/apple-silicon-laptop.xml"},
    {"Intel on 10.14", "10.14.6", kSipDisabled, "ioreg-a/intel-one.xml", nullptr},
    {"Intel on 10.14 with SIP on", "10.14.6", kSipEnabled, "ioreg-a/intel-one.xml", nullptr},
    {"no display", "10.14.6", kSipDisabled, "ioreg-a/empty-array.xml", "ioreg-a/empty-array.xml"},
};

void start(Harness& h, const Mac& mac) {
  h.shell.answerProbe("", "mac\n", std::string(mac.version) + "\n", "23G93\n", mac.csrutil, "");
  h.shell.commands["ioreg -a -r -d 1 -c IODisplay"] = {
      0, mac.intelXml ? fixture(mac.intelXml) : std::string()};
  h.shell.commands["ioreg -a -r -d 1 -c IOMobileFramebuffer"] = {
      0, mac.appleSiliconXml ? fixture(mac.appleSiliconXml) : std::string()};
  h.controller.viewDidLoad();
}

TEST(English, NothingTheWindowShowsOrSaysIsChinese) {
  for (const Mac& mac : kMacs) {
    Speaking english(Language::en);
    ScratchFolder overrides;
    Harness h;
    start(h, mac);
    expectNoChinese(h.window, std::string(mac.name) + " at the start");

    // Wrong input, a duplicate, modes that draw hints, an unlisted removal.
    h.controller.addResolving();
    h.setText("xx", "abc");
    h.setText("yy", "1080");
    h.controller.addResolving();
    for (const char* mode : {"3841x2160", "1600x1200", "3840x2160", "3840x2160"}) {
      const std::string m(mode);
      h.setText("xx", m.substr(0, m.find('x')));
      h.setText("yy", m.substr(m.find('x') + 1));
      h.controller.addResolving();
    }
    h.setText("xx", "1234");
    h.setText("yy", "567");
    h.controller.delBtnAct();
    expectNoChinese(h.window, std::string(mac.name) + " with a list");

    // The press, done by hand; then restore, the recovery help, the SIP
    // help and a refused DisplayResolution switch.
    h.state.filePath = overrides.path();
    h.scripts.handler = [&](const std::string& source) {
      const std::string vendorFolder = privateVendorFolderIn(source);
      if (vendorFolder.empty()) return false;
      fs::copy(vendorFolder, fs::path(h.state.filePath) / fs::path(vendorFolder).filename(),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      return true;
    };
    h.controller.openHidpiAct();
    expectNoChinese(h.window, std::string(mac.name) + " after the press");
    h.controller.restoreAct();
    h.controller.restoreAct();
    h.controller.recoveryAct();
    h.controller.sipOpenAct();
    h.scripts.handler = [](const std::string&) { return false; };
    h.controller.openDrAct();
    h.controller.openHidpiAct();
    expectNoChinese(h.window, std::string(mac.name) + " at the end");
    expectNoChinese(h.alerts.alerts, mac.name);
    expectNoChinese(h.alerts.confirms, mac.name);
    EXPECT_FALSE(containsCjk(h.diagnostics.str())) << h.diagnostics.str();
    removeRunFolder(h.controller.lastPress().privateVendorFolder);
  }
}

TEST(English, AccessibleNamesStayChinese) {
  std::map<std::string, std::string> chinese;
  {
    Harness h;
    for (QWidget* w : h.window.findChildren<QWidget*>()) {
      chinese[s(w->objectName())] = s(w->accessibleName());
    }
  }
  Speaking english(Language::en);
  Harness h;
  start(h, kMacs[0]);
  for (QWidget* w : h.window.findChildren<QWidget*>()) {
    EXPECT_EQ(s(w->accessibleName()), chinese[s(w->objectName())]) << s(w->objectName());
  }
  EXPECT_EQ(s(h.find<QComboBox>("languagePicker")->accessibleName()), "语言 / Language");
}

TEST(LanguagePicker, SwitchesEveryTextAtOnceAndIsRememberedAcrossStarts) {
  ScratchFolder settings;
  const QString file = QString::fromStdString(settings.path() + "/Crispen.ini");
  app::SettingsLanguageMemory memory(file);
  EXPECT_FALSE(memory.recalled().has_value());

  Harness h;
  h.controller.setLanguageMemory(&memory);
  start(h, kMacs[0]);
  auto* picker = h.find<QComboBox>("languagePicker");
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->count(), 2);
  EXPECT_EQ(s(picker->itemText(0)), "中文");
  EXPECT_EQ(s(picker->itemText(1)), "English");
  EXPECT_EQ(picker->currentIndex(), 0);
  const std::string stepsZh = h.text("osInfo");
  const std::string targetZh = h.text("tmpPath");
  const std::string sipZh = h.text("sipStatusLab");
  const std::string buttonZh = s(h.find<QAbstractButton>("addScernBtn")->text());

  // Repainted from what the start read: nothing is asked of the Mac again.
  const std::size_t asked = h.shell.calls.size();
  emit picker->activated(1);
  EXPECT_EQ(h.shell.calls.size(), asked);
  EXPECT_EQ(texts::currentLanguage(), Language::en);
  EXPECT_EQ(s(h.find<QAbstractButton>("addScernBtn")->text()), "Add");
  EXPECT_EQ(h.text("sipStatusLab"), "Enabled (can stay on)");
  EXPECT_EQ(h.text("tmpPath"),
            "The file goes into /Library/Displays/Contents/Resources/Overrides and "
            "takes effect after a restart.");
  EXPECT_EQ(h.text("osInfo").rfind("How to use:", 0), 0u) << h.text("osInfo");
  EXPECT_EQ(s(h.find<QLineEdit>("xx")->placeholderText()), "Resolution");
  EXPECT_EQ(s(h.find<QComboBox>("presetPicker")->itemText(0)), "Choose a common resolution…");
  expectNoChinese(h.window, "after switching");
  EXPECT_EQ(memory.recalled(), Language::en);
  // The next start reads it back, whatever the system prefers.
  FakeShell chineseMac;
  chineseMac.programs["/usr/bin/defaults read -g AppleLanguages"] = {0, "(\n    \"zh-Hans\"\n)\n"};
  EXPECT_EQ(app::startLanguage(app::SettingsLanguageMemory(file), chineseMac), Language::en);
  EXPECT_EQ(app::startLanguage(
                app::SettingsLanguageMemory(QString::fromStdString(settings.path() + "/none.ini")),
                chineseMac),
            Language::zh);

  // Back to Chinese: the very texts of before. An activity log stays as it is.
  h.setText("xx", "3840");
  h.setText("yy", "2160");
  h.controller.addResolving();
  const std::string log = h.text("osInfo");
  emit picker->activated(0);
  EXPECT_EQ(texts::currentLanguage(), Language::zh);
  EXPECT_EQ(s(h.find<QAbstractButton>("addScernBtn")->text()), buttonZh);
  EXPECT_EQ(h.text("tmpPath"), targetZh);
  EXPECT_EQ(h.text("sipStatusLab"), sipZh);
  EXPECT_EQ(h.text("osInfo"), log);
  EXPECT_EQ(memory.recalled(), Language::zh);
  EXPECT_FALSE(stepsZh.empty());
}

// A label shows its whole text: wrapped within its height, or on one line
// within its width. A button's text fits the button.
void expectEverythingFits(QWidget& window, const std::string& when) {
  for (QLabel* l : window.findChildren<QLabel*>()) {
    if (!l->isVisibleTo(&window) || l->text().isEmpty() || !l->pixmap().isNull()) continue;
    const QRect r = l->contentsRect();
    if (l->wordWrap()) {
      EXPECT_LE(l->heightForWidth(l->width()), l->height())
          << when << ": " << s(l->objectName()) << " cut off: " << s(l->text());
    } else {
      const QSize need = l->fontMetrics().size(0, l->text());
      EXPECT_LE(need.width(), r.width())
          << when << ": " << s(l->objectName()) << " elided: " << s(l->text());
      EXPECT_LE(need.height(), r.height()) << when << ": " << s(l->objectName());
    }
  }
  // A picker's chosen entry shows whole in its box (the display's name, IDs
  // and size are what tells two displays apart).
  for (QComboBox* c : window.findChildren<QComboBox*>()) {
    if (!c->isVisibleTo(&window) || c->currentText().isEmpty()) continue;
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = c->isEditable();
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
    EXPECT_LE(c->fontMetrics().horizontalAdvance(c->currentText()), field.width())
        << when << ": " << s(c->objectName()) << " cut off: " << s(c->currentText());
  }
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(&window) || b->text().isEmpty()) continue;
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width())
        << when << ": " << s(b->objectName()) << " cut off: " << s(b->text());
  }
}

TEST(Layout, EveryLabelIsWholeAtTheDefaultSizeInBothLanguages) {
  for (const Language language : {Language::zh, Language::en}) {
    for (const Mac& mac : kMacs) {
      Speaking speaking(language);
      Harness h;
      start(h, mac);
      for (const char* mode : {"3841x2160", "1600x1200"}) {
        const std::string m(mode);
        h.setText("xx", m.substr(0, m.find('x')));
        h.setText("yy", m.substr(m.find('x') + 1));
        h.controller.addResolving();
      }
      h.window.show();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      expectEverythingFits(h.window, std::string(texts::nameOf(language)) + ", " + mac.name);
      h.window.hide();
    }
  }
}

}  // namespace
}  // namespace crispen::testkit
