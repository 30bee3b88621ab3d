#include "cli/presenter.h"

#include "cli/cli_texts.h"
#include "cli/output.h"
#include "texts/alert_texts.h"
#include "texts/say.h"

namespace crispen::cli {

Presenter::Presenter(const Invocation& inv, Seams& seams)
    : out_(seams.out), err_(seams.err), json_(inv.json), quiet_(inv.quiet), verbose_(inv.verbose) {}

std::ostream& Presenter::text() { return json_ || quiet_ ? discard_ : out_; }

std::ostream& Presenter::notes() { return quiet_ ? discard_ : err_; }

void Presenter::error(const std::string& message) {
  err_ << say(kErrorLine, {{"program", kProgramName}, {"message", message}});
}

void Presenter::error(const service::Outcome& outcome) {
  if (outcome.headline.empty() || outcome.headline == say(texts::kErrorTitle)) {
    error(outcome.body);
  } else if (outcome.body.empty()) {
    error(outcome.headline);
  } else {
    error(say(kHeadlineAndBody, {{"headline", outcome.headline}, {"body", outcome.body}}));
  }
}

void Presenter::diagnose(const std::string& line) {
  if (verbose_) err_ << line << "\n";
}

void Presenter::document(const std::string& json) {
  if (json_ && !quiet_) out_ << json;
}

int finish(Presenter& p, const char* command, const service::Outcome& o,
           const std::string& details) {
  if (o.ending != service::Ending::done) p.error(o);
  p.document(outcomeJson(reportOf(command, o), details));
  return o.exitStatus;
}

service::Outcome made(service::Ending ending, int status, std::string body, std::string headline) {
  service::Outcome o;
  o.ending = ending;
  o.exitStatus = status;
  o.step = override::Step::preconditions;
  o.headline = std::move(headline);
  o.body = std::move(body);
  return o;
}

int usage(Presenter& p, std::ostream& err, const char* command, const std::string& error) {
  OutcomeReport r;
  r.command = command;
  r.outcome = "usage";
  r.exitStatus = kExitUsage;
  r.cause = error;
  p.document(outcomeJson(r));
  return usageError(err, error);
}

int usageError(std::ostream& err, const std::string& error) {
  err << say(kUsageError, {{"program", kProgramName}, {"error", error}});
  return kExitUsage;
}

}  // namespace crispen::cli
