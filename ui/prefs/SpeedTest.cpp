#include "ui/prefs/SpeedTest.h"

#include "downloads/CurlSetup.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace zol {

namespace {
const char* const kFileProperty = "speedTestFile";

QString fileOf(const QProcess* process) { return process->property(kFileProperty).toString(); }
}  // namespace

SpeedTest::SpeedTest(QObject* parent) : QObject(parent) { setObjectName("SpeedTest"); }

SpeedTest::~SpeedTest() { Stop(); }

void SpeedTest::Execute(const QString& url, const QString& file) {
  if (current_) drop(current_);
  auto* process = new QProcess(this);
  process->setProperty(kFileProperty, file);
  Downloads::PrepareCurl(*process);
  // The address comes last, after --url, so that it is never read as an option; only the
  // rate goes to standard output, the picture goes into the file.
  Downloads::SetCurlArguments(*process, {"--fail", "--location", "--silent", "--output", file, "--write-out",
                                         "%{speed_download}", "--url", url});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
    finish(process, status != QProcess::NormalExit || code != 0);
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    // A curl that cannot start raises no end of its own; its end is reported later, as any
    // other, once the caller has finished starting it.
    if (error == QProcess::FailedToStart) {
      QMetaObject::invokeMethod(this, [this, process] { finish(process, true); }, Qt::QueuedConnection);
    }
  });
  current_ = process;
  process->start();
}

void SpeedTest::Interrupt() {
  if (current_ && current_->state() != QProcess::NotRunning) current_->kill();
}

void SpeedTest::Stop() {
  current_ = nullptr;
  for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    process->disconnect(this);
    process->disconnect();
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(2000);
    }
    QFile::remove(fileOf(process));
    delete process;
  }
}

bool SpeedTest::IsRunning() const { return current_ && current_->state() != QProcess::NotRunning; }

qint64 SpeedTest::processId() const { return current_ ? current_->processId() : 0; }

void SpeedTest::finish(QProcess* process, bool failed) {
  if (process != current_) return;  // stopped and replaced by a newer run
  current_ = nullptr;
  Output = process->readAllStandardOutput();
  Failed = failed;
  File = fileOf(process);
  process->disconnect(this);
  process->deleteLater();
  emit Completed();
}

// A run nobody waits for any more: it ends quietly and takes its file with it.
void SpeedTest::drop(QProcess* process) {
  process->disconnect(this);
  if (current_ == process) current_ = nullptr;
  if (process->state() == QProcess::NotRunning) {
    QFile::remove(fileOf(process));
    process->deleteLater();
    return;
  }
  connect(process, &QProcess::finished, process, [process] {
    QFile::remove(fileOf(process));
    process->deleteLater();
  });
  process->kill();
}

qint64 SpeedTest::Rate(const QByteArray& output) {
  QByteArray text = output;
  while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
  const qsizetype cut = std::max(text.lastIndexOf('\r'), text.lastIndexOf('\n'));
  const QString field = QString::fromLatin1(text.mid(cut + 1));
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?)"));
  const QRegularExpressionMatch m = number.match(field);
  if (!m.hasMatch()) return 0;
  const double rate = m.captured(1).toDouble();
  if (!std::isfinite(rate) || rate <= 0) return 0;
  // Far beyond any connection, and still small enough for the sums made of it.
  return static_cast<qint64>(std::trunc(std::min(rate, 1e15)));
}

QString SpeedTest::Server(const QString& cityBase) {
  const QString server = qEnvironmentVariable("ZOL_SPEEDTEST_SERVER");
  return server.isEmpty() ? cityBase : server;
}

}  // namespace zol
