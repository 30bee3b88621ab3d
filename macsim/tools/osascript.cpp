// macsim's osascript: runs one `do shell script` statement, optionally with
// administrator privileges, which the simulated host's policy grants:
//   allow  the command runs;
//   deny   "User canceled. (-128)", the command does not run;
//   ask    a small prompt in the manner of the system's administrator dialog
//          (Cancel / OK). Where no display can show it (no DISPLAY or
//          WAYLAND_DISPLAY, or Qt's offscreen platform), the host's
//          prompt-answer decides; without one the dialog cannot be shown,
//          and osascript says so as a Mac's does where no user can be
//          asked: "No user interaction allowed. (-1713)".
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "admin_broker.h"
#include "applescript.h"
#include "authorization.h"
#include "child_process.h"
#include "host.h"

namespace {

constexpr const char* kUsage =
    "usage: osascript [-l language] [-e script] [-i] [-s {ehso}] [programfile] [argument ...]\n";
// do shell script runs commands with this search path, whatever the caller's.
constexpr const char* kScriptPath = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
constexpr long kUserCanceled = -128;
constexpr long kNoUserInteraction = -1713;

// The session's display, as the launcher wrote it: the program asks with a
// fixed environment, as it must, and the prompt appears where the session
// draws, as a Mac's does. What osascript's own environment sets stays.
void takeSessionDisplay() {
  std::FILE* f = std::fopen("/etc/macsim/session", "re");
  if (f == nullptr) return;
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string entry(line);
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string name = entry.substr(0, eq);
    if (std::getenv(name.c_str()) == nullptr) ::setenv(name.c_str(), entry.c_str() + eq + 1, 0);
  }
  std::fclose(f);
}

bool displayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform &&
      (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0)) {
    return false;
  }
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool askOnScreen(const std::string& command, int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("osascript"));
  dialog.setModal(true);
  auto* icon = new QLabel;
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  auto* headline = new QLabel(QStringLiteral("<b>osascript wants to make changes.</b>"));
  auto* body = new QLabel(
      QStringLiteral("This simulated Mac (macsim) runs the command below with administrator "
                     "privileges when you press OK. No password is needed or asked for."));
  body->setWordWrap(true);
  auto* shown = new QPlainTextEdit(QString::fromStdString(command));
  shown->setReadOnly(true);
  shown->setMaximumHeight(90);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* text = new QVBoxLayout;
  text->addWidget(headline);
  text->addWidget(body);
  text->addWidget(shown);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top);
  layout->addWidget(buttons);
  dialog.resize(460, dialog.sizeHint().height());
  return dialog.exec() == QDialog::Accepted;
}

// Runs `/bin/sh -c command` with do shell script's search path, as root
// when `administrator` and the broker that kept root is there; returns its
// exit status (128 + signal when killed, 127 when it could not start).
int runShell(const std::string& command, bool administrator, std::string* out, std::string* err) {
  const std::vector<std::string> argv{"/bin/sh", "-c", command};
  const std::vector<std::string> env = macsim::environmentWith({kScriptPath});
  int o[2], e[2];
  if (administrator && ::pipe2(o, O_CLOEXEC) == 0) {
    if (::pipe2(e, O_CLOEXEC) == 0) {
      const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      const auto connection = macsim::startAsAdministrator(argv, env, in, o[1], e[1]);
      ::close(in);
      ::close(o[1]);
      ::close(e[1]);
      if (connection) {
        macsim::drainBoth(o[0], e[0], out, err);
        return macsim::waitAsAdministrator(*connection);
      }
      ::close(e[0]);
    } else {
      ::close(o[1]);
    }
    ::close(o[0]);
  }
  macsim::Spawned r = macsim::spawnAndCollect(argv, env);
  *out = std::move(r.out);
  *err = std::move(r.err);
  return r.status;
}

std::string trimmedEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
      if (any) source += "\n";
      source += argv[++i];
      any = true;
    } else {
      std::fputs(kUsage, stderr);
      return 1;
    }
  }
  if (!any) {
    std::fputs(kUsage, stderr);
    return 1;
  }

  const auto parsed = macsim::parseScript(source);
  if (const auto* e = std::get_if<macsim::SyntaxError>(&parsed)) {
    std::fprintf(stderr, "%s\n", macsim::syntaxErrorText(*e).c_str());
    return 1;
  }
  const auto& statement = std::get<macsim::ShellStatement>(parsed);

  if (statement.administrator) {
    std::string why;
    const auto host = macsim::loadHost(macsim::kHostConfPath, &why);
    if (!host) {
      std::fprintf(stderr, "osascript: not inside macsim (%s)\n", why.c_str());
      return 70;
    }
    const std::size_t prompt = macsim::nextPromptIndex(macsim::kPromptCounterPath);
    bool allowed = false;
    bool shown = true;
    const char* how = "";
    switch (macsim::policyForPrompt(host->authorization, prompt)) {
      case macsim::Policy::allow:
        allowed = true;
        how = "allowed by the host's policy";
        break;
      case macsim::Policy::deny:
        how = "refused by the host's policy";
        break;
      case macsim::Policy::hang:
        // A prompt nobody answers: the caller waits until it is killed.
        macsim::appendAdminLog("osascript: administrator prompt left unanswered: " +
                               statement.command);
        while (true) ::pause();
      case macsim::Policy::ask:
        takeSessionDisplay();
        if (displayAvailable()) {
          allowed = askOnScreen(statement.command, argc, argv);
          how = allowed ? "allowed at the prompt" : "cancelled at the prompt";
        } else {
          allowed = host->promptAnswer == macsim::Answer::allow;
          shown = host->promptAnswer != macsim::Answer::none;
          how = allowed ? "allowed by the prompt answer (no display)"
                : shown ? "cancelled by the prompt answer (no display)"
                        : "not shown (no display, no prompt answer)";
        }
        break;
    }
    if (!host->duringPrompt.empty()) {
      // Whatever else the user runs may act while the prompt is up.
      const macsim::Spawned meanwhile = macsim::spawnAndCollect(
          {"/bin/sh", "-c", host->duringPrompt}, macsim::environmentWith({kScriptPath}));
      macsim::appendAdminLog("osascript: while the prompt was up (status " +
                             std::to_string(meanwhile.status) + "): " + host->duringPrompt);
    }
    macsim::appendAdminLog(std::string("osascript: administrator privileges ") + how + ": " +
                           statement.command);
    if (!allowed) {
      std::fprintf(
          stderr, "%s\n",
          shown ? macsim::executionErrorText(statement.length, "User canceled.", kUserCanceled)
                      .c_str()
                : macsim::executionErrorText(statement.length, "No user interaction allowed.",
                                             kNoUserInteraction)
                      .c_str());
      return 1;
    }
  }

  std::string out, err;
  const int status = runShell(statement.command, statement.administrator, &out, &err);
  if (status != 0) {
    const std::string message =
        err.empty() ? "The command exited with a non-zero status." : trimmedEnd(err);
    std::fprintf(stderr, "%s\n",
                 macsim::executionErrorText(statement.length, message, status).c_str());
    return 1;
  }
  std::printf("%s\n", macsim::shellScriptResult(out).c_str());
  return 0;
}
