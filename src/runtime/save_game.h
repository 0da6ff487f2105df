#pragma once
// Saved games: the whole state of a running game (rooms with their
// instances and tiles, globals, score, lives, health, counters) in one
// file. Saving happens at once; loading reads and checks the whole file
// before anything of the running game is replaced.
#include <cstddef>
#include <string>

#include "code/function_registry.h"

namespace vorlan {

class CStream;
class Runner;
struct GameData;

inline constexpr int32_t kSavedGameVersion = 540;

// "_save" followed by the game id and ".sav": the file of F5 and F6.
std::string QuickSaveName(const GameData& game);

// Writes the save file; a refusal or failure is reported as a runtime
// error. True when written.
bool SaveGame(Runner& runner, const std::string& file);
// Loads the save file; a missing file does nothing, a file of another
// version or game, or one that cannot be read completely, is reported and
// leaves the game as it was. True when the game was replaced. No events
// are performed.
bool LoadGame(Runner& runner, const std::string& file);

// The save record itself.
void WriteSavedGame(Runner& runner, CStream& stream);
// "" when the state was replaced, otherwise the message to report.
std::string ReadSavedGame(Runner& runner, CStream& stream, const std::string& file);

// game_save, game_load, sleep.
const FunctionTableEntry* SaveGameFunctionTable(size_t& count);

}  // namespace vorlan
