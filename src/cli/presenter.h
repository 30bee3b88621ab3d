// How every command says what it did, in one form: results on standard
// output as text, or as one JSON object with --json; nothing there with
// --quiet; each error on standard error as "crispenctl: " and the message
// ("crispenctl：" in Chinese), the tool's own status after it only with
// --verbose; warnings on standard error unless --quiet.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "service/outcome.h"

namespace crispen::cli {

class Presenter {
 public:
  Presenter(const Invocation& inv, Seams& seams);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool json() const { return json_; }
  bool quiet() const { return quiet_; }
  bool verbose() const { return verbose_; }

  // Results as text: discarded with --json or --quiet.
  std::ostream& text();
  // Warnings and notes on standard error: discarded with --quiet.
  std::ostream& notes();
  // Questions and prompts: always shown, on standard error.
  std::ostream& prompt() { return err_; }

  // "crispenctl：" + message + line feed.
  void error(const std::string& message);
  // An outcome's error: its headline and body, the common error headline
  // left out (it says no more than "crispenctl：").
  void error(const service::Outcome& outcome);
  // A diagnostic line (a tool's status and message), with --verbose only.
  void diagnose(const std::string& line);

  // The JSON document, with --json (and not --quiet: then nothing is printed
  // on standard output, JSON included).
  void document(const std::string& json);

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::ostream discard_{nullptr};
  bool json_;
  bool quiet_;
  bool verbose_;
};

// A finished command's outcome: the error line unless done, and with
// --json the object with its outcome, step and cause, then `details` (a
// JSON object's text: the command's own members). Its exit status.
int finish(Presenter& p, const char* command, const service::Outcome& o,
           const std::string& details = "{}");
// An outcome decided by crispenctl itself (a refusal before the service was
// asked), stopped at the preconditions.
service::Outcome made(service::Ending ending, int status, std::string body,
                      std::string headline = {});
// A usage error after the command line was read: the error, and with
// --json its object (outcome "usage"); exit 2.
int usage(Presenter& p, std::ostream& err, const char* command, const std::string& error);

// The usage error: "crispenctl：" + error + where to look; exit 2.
int usageError(std::ostream& err, const std::string& error);

}  // namespace crispen::cli
