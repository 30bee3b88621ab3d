#include "app/view_controller.h"
#include "service/service.h"
#include "service/service_texts.h"
#include "texts/say.h"

namespace crispen::app {

void ViewController::openDrAct() {
  const service::Outcome o = service_.enableDisplayResolution();
  if (o.ending == service::Ending::done) {
    // The probe repaints every indicator from the preference as it now is.
    checkOSinfo();
  } else {
    messageBox(o.headline, o.body, say(service::kDrRetryButton));
  }
}

}  // namespace crispen::app
