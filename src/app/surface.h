// The window surface: the few operations the controller performs on its
// controls, over Qt widgets. Each adapter holds a weak reference (QPointer):
// the window's widget tree owns the controls; an adapter whose control is
// gone does nothing.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPixmap;

namespace crispen::app {

// Registers the pictures compiled into the application (safe to call often).
void ensureResources();

// A picture from the application's resources, known by its name.
class Image {
 public:
  // The image of that name ("green", "red", ...), or none when the
  // resources hold no such picture.
  static std::optional<Image> named(const std::string& name);

  const std::string& name() const { return name_; }
  const QPixmap& pixmap() const { return *pixmap_; }
  bool operator==(const Image& o) const { return name_ == o.name_; }

 private:
  Image(std::string name, std::shared_ptr<const QPixmap> pixmap);
  std::string name_;
  std::shared_ptr<const QPixmap> pixmap_;
};

enum class Color { green, red };

// The dynamic property in which a button or image view records the name of
// the picture it shows ("" for none), so that tests and tools can read it.
inline constexpr const char* kImageNameProperty = "crispenImage";

// A text field: a QLineEdit (input), a QLabel (display) or a QPlainTextEdit
// (the multi-line log).
class TextField {
 public:
  TextField() = default;
  explicit TextField(QWidget* widget) : widget_(widget) {}

  std::string stringValue() const;
  void setStringValue(const std::string& text);
  // The same as setStringValue(stringValue() + text), without reading and
  // laying out the whole text again where the control can add at its end.
  void appendString(const std::string& text);
  // Draws the control now, not when the event loop next gets to it: for a
  // line the user must see while the program waits on something else.
  void display();
  void setPlaceholderString(const std::string& text);
  void setTextColor(Color color);
  void setEditable(bool editable);
  void setEnabled(bool enabled);
  void setHidden(bool hidden);
  // What assistive technology reads beside the field's name: a label whose
  // name says what it is for ("提示") carries its changing text here.
  void setAccessibleDescription(const std::string& text);
  // Makes the window taller when the field's wrapped text no longer fits in
  // it (a window keeps its size when a label's text grows).
  void fitWindowToText();
  // Gives up the keyboard focus. Nothing depends on whether it had it: the
  // probe disables the field right after, which takes the focus anyway.
  void resignFirstResponder();

  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

// A push button, possibly one that only carries a status picture.
class Button {
 public:
  Button() = default;
  explicit Button(QWidget* widget) : widget_(widget) {}

  void setImage(const std::optional<Image>& image);
  void setEnabled(bool enabled);
  void setHidden(bool hidden);

  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

// A pop-up list of texts (QComboBox). The user's choice reaches the
// controller through the widget's activated signal; setting the items or the
// selection here sends nothing.
class PopUpButton {
 public:
  PopUpButton() = default;
  explicit PopUpButton(QWidget* widget) : widget_(widget) {}

  // Replaces every item; nothing is selected afterwards when `items` is
  // empty, else the first item.
  void setItems(const std::vector<std::string>& items);
  void selectItem(int index);
  // The selected item's index, or -1.
  int indexOfSelectedItem() const;
  void setEnabled(bool enabled);
  void setHidden(bool hidden);

  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

// A check box (QCheckBox). The user's change reaches the controller through
// the widget's toggled signal; setting the state here sends nothing.
class CheckBox {
 public:
  CheckBox() = default;
  explicit CheckBox(QWidget* widget) : widget_(widget) {}

  bool isChecked() const;
  void setChecked(bool checked);
  void setEnabled(bool enabled);
  void setHidden(bool hidden);

  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

// A picture on a QLabel.
class ImageView {
 public:
  ImageView() = default;
  explicit ImageView(QWidget* widget) : widget_(widget) {}

  void setImage(const std::optional<Image>& image);

  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

// The drawing of the chosen display and the listed modes.
class ModePicture;
struct ModePictureModel;
class ModePictureView {
 public:
  ModePictureView() = default;
  explicit ModePictureView(ModePicture* widget);

  void setModel(const ModePictureModel& model);

  QWidget* widget() const;

 private:
  QPointer<ModePicture> widget_;
};

}  // namespace crispen::app
