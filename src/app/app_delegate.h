// The application delegate. Start-up and termination add nothing of their
// own; every other application-level decision is the toolkit's default (the
// process ends when the last window closes).
#pragma once

#include <QObject>

namespace crispen::app {

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  void applicationDidFinishLaunching() {}
  void applicationWillTerminate() {}
};

}  // namespace crispen::app
