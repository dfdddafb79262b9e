#pragma once

#include "platform/Fiber.h"

#include <QString>

#include <functional>

class QIODevice;

namespace zol {

// The background job thread: one short-lived cooperative thread per job, "Cookies" (the
// browser's cookie file into the cookie jar) or "Repairmarks" (records whose stored favicon
// cannot be decoded lose their custom-icon flag). Started by Manager::RunGeneral.
class General : public Fiber {
  Q_OBJECT

 public:
  // The job is bound when the thread is made, so two jobs started without a yield between
  // them each run their own.
  explicit General(const QString& job);
  ~General() override;

  void Event_Run();
  void Repairmarks();
  void Cookies();
  void CreateFile() {}
  void Mergefile() {}
  // Parses the cookie file's bytes into the application's jar and sets the cookie count.
  void Transfer(QIODevice& stream);

  // The browser's cookie file below the home folder.
  static QString CookieFilePath();
  // A cookie load has been started and has not ended.
  static bool CookiesLoading();
  // Told the cookie count at the end of the cookie load; set by the details window, which shows
  // it in its cookie pane while it is in front.
  static std::function<void(int count)>& CookiePane();
  // Ends every job still running (the program is going away).
  static void KillAll();

 private:
  QString job_;
};

}  // namespace zol
