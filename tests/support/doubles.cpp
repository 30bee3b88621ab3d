#include "doubles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace crispen::testing {

ShellResult FakeShell::syncShell(const std::string& shellPath,
                                 const std::optional<std::vector<std::string>>& arguments) {
  const std::string prefix = kLangExport;
  if (shellPath == kBashPath && arguments && arguments->size() == 2 && (*arguments)[0] == "-c" &&
      (*arguments)[1].rfind(prefix, 0) == 0) {
    const std::string command = (*arguments)[1].substr(prefix.size());
    calls.push_back(command);
    if (auto it = commands.find(command); it != commands.end()) return it->second;
  } else {
    std::string key = shellPath;
    if (arguments) {
      for (const auto& a : *arguments) key += " " + a;
    }
    calls.push_back(key);
    if (auto it = programs.find(key); it != programs.end()) return it->second;
  }
  if (fallback) return fallback->syncShell(shellPath, arguments);
  return {127, ""};
}

void FakeShell::answerProbe(const std::string& ioregListing, const std::string& hostName,
                            const std::string& version, const std::string& build,
                            const std::string& csrutil, const std::string& defaultsOutput) {
  const auto grep = [&](const std::string& key) { return grepped(ioregListing, key); };
  commands["ioreg -l | grep DisplayVendorID"] = {0, grep("DisplayVendorID")};
  commands["ioreg -l | grep DisplayProductID"] = {0, grep("DisplayProductID")};
  commands["ioreg -lw0 | grep IODisplayEDID"] = {0, grep("IODisplayEDID")};
  commands["hostname"] = {0, hostName};
  commands["defaults read /System/Library/CoreServices/SystemVersion.plist ProductVersion"] = {
      0, version};
  commands["defaults read /System/Library/CoreServices/SystemVersion.plist ProductBuildVersion"] = {
      0, build};
  commands["csrutil status"] = {0, csrutil};
  programs["/usr/bin/defaults read /Library/Preferences/com.apple.windowserver.plist "
           "DisplayResolutionEnabled"] = {defaultsOutput.empty() ? 1 : 0, defaultsOutput};
}

std::string Harness::text(const char* name) {
  QWidget* w = find<QWidget>(name);
  QString t;
  if (auto* e = qobject_cast<QLineEdit*>(w)) t = e->text();
  else if (auto* l = qobject_cast<QLabel*>(w)) t = l->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) t = p->toPlainText();
  else throw std::runtime_error(std::string("no text control ") + name);
  return t.toStdString();
}

void Harness::setText(const char* name, const std::string& value) {
  QWidget* w = find<QWidget>(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(QString::fromStdString(value));
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(QString::fromStdString(value));
  else throw std::runtime_error(std::string("no input control ") + name);
}

std::string Harness::imageOf(const char* name) {
  return find<QWidget>(name)->property(kImageNameProperty).toString().toStdString();
}

bool Harness::enabled(const char* name) { return find<QWidget>(name)->isEnabled(); }
bool Harness::hidden(const char* name) { return find<QWidget>(name)->isHidden(); }

namespace {

std::string contentOf(std::ifstream& in) {
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::string fixture(const std::string& relativePath) {
  const std::string path = std::string(CRISPEN_FIXTURES) + "/" + relativePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return contentOf(in);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return contentOf(in);
}

std::string grepped(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) out += line + "\n";
  }
  return out;
}

std::string expectedOverride(const std::string& productId, const std::string& vendorId,
                             const std::string& edidBase64Wrapped,
                             const std::vector<std::string>& records) {
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "     <key>DisplayProductID</key>\n     <integer>" +
      productId +
      "</integer>\n"
      "     <key>DisplayVendorID</key>\n     <integer>" +
      vendorId +
      "</integer>\n"
      "     <key>IODisplayEDID</key>\n     <data>\n" +
      edidBase64Wrapped + "     </data>\n     <key>scale-resolutions</key>\n     <array>\n";
  for (const auto& r : records) t += "         <data>\n         " + r + "\n         </data>\n";
  return t + "     </array>\n</dict>\n</plist>\n";
}

std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace crispen::testing
