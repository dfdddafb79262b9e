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
  zol::App::Identify();
  // The close routine decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);

  QStringList documents;
  for (const QString& arg : QApplication::arguments().mid(1)) documents << QFileInfo(arg).absoluteFilePath();

  zol::platform::InstanceChannel channel(zol::platform::applicationDataFolder() + "/Zol Tarnquill");
  if (channel.handOff(documents)) return 0;
  // Listen at once, so a second start never becomes a second copy while this one starts up;
  // what arrives before the main window is up waits for it.
  channel.listen();
  bool ready = false;
  QStringList waiting;

  zol::Accepted::_Initialize();
  zol::App& app = zol::App::get();
  QObject::connect(&channel, &zol::platform::InstanceChannel::filesOpened, &app,
                   [&app, &ready, &waiting](const QStringList& files) {
                     if (!ready) {
                       waiting << files;
                       return;
                     }
                     if (files.isEmpty()) zol::App::Activate();
                     for (const QString& f : files) app.Event_OpenDocument(f);
                   });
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
  ready = true;
  for (const QString& f : documents + waiting) app.Event_OpenDocument(f);
  return QApplication::exec();
}
