#include "app/App.h"
#include "app/Dataflow.h"
#include "platform/InstanceChannel.h"
#include "platform/Paths.h"
#include "ui/chrome/Accepted.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Zol Tarnquill");
  QApplication::setApplicationDisplayName("Zol Tarnquill");
  QApplication::setOrganizationDomain("zolvane.com");
  // The close routine decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);

  QStringList documents;
  for (const QString& arg : QApplication::arguments().mid(1)) documents << QFileInfo(arg).absoluteFilePath();

  zol::platform::InstanceChannel channel(zol::platform::applicationDataFolder() + "/Zol Tarnquill");
  if (channel.handOff(documents)) return 0;

  zol::Accepted::_Initialize();
  zol::App& app = zol::App::get();
  zol::MUBookmark::get();
  app.RegisterMenuHandlers();
  // The databases go before Qt's own registries do.
  struct CloseDatabases {
    ~CloseDatabases() {
      zol::Dataflow::MaxDB.reset();
      zol::Dataflow::MAXDBTables.reset();
    }
  } closeDatabases;
  if (!app.Event_Open()) return 0;

  zol::Main::get();
  channel.listen();
  QObject::connect(&channel, &zol::platform::InstanceChannel::filesOpened, &app, [&app](const QStringList& files) {
    if (files.isEmpty()) zol::App::Activate();
    for (const QString& f : files) app.Event_OpenDocument(f);
  });
  for (const QString& f : documents) app.Event_OpenDocument(f);
  return QApplication::exec();
}
