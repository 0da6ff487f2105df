/*
 * Puts an instance on a path and moves it along, one call per step. PathStart records the path,
 * speed, end action and placement in the instance itself, and PathStep works from those fields
 * alone, so a path must be started before stepping does anything. Position runs from 0 to 1 over
 * the path's length, and a path_index below 0 means the instance follows none.
 */
#include "runtime/path_motion.h"

#include <cmath>
#include <numbers>

#include "gamedata/game_data.h"
#include "resources/path.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

const CPath* PathOf(const CInstance& inst, int32_t index) {
  const GameData* game = inst.runner().Game();
  return game != nullptr ? game->Paths.Get(index) : nullptr;
}

}  // namespace

void PathStart(CInstance& inst, int32_t path, double speed, int32_t endAction, bool absolute, double orientation,
               double scale) {
  inst.path_index = path;
  // Taking an instance off its path changes only the index; the speed, position and origin keep
  // their last values.
  if (path < 0) return;
  const CPath* p = PathOf(inst, path);
  if (p == nullptr || !(p->Length() > 0)) inst.path_index = -1;
  inst.path_speed = speed;
  inst.path_position = speed >= 0 ? 0 : 1;
  inst.path_positionprevious = inst.path_position;
  inst.path_scale = scale;
  if (scale < 0) inst.path_index = -1;
  inst.path_orientation = orientation;
  inst.path_endaction = endAction;
  inst.PathOriginX = inst.x;
  inst.PathOriginY = inst.y;
  if (absolute && p != nullptr) {
    const TPathPoint at = p->PositionAt(inst.path_position);
    inst.SetPosition(at.X, at.Y);
    // Offsets are taken from the path's first point: an absolute path is
    // followed where it lies even when it is started from its end.
    const TPathPoint first = p->PositionAt(0);
    inst.PathOriginX = first.X;
    inst.PathOriginY = first.Y;
  }
}

bool PathStep(CInstance& inst) {
  if (inst.path_index < 0 || inst.path_speed == 0) return false;
  const CPath* path = PathOf(inst, inst.path_index);
  if (path == nullptr || !(path->Length() > 0)) return false;
  const double a = inst.path_orientation * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  // The speed factor is a percentage and the scale stretches the distance on screen. With speed 4,
  // factor 100, scale 1 and length 200 the advance is 0.02; at scale 2 it is 0.01, so the pixel
  // speed stays the same.
  const double factor = path->SpeedAt(inst.path_position);
  // A path shrunk to nothing (scale 0) would need an endless advance to
  // cover any distance: the instance stays where it is instead.
  const double advance = inst.path_speed * (factor / (100 * inst.path_scale)) / path->Length();
  if (!std::isfinite(advance)) return false;
  inst.path_position += advance;
  double& pos = inst.path_position;
  bool ended = false;
  if (pos >= 1 || pos <= 0) {
    ended = true;
    // Which end was reached decides what happens; a backwards run that
    // lands exactly on 0 has reached the start.
    const bool atEnd = pos >= 1;
    switch (inst.path_endaction) {
      case path_end::kRestart:
        // Adding or taking 1 keeps the overshoot: 1.03 becomes 0.03, so no distance is lost at the
        // seam.
        pos += atEnd ? -1 : 1;
        break;
      case path_end::kContinue: {
        const TPathPoint first = path->PositionAt(0), last = path->PositionAt(1);
        const double dx = last.X - first.X, dy = last.Y - first.Y;
        // The start-to-end offset is turned and scaled exactly as the placement below does it, so
        // the next lap begins where this one stopped.
        const double ox = (c * dx + s * dy) * inst.path_scale, oy = (c * dy - s * dx) * inst.path_scale;
        if (atEnd) {
          inst.PathOriginX += ox;
          inst.PathOriginY += oy;
          pos -= 1;
        } else {
          inst.PathOriginX -= ox;
          inst.PathOriginY -= oy;
          pos += 1;
        }
        break;
      }
      case path_end::kReverse:
        if (atEnd) {
          // Mirrors the overshoot back onto the path: 1.03 becomes 0.97, and the speed turns
          // negative.
          pos = 2 - pos;
          inst.path_speed = -std::fabs(inst.path_speed);
        } else {
          pos = -pos;
          inst.path_speed = std::fabs(inst.path_speed);
        }
        break;
      default:
        pos = 1;
        // Later calls return at once, while this one still places the instance through the path
        // pointer fetched above.
        inst.path_index = -1;
        break;
    }
  }
  const TPathPoint first = path->PositionAt(0);
  const TPathPoint at = path->PositionAt(pos);
  const double dx = at.X - first.X, dy = at.Y - first.Y;
  const double nx = (c * dx + s * dy) * inst.path_scale + inst.PathOriginX;
  const double ny = (c * dy - s * dx) * inst.path_scale + inst.PathOriginY;
  // The move must be measured before SetPosition, after which both differences would be 0.
  // Clearing the speed comes after setting the components, which give the direction.
  inst.SetHspeed(nx - inst.x);
  inst.SetVspeed(ny - inst.y);
  inst.SetSpeed(0);
  inst.SetPosition(nx, ny);
  return ended;
}

}  // namespace vorlan
