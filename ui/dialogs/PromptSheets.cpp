/*
 * Puts the program's prompts on the screen: one object implements the Prompts window interface and
 * passes each request on to a sheet, an alert or a message box. NoNetwork and NotSaved wait for
 * the user and return the answer, while ShowProcessing returns at once. The later processing calls
 * work on that same sheet, and writing or closing does nothing when there is none.
 */
#include "ui/dialogs/PromptSheets.h"

#include "app/Prompts.h"
#include "platform/WindowSystem.h"
#include "ui/chrome/QWindow.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/PlainAlert.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"

#include <QMessageBox>
#include <QPushButton>

namespace zol {

namespace {

class PromptSheets : public Prompts::Window {
 public:
  bool Ask(const QString& key) override { return Messenger::Ask(key); }
  void Display(const QString& key) override { Messenger::Display(key); }

  void NoFolder(const QString& quotedName) override {
    Messenger::SetFoldername(quotedName);
    Messenger::Ask("No Folder");
  }

  void Alert(const QString& text) override {
    platform::beep();
    PlainAlert::Show(text);
  }

  Prompts::NetworkAnswer NoNetwork(const QString& text) override {
    QMessageBox box(QMessageBox::Question, QString(), text,
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    box.setObjectName("NoNetwork");
    const QWindow::KeyboardBack back(&box);
    // Abort is the default case, so a box that ends without Retry or Ignore, as when a quit
    // dismisses it, counts as Abort.
    switch (box.exec()) {
      case QMessageBox::Retry:
        return Prompts::NetworkAnswer::Retry;
      case QMessageBox::Ignore:
        return Prompts::NetworkAnswer::Ignore;
      default:
        return Prompts::NetworkAnswer::Abort;
    }
  }

  void LogIn(const QString& address) override { Permission::get().Address = address; }

  void CategorySheet() override {
    // The sheet as it is: a fresh one with its own texts, or the one whose Add failed, which
    // closes right after.
    Catwindow& sheet = Catwindow::get();
    if (!sheet.isVisible()) sheet.ShowWithin(&Main::get());
  }

  void ShowProcessing() override { Processing::showWithin(); }
  // exists() is asked first, because get() would make a sheet just to answer the question.
  bool ProcessingShown() override { return Processing::exists() && Processing::get().isVisible(); }
  void WriteProcessing(const QString& text) override {
    if (Processing::exists()) Processing::get().Write(text);
  }

  void CloseProcessing() override {
    if (Processing::exists()) Processing::closeSheet();
  }

  bool NotSaved(int records, const QString& why) override {
    QMessageBox box(QMessageBox::Warning, QString(), Prompts::NotSavedText(records, why));
    box.setObjectName("NotSaved");
    QPushButton* again = box.addButton("Try Again", QMessageBox::AcceptRole);
    box.addButton("Quit", QMessageBox::DestructiveRole);
    box.setDefaultButton(again);
    const QWindow::KeyboardBack back(&box);
    box.exec();
    // Buttons with their own captions have no standard code in exec()'s result, so the clicked
    // button decides; a box ended without a click gives false, the same as Quit.
    return box.clickedButton() == again;
  }
};

}  // namespace

void registerPromptSheets() {
  // Static, so that the registered pointer outlives this call; each main window made registers the
  // same object again.
  static PromptSheets sheets;
  Prompts::Register(&sheets);
}

}  // namespace zol
