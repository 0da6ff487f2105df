#pragma once
// The built-in functions of sound: playback, effects, 3D, the sound
// resource functions, and the CD functions.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

const FunctionTableEntry* SoundFunctionTable(size_t& count);

// The CD functions and MCI_command (cd_audio.cpp).
const FunctionTableEntry* CdFunctionTable(size_t& count);

}  // namespace vorlan
