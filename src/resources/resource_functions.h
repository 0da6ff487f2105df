#pragma once
// The built-in functions that inspect and change resources while a game
// runs: sprites, backgrounds, sounds, fonts, scripts, paths, time lines,
// objects, room definitions and the tiles of the running room.
#include <cstddef>

namespace vorlan {

struct FunctionTableEntry;

const FunctionTableEntry* ResourceFunctionTable(size_t& count);

}  // namespace vorlan
