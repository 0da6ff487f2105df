#pragma once
// SIGTERM and SIGINT as the player answers them: the first asks the game to
// end after the step that runs, so it ends as game_end would (its end
// events run, what it saves is complete); a second ends the process at once,
// for a step that never finishes.
namespace vorlan {

// Installs the handlers; call before any SDL subsystem starts, so that
// SDL keeps its own away.
void InstallTerminationHandlers();

// True once a first signal arrived.
bool TerminationRequested();

}  // namespace vorlan
