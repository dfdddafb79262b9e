#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace zol {

// The one application object: the support and resources folders, the icon collection and
// the browser cookies, for the whole run.
class App : public QObject {
  Q_OBJECT

 public:
  static App& get();
  // Names the program to the system, with its desktop entry and icon. It sets no display
  // name: the window system would append that to every window's title.
  static void Identify();
  // Ends the application object, as the run's reset does; tests start the program again in a
  // fresh home folder.
  static void reset();
  // The process ends after the run's reset (program/EngineStart.h): what the items, the rows
  // and the tables by handle hold in plain memory is left to the process's end, which gives it
  // back at once. Objects, sockets, timers and the databases still end as the reset ends them.
  static void LeaveToProcessEnd();

  QString MMSupportFolder;
  std::vector<std::array<QImage, 2>> Icons;
  QStringList CookieJar;
  QHash<QString, int> Diction;
  int AllCookieCount = 0;
  QString Resources;

  // Whether the program is on its way out: a quit has been asked (the run's QuitState, which the
  // main window keeps). False with no run.
  bool Quitting() const;

  // The open handler: the databases, the support folder and its repair; false when the program
  // must end at once (no resources). What starts the engines runs it (program/EngineStart.h).
  bool Event_Open();

  bool Dependencies();
  bool CheckTree();
  void NewStructure(const QString& kind);
  // Ends the process at once, unsaved, with the exit code: 0 for a quit, not 0 for a fatal error.
  [[noreturn]] static void Suicide(int exitCode = 0);

  // The forum page the Help menu opens.
  static QString forumAddress();

 signals:
  // The shut-down has been asked for; it follows once nothing waits on the stack.
  void quitBegun();

 private:
  App() = default;
};

}  // namespace zol
