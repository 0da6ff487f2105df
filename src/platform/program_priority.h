#pragma once
// The scheduling priority games ask for with set_program_priority.

namespace vorlan {

// -3 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 high,
// 3 the highest there is; other values normal. Raising the priority needs
// rights the player seldom has, and once lowered it cannot be raised again
// without them: then it stays as it is.
void SetProgramPriority(int level);

}  // namespace vorlan
