#pragma once

#include <QString>

namespace zol {
class Main;
}

namespace zol::AppWiring {

// Joins the windows to the engines for a run: the application's menu commands, and the
// windows' part of the run's reset.
void Wire();
// Hands the main window what it calls of the engines: the toolbar's clean-up, on the run's
// download engine.
void WireMain(Main& main);
// A document handed to the program (opened with it, or dropped on it): its bookmarks go into
// the selected category of the bookmarks view.
void Event_OpenDocument(const QString& file);

}  // namespace zol::AppWiring
