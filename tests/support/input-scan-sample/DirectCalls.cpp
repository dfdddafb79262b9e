// What the scan of the tests must find: input given to controls without their window.
void sample() {
  sheet.PushButton1->click();
  window.PushButton1_Action();
  Main::get().Canvas23_MouseDown(false);
  menu.item("WindowDownloads")->trigger();
}
