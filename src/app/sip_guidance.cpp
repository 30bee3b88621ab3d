#include "view_controller.h"

namespace crispen {

void ViewController::sipOpenAct() {}

}  // namespace crispen
