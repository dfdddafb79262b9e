#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;

namespace zol {

// The speed test's shell: runs one curl at a time, which fetches a test picture into a file
// and writes the average rate it measured as its last output. curl gets an argument list,
// never a command line, and dies with the program.
class SpeedTest : public QObject {
  Q_OBJECT

 public:
  explicit SpeedTest(QObject* parent = nullptr);
  ~SpeedTest() override;

  // Fetches url into file. A run still under way is stopped first; its end is not reported
  // and its file is removed.
  void Execute(const QString& url, const QString& file);
  // Stops the run under way (the shell's "^C"); its end is reported as usual, as a failure.
  void Interrupt();
  // Stops every run at once without reporting it and removes their files (the program ends).
  void Stop();
  bool IsRunning() const;
  // The process id of the run under way; 0 when none.
  qint64 processId() const;

  // Of the run that ended last: what curl wrote on its standard output, whether it failed
  // (did not start, was stopped, or exited with an error) and the file it wrote into.
  QByteArray Output;
  bool Failed = false;
  QString File;

  // The rate in bytes a second that curl's output ends with: the number at the start of its
  // last field when split at line ends (CR, LF or CR LF), truncated; 0 when there is none.
  static qint64 Rate(const QByteArray& output);
  // Where a city's test pictures are fetched from: the city's server, or for every city the
  // server that ZOL_SPEEDTEST_SERVER names (tests point it at a local server).
  static QString Server(const QString& cityBase);

 signals:
  void Completed();

 private:
  void finish(QProcess* process, bool failed);
  void drop(QProcess* process);

  QPointer<QProcess> current_;
};

}  // namespace zol
