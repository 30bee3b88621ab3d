#include "view_controller.h"

namespace crispen {

void ViewController::openHidpiAct() {}
bool ViewController::writeOverrideFile(const std::string&) { return false; }
std::string ViewController::scaleResolutionData(const std::string&) { return {}; }
void ViewController::installOverride() {}

}  // namespace crispen
