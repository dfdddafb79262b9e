// What the scan of the tests must find: input given to controls without their window.
void sample() {
  sheet.PushButton1->click();
  window.PushButton1_Action();
  Main::get().Canvas23_MouseDown(false);
  menu.item("WindowDownloads")->trigger();
  Settings::get().Director("ToolNetwork");
  main.Receptacle();
  Main::get().ToolRelay(2);
  details->ToolRelay(1);
  sheet.Submit();
  S().Event_Activate();
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, new QFocusEvent(QEvent::FocusIn));
  emit swatch->Clicked();
  emit bar->Action(item);
}
