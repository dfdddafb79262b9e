#pragma once

namespace zol::EngineStart {

// The engines' part of a run's start: each engine is handed what it calls of the others, the
// data layer what it reads of the preferences; then the application's open handler runs, and
// what downloads of the last run left unfinished goes. False when the program must end at once.
// The program, the engines alone and the engines' tests all start a run here.
bool Open();

// Ends the run: stops every job, deletes the sockets and the windows, closes the databases, and
// puts every module's state back to the program's start, the application object included. The
// one reset of the whole run.
void ResetRun();

// The windows' part of ResetRun: they close after the sockets and before the modules' state
// goes. The windows register it at start-up; a run without windows has none.
void SetWindowsReset(void (*reset)());

}  // namespace zol::EngineStart
