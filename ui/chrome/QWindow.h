#pragma once

#include <QDialog>
#include <QPointer>

namespace zol {

// The base of every window of the program but the main window. Command-Q in any of them
// closes the windows that stand in front of the main window, then runs the main window's
// close routine. Every key that reaches the window is then raised as KeyDown and goes on to
// the window's default handling: Return and Enter press the default button when the keyboard
// is on a control that is no button, and nothing on a button; Escape is left to the windows
// that give it a meaning.
//
// A window shown with ShowWithin is a sheet of another window: frameless, modal to that
// window, at the top centre of its content, and kept there while that window moves.
class QWindow : public QDialog {
  Q_OBJECT

 public:
  explicit QWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

  // The key-down handling of every window, with the key's text and whether Command (Ctrl)
  // was down: Command-Q's sequence, then KeyDown. Always false: the key is never consumed.
  bool Event_KeyDown(const QString& key, bool command);

  // Shows the window as a sheet of the parent's window and returns at once.
  void ShowWithin(QWidget* parent);
  // Shows it as a sheet and waits until it has closed; the dialog's result.
  int ShowModalWithin(QWidget* parent);
  // Waits for the window's answer, as QDialog does; once a quit is asked it is not shown and
  // gives Rejected at once (see Prompts::MayShow), but for the close routine's own.
  int exec() override;
  // The window the sheet belongs to; null for a window of its own.
  QWidget* sheetParent() const { return host_; }

  // The window that stands frontmost among the shown windows other than the main window,
  // by the order in which they were last activated; null when there is none.
  static QWidget* frontmost();

  // Command-Q: asks for the shut-down, which first closes the windows in front of the main
  // window. Also for the windows not built on this one.
  static void commandQuit();

  // Gives the keyboard to `owner` while it shows, else to the main window. The program does it,
  // not the window manager, which after a window that had the keyboard went (on a busy machine
  // above all) may leave none active until a click, and Command-Q reaching nothing.
  static void keyboardBack(QWidget* owner);

  // Held while a message waits for its answer: as it ends, the window that had the keyboard
  // before gets it back, or the main window where that one was closed meanwhile.
  class KeyboardBack {
   public:
    explicit KeyboardBack(QWidget* message);
    ~KeyboardBack() { keyboardBack(owner_); }
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;

   private:
    QPointer<QWidget> owner_;
  };

 signals:
  // Every key that reached the window, after Command-Q's sequence.
  void KeyDown(const QString& key);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  // A sheet that closes leaves the rest of its input off the window it belonged to.
  void hideEvent(QHideEvent* e) override;
  // A window laid out without a minimise box is never left minimised: a window manager that
  // still minimises it would hide the window it belongs to with it.
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void becomeSheetOf(QWidget* parent);
  void placeSheet();

  QPointer<QWidget> host_;
};

}  // namespace zol
