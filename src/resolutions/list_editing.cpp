#include "view_controller.h"

namespace crispen {

bool ViewController::checkScernList(const std::string&) const { return false; }
bool ViewController::checkNumber(const std::string&) const { return false; }
void ViewController::addResolving() {}
void ViewController::delBtnAct() {}
void ViewController::reRaw() {}

}  // namespace crispen
