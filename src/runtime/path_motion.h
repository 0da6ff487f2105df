#pragma once
// Instances following paths: placing an instance on a path and taking one
// step along it.
#include <cstdint>

namespace vorlan {

class CInstance;

// End actions of a path.
namespace path_end {
inline constexpr int32_t kStop = 0;
inline constexpr int32_t kRestart = 1;
inline constexpr int32_t kContinue = 2;
inline constexpr int32_t kReverse = 3;
}  // namespace path_end

// Puts the instance on the path (a negative path takes it off; a path that
// does not exist or has no length, or a negative scale, leaves it on none).
// With `absolute` the instance moves onto the path (its start, or its end
// when the speed is negative) and follows it where it lies; otherwise the
// path is carried along so that it starts where the instance is.
void PathStart(CInstance& inst, int32_t path, double speed, int32_t endAction, bool absolute,
               double orientation = 0, double scale = 1);

// One step along the path: the position advances by the path speed (in
// pixels, times the speed factor of the point), the end action applies at
// either end, and the instance is placed on the path with the move as its
// direction and no speed of its own. True when an end was reached.
bool PathStep(CInstance& inst);

}  // namespace vorlan
