#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "app/view_controller.h"
#include "override/override_texts.h"
#include "texts/say.h"

namespace crispen::app {
namespace {

// The picker's entries, each in its own language, in Language order.
inline constexpr texts::Message kChineseEntry = texts::sameInBoth("中文");
inline constexpr const char* kEnglishEntry = "English";

inline constexpr texts::Message kSizePlaceholder{"输入分辨率", "Resolution"};

// The properties of the form that hold words; the accessible names are left
// out on purpose.
constexpr const char* kTextProperties[] = {"windowTitle", "text", "title", "toolTip",
                                           "placeholderText"};

bool holdsWords(const QObject& control, const char* property) {
  if (qstrcmp(property, "windowTitle") == 0) return control.isWidgetType() && !control.parent();
  if (qstrcmp(property, "text") == 0) {
    // A line edit's text is the user's.
    return qobject_cast<const QLabel*>(&control) || qobject_cast<const QAbstractButton*>(&control);
  }
  if (qstrcmp(property, "title") == 0) return qobject_cast<const QGroupBox*>(&control) != nullptr;
  if (qstrcmp(property, "placeholderText") == 0) {
    return qobject_cast<const QLineEdit*>(&control) != nullptr;
  }
  return qstrcmp(property, "toolTip") == 0;
}

}  // namespace

void ViewController::collectFormTexts(QWidget& root) {
  QList<QWidget*> controls = root.findChildren<QWidget*>();
  controls.prepend(&root);
  for (QWidget* control : controls) {
    for (const char* property : kTextProperties) {
      if (!holdsWords(*control, property)) continue;
      const QString value = control->property(property).toString();
      if (value.isEmpty()) continue;
      formTexts_.push_back({control, property, value.toStdString(), value});
    }
  }
}

void ViewController::translateForm() {
  for (FormText& t : formTexts_) {
    if (!t.control) continue;
    if (t.control->property(t.property).toString() != t.shown) continue;
    t.shown = QString::fromStdString(say(t.zh));
    t.control->setProperty(t.property, t.shown);
  }
}

void ViewController::showPlaceholders() {
  xx.setPlaceholderString(say(kSizePlaceholder));
  yy.setPlaceholderString(say(kSizePlaceholder));
}

void ViewController::showLanguageInPicker() {
  if (!languagePicker_) return;
  if (languagePicker_->count() != 2) {
    languagePicker_->clear();
    languagePicker_->addItem(QString::fromUtf8(kChineseEntry.zh()));
    languagePicker_->addItem(QString::fromUtf8(kEnglishEntry));
  }
  languagePicker_->setCurrentIndex(texts::currentLanguage() == texts::Language::zh ? 0 : 1);
}

void ViewController::languagePicked(int index) {
  if (index != 0 && index != 1) return;
  const texts::Language language = index == 0 ? texts::Language::zh : texts::Language::en;
  switchLanguage(language);
  if (languageMemory_) languageMemory_->remember(language);
}

void ViewController::switchLanguage(texts::Language language) {
  if (language == texts::currentLanguage()) return;
  // Asked in the language the field shows.
  const std::string shown = osInfo.stringValue();
  const bool showsSteps = shown == say(initialSteps_) ||
                          shown == say(override::kStepsIntelModern) ||
                          shown == say(override::kStepsAppleSilicon);
  texts::setLanguage(language);
  translateForm();
  showPlaceholders();
  showLanguageInPicker();
  if (showsSteps) osInfo.setStringValue(say(initialSteps_));
  // Painted again from what the last refresh read, nothing asked of the
  // Mac: the status labels and, through the display choice, the picker, the
  // presets, the note under the HiDPI button, the hints and the picture;
  // the line after the restart is made again from the modes read at the
  // start.
  showProbe();
  showDisplays();
  showRestartNote();
}

}  // namespace crispen::app
