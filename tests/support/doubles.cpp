#include "support/doubles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "displays/discovery.h"
#include "override/scale_resolution.h"

namespace crispen::testkit {

std::string Harness::text(const char* name) {
  QWidget* w = find<QWidget>(name);
  QString t;
  if (auto* e = qobject_cast<QLineEdit*>(w))
    t = e->text();
  else if (auto* l = qobject_cast<QLabel*>(w))
    t = l->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    t = p->toPlainText();
  else
    throw std::runtime_error(std::string("no text control ") + name);
  return t.toStdString();
}

void Harness::setText(const char* name, const std::string& value) {
  QWidget* w = find<QWidget>(name);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(QString::fromStdString(value));
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    p->setPlainText(QString::fromStdString(value));
  else
    throw std::runtime_error(std::string("no input control ") + name);
}

std::string Harness::imageOf(const char* name) {
  return find<QWidget>(name)->property(app::kImageNameProperty).toString().toStdString();
}

bool Harness::enabled(const char* name) { return find<QWidget>(name)->isEnabled(); }
bool Harness::hidden(const char* name) { return find<QWidget>(name)->isHidden(); }

void Harness::showDisplays(const std::string& intelXml) {
  shell.commands[displays::kIntelDisplaysCommand] = {0, intelXml};
  shell.commands[displays::kAppleSiliconDisplaysCommand] = {0, ""};
  controller.readDisplays();
}

std::string intelDisplayXml(std::uint32_t vendorId, std::uint32_t productId,
                            const std::string& edidEntry) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n<dict>\n"
         "<key>DisplayProductID</key><integer>" +
         std::to_string(productId) +
         "</integer>\n"
         "<key>DisplayVendorID</key><integer>" +
         std::to_string(vendorId) + "</integer>\n" + edidEntry +
         "\n<key>IOObjectClass</key><string>AppleDisplay</string>\n"
         "</dict>\n</array>\n</plist>\n";
}

std::string intelDisplayXml(const EdidSample& sample, const std::string& edid) {
  const std::vector<std::uint8_t> bytes(edid.begin(), edid.end());
  return intelDisplayXml(
      sample.vendorId, sample.productId,
      "<key>IODisplayEDID</key><data>" + override::base64Line(bytes) + "</data>");
}

std::string intelDisplayXml(const EdidSample& sample) {
  return intelDisplayXml(sample, sample.bytes);
}

std::string privateVendorFolderIn(const std::string& source) {
  // "/tmp/crispen-" and six characters of mkdtemp's, then the vendor folder
  // (a scratch folder's name may start the same way).
  const std::string head = "/tmp/crispen-";
  const std::string vendor = "/DisplayVendorID-";
  for (std::size_t from = source.find(head); from != std::string::npos;
       from = source.find(head, from + 1)) {
    const std::size_t at = from + head.size() + 6;
    if (source.compare(at, vendor.size(), vendor) != 0) continue;
    bool plain = true;
    for (std::size_t i = from + head.size(); i < at; ++i) {
      plain = plain && std::isalnum(static_cast<unsigned char>(source[i])) != 0;
    }
    if (!plain) continue;
    const std::size_t end = source.find_first_not_of("0123456789abcdef", at + vendor.size());
    return source.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  return {};
}

}  // namespace crispen::testkit
