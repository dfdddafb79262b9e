#pragma once

#include "platform/Fiber.h"

#include <QString>

class QIODevice;

namespace zol {

class PageEngine;

// The background job thread: one short-lived cooperative thread per job, "Cookies" (the
// browser's cookie file into the cookie jar) or "Repairmarks" (records whose stored favicon
// cannot be decoded lose their custom-icon flag). Started by its page engine (RunGeneral), which
// keeps the jobs of its run.
class General : public Fiber {
  Q_OBJECT

 public:
  // The job is bound when the thread is made, so two jobs started without a yield between
  // them each run their own.
  General(PageEngine& pages, const QString& job);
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
  const QString& Job() const { return job_; }

 private:
  PageEngine& pages_;
  QString job_;
};

}  // namespace zol
