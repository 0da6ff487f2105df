#pragma once
// Making a runner ready for a loaded game: the built-in functions, the
// names code may use (resources, constants, scripts, triggers) and the
// compiled code of scripts, trigger conditions, time lines and objects. The
// steps follow the start-up's order; each reports its own problem and
// returns false when the game cannot start.
#include <functional>
#include <string>

namespace vorlan {

class Runner;
struct GameData;

// Shows a message box (the start-up's own messages).
using SetupMessage = std::function<void(const std::string& text)>;

// Sets the game, binds the built-in functions, lets the compiler know the
// resource names and the settings that steer code, and defines the
// selector and event constants when nothing defined them yet.
void AttachGame(Runner& runner, GameData& game);
// Defines one constant as the game's own are defined: false (after
// showing why) when its name or value text is not valid.
bool DefineConstant(Runner& runner, const std::string& name, const std::string& valueText,
                    const SetupMessage& message);
// The game's constants, in order; an invalid name or value is shown and
// ends with false.
bool DefineGameConstants(Runner& runner, const SetupMessage& message);
// Compiles the trigger conditions (a failure is a fatal error).
bool PrepareTriggers(Runner& runner);
// Makes the scripts known by name (their code is compiled later).
void RegisterScripts(Runner& runner);
// Adds and compiles the scripts (a failure is a fatal error).
bool PrepareScripts(Runner& runner);
// Resolves the functions actions call and compiles the actions of time
// lines and objects (a failure is a fatal error).
bool PrepareTimeLineActions(Runner& runner, const SetupMessage& message);
bool PrepareObjectActions(Runner& runner);

// All of the above in order.
bool PrepareGameCode(Runner& runner, GameData& game, const SetupMessage& message);

}  // namespace vorlan
