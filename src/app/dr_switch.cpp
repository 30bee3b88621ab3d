#include "view_controller.h"

namespace crispen {

void ViewController::openDrAct() {}

}  // namespace crispen
