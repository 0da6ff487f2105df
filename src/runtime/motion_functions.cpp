/*
 * Moves the calling instance and measures distances from it, for script functions and for other
 * runtime code that calls the same operations. The F_ handlers unpack script arguments and pass
 * them to the Move operations, which test places through FreeAt and change the instance through
 * its setters. Contact and outside movement go in steps of one pixel, while bouncing probes places
 * ahead at the current speed and changes only the velocity once any overlap is undone. Angles are
 * in degrees, counted counterclockwise, with y growing downwards, so vertical parts are
 * subtracted. The table at the end ties script names to handlers.
 */
#include "runtime/motion_functions.h"

#include <cmath>
#include <numbers>

#include "base/numbers.h"
#include "code/code_state.h"
#include "code/function_registry.h"
#include "runtime/collision.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/path_motion.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

constexpr int32_t kDefaultMoveSteps = 1000;
constexpr int32_t kRandomTries = 100;
constexpr int32_t kBounceTurns = 35;
// What distance_to_object returns when no instance matches its target.
constexpr double kNoDistance = 1000000;

int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
bool Truth(const RValue& v) { return v.Real() >= 0.5; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

bool FreeAt(CInstance& self, double x, double y, bool solidOnly) { return PlaceFree(self, x, y, solidOnly); }

// The comparison is false for NaN too, so that also gives the default.
int32_t StepCount(double maximum) { return maximum > 0 ? RoundToInt(maximum) : kDefaultMoveSteps; }

// snap * round(v / snap), the nearest multiple of the snap.
double Snapped(double v, double snap) { return snap * static_cast<double>(RoundToInt64(v / snap)); }

// Up to this many free steps are still taken one by one, so the position
// comes out exactly as stepping gives it; only longer ways are gone in one
// go, with the rounding of one multiplication instead of many additions.
constexpr int32_t kExactSteps = 1 << 24;

// Self moved on by (dx, dy), `steps` times over, with nothing in the way.
void MoveFreely(CInstance& self, double dx, double dy, int32_t steps) {
  // Summed in locals, so the instance is repositioned once at the end and not at each step.
  double x = self.x, y = self.y;
  if (steps <= kExactSteps) {
    for (int32_t k = 0; k < steps; ++k) {
      x += dx;
      y += dy;
    }
  } else {
    // A step too small to change a coordinate changes it no more when
    // repeated.
    if (x + dx != x) x += dx * steps;
    if (y + dy != y) y += dy * steps;
  }
  self.SetPosition(x, y);
}

}  // namespace

// Tests each next place before entering it, so self ends on the last free place before the
// blocker. Direction 90 gives dx 0 and dy -1, one pixel up per step.
void MoveContact(CInstance& self, double direction, double maximum, bool solidOnly) {
  const int32_t n = StepCount(maximum);
  const double dx = std::cos(Radians(direction)), dy = -std::sin(Radians(direction));
  // Already touching something: there is no free place to advance from, so self stays. Getting out
  // is the work of MoveOutside.
  if (!FreeAt(self, self.x, self.y, solidOnly)) return;
  // Nothing moves meanwhile: once every instance it could meet lies behind
  // it, the rest of the way is free and is gone in one go.
  const CTravelBounds others(self, solidOnly);
  for (int32_t k = 0; k < n; ++k) {
    // Asked again before each step, as self may pass the last instance halfway. With n = 1000 and
    // the way clear at k = 40, MoveFreely covers the remaining 960 steps.
    if (others.PastAll(self, dx, dy)) {
      MoveFreely(self, dx, dy, n - k);
      return;
    }
    const double nx = self.x + dx, ny = self.y + dy;
    if (!FreeAt(self, nx, ny, solidOnly)) return;
    self.SetPosition(nx, ny);
  }
}

// The counterpart of MoveContact: it starts only from a blocked place, and moves first and tests
// afterwards. If no free place turns up within the steps, self stays where the last step left it
// and does not return to the start.
void MoveOutside(CInstance& self, double direction, double maximum, bool solidOnly) {
  const int32_t n = StepCount(maximum);
  const double dx = std::cos(Radians(direction)), dy = -std::sin(Radians(direction));
  if (FreeAt(self, self.x, self.y, solidOnly)) return;
  for (int32_t k = 0; k < n; ++k) {
    self.SetPosition(self.x + dx, self.y + dy);
    if (FreeAt(self, self.x, self.y, solidOnly)) return;
  }
}

void MoveBounce(CInstance& self, bool advanced, bool solidOnly) {
  bool hit = false;
  if (!FreeAt(self, self.x, self.y, solidOnly)) {
    // Self already overlaps a blocker, so it goes back to where it was before this step's motion.
    // The probes below must start from there, which is why x and y are read only afterwards.
    self.SetPosition(self.xprevious, self.yprevious);
    hit = true;
  }
  const double x = self.x, y = self.y;
  if (!advanced) {
    const double hs = self.hspeed, vs = self.vspeed;
    // Each axis is probed alone to learn which side was hit. With hspeed 4 and vspeed 3, a wall
    // met only at (x + 4, y) makes hspeed -4 and leaves vspeed at 3.
    const bool horizontal = !FreeAt(self, x + hs, y, solidOnly);
    const bool vertical = !FreeAt(self, x, y + vs, solidOnly);
    const bool diagonal = !FreeAt(self, x + hs, y + vs, solidOnly);
    // Both axes blocked is an inner corner. Neither blocked but the diagonal blocked is an outer
    // corner met head on. Either way self goes back the way it came.
    if ((horizontal && vertical) || (!horizontal && !vertical && diagonal)) {
      self.SetHspeed(-hs);
      self.SetVspeed(-vs);
    } else if (horizontal) {
      self.SetHspeed(-hs);
    } else if (vertical) {
      self.SetVspeed(-vs);
    }
    return;
  }
  const double speed = self.speed;
  // The heading is rounded to tens of degrees, so the probes run over a fixed set of angles: 47
  // becomes 50.
  const double d = 10.0 * static_cast<double>(RoundToInt64(self.direction / 10));
  auto freeTowards = [&](double a) {
    return FreeAt(self, x + std::cos(Radians(a)) * speed, y - std::sin(Radians(a)) * speed, solidOnly);
  };
  // Turns away from the heading by 10 degrees at a time, first one way and then the other, until a
  // place one step ahead is free. The 35 turns cover 350 degrees, all the tens but the heading
  // itself.
  double a1 = d;
  for (int32_t k = 0; k < kBounceTurns; ++k) {
    a1 -= 10;
    if (freeTowards(a1)) break;
    hit = true;
  }
  double a2 = d;
  for (int32_t k = 0; k < kBounceTurns; ++k) {
    a2 += 10;
    if (freeTowards(a2)) break;
    hit = true;
  }
  // Mirrors the heading on the surface found between the two free angles. Falling at d = 320 onto
  // a floor, with 180 and 360 as the first free angles, gives 180 + 360 + 180 - 320 = 400, which
  // is 40 degrees, upwards again. When self did not overlap and both neighbouring headings were
  // free, the direction stays as it is.
  if (hit) self.SetDirection(a1 + a2 + 180 - d);
}

void MoveRandom(CInstance& self, double hsnap, double vsnap) {
  Runner& runner = self.runner();
  const CRoom& room = runner.Loop().RoomSettings();
  double xlo = 0, xhi = room.Width, ylo = 0, yhi = room.Height;
  if (self.HasShape()) {
    // The limits are for the origin, shifted so that the whole box fits into the room. With x 100,
    // a box from 92 to 107 and a room 640 wide, the origin may lie between 8 and 633.
    xlo = RoundToInt64(self.x - self.bbox_left);
    xhi = RoundToInt64(room.Width + self.x - self.bbox_right);
    ylo = RoundToInt64(self.y - self.bbox_top);
    yhi = RoundToInt64(room.Height + self.y - self.bbox_bottom);
  }
  CRandomGenerator& random = runner.Random();
  auto pick = [&](double lo, double hi, double snap) {
    double v = lo;
    // A range that is empty or inverted, as for a box wider than the room, gives its lower limit
    // and draws no random number.
    if (hi > lo) v = lo + std::floor(random.RandomFraction() * (hi - lo));
    // Snaps below 1 are ignored. Others round down to a multiple: 75 with a snap of 16 becomes 64.
    if (snap >= 1) v = std::floor(v / snap) * snap;
    return v;
  };
  // Only solid instances reject a place. When all tries fail, self keeps its position.
  for (int32_t k = 0; k < kRandomTries; ++k) {
    const double nx = pick(xlo, xhi, hsnap);
    const double ny = pick(ylo, yhi, vsnap);
    if (FreeAt(self, nx, ny, true)) {
      self.SetPosition(nx, ny);
      return;
    }
  }
}

// The two axes are independent, and a snap of 0 or less leaves its coordinate as it is.
void MoveSnap(CInstance& self, double hsnap, double vsnap) {
  double nx = self.x, ny = self.y;
  if (hsnap > 0) nx = Snapped(nx, hsnap);
  if (vsnap > 0) ny = Snapped(ny, vsnap);
  self.SetPosition(nx, ny);
}

// Leaving on one side by more than the margin brings self in on the other. In a room 640 wide with
// margin 16 the shift is 672, so x = -17 becomes 655 and x = 657 becomes -15. At exactly -16 or
// 656 nothing happens.
void MoveWrap(CInstance& self, bool horizontal, bool vertical, double margin) {
  const CRoom& room = self.runner().Loop().RoomSettings();
  double nx = self.x, ny = self.y;
  if (horizontal) {
    if (nx < -margin)
      nx += room.Width + 2 * margin;
    else if (nx > room.Width + margin)
      nx -= room.Width + 2 * margin;
  }
  if (vertical) {
    if (ny < -margin)
      ny += room.Height + 2 * margin;
    else if (ny > room.Height + margin)
      ny -= room.Height + 2 * margin;
  }
  self.SetPosition(nx, ny);
}

void MoveTowardsPoint(CInstance& self, double x, double y, double speed) {
  // The offset to the point serves as a velocity just for its direction. SetSpeed has to come
  // last, as it replaces the length of that offset by the wanted speed.
  self.SetHspeed(x - self.x);
  self.SetVspeed(y - self.y);
  // At the point there is nothing to point at: the direction is 0 even
  // when the components did not change.
  if (x == self.x && y == self.y) self.SetDirection(0);
  self.SetSpeed(speed);
}

namespace {

void F_motion_set(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  self.SetDirection(args[0].Real());
  self.SetSpeed(args[1].Real());
}

void F_motion_add(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  self.AddMotion(args[0].Real(), args[1].Real());
}

void F_move_towards_point(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveTowardsPoint(self, args[0].Real(), args[1].Real(), args[2].Real());
}

void F_move_snap(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveSnap(self, args[0].Real(), args[1].Real());
}

void F_place_snapped(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  const double hsnap = args[0].Real(), vsnap = args[1].Real();
  bool snapped = true;
  // Written as a negated <= so that a NaN position counts as not snapped. The tolerance accepts
  // 32.0005 for a snap of 16 but not 32.01.
  if (hsnap > 0 && !(std::fabs(self.x - Snapped(self.x, hsnap)) <= 0.001)) snapped = false;
  if (vsnap > 0 && !(std::fabs(self.y - Snapped(self.y, vsnap)) <= 0.001)) snapped = false;
  result.SetReal(snapped ? 1 : 0);
}

void F_move_random(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveRandom(self, args[0].Real(), args[1].Real());
}

void F_move_wrap(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveWrap(self, Truth(args[0]), Truth(args[1]), args[2].Real());
}

void F_move_contact_solid(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveContact(self, args[0].Real(), args[1].Real(), true);
}

void F_move_contact_all(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveContact(self, args[0].Real(), args[1].Real(), false);
}

void F_move_outside_solid(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveOutside(self, args[0].Real(), args[1].Real(), true);
}

void F_move_outside_all(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveOutside(self, args[0].Real(), args[1].Real(), false);
}

void F_move_contact(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  const double direction = args[0].Real();
  // Chooses by the place self is in now: free means advance to contact, blocked means move out.
  // The -1 selects the default number of steps.
  if (FreeAt(self, self.x, self.y, true))
    MoveContact(self, direction, -1, true);
  else
    MoveOutside(self, direction, -1, true);
}

void F_move_bounce_solid(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveBounce(self, Truth(args[0]), true);
}

void F_move_bounce_all(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  MoveBounce(self, Truth(args[0]), false);
}

void F_distance_to_point(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  const double x = args[0].Real(), y = args[1].Real();
  // Distance to the nearest edge of the box, 0 on an axis where the point lies within it. For a
  // box from 10 to 20, x = 25 gives 5 and x = 15 gives 0.
  const double dx = x > self.bbox_right ? x - self.bbox_right : x < self.bbox_left ? x - self.bbox_left : 0;
  const double dy = y > self.bbox_bottom ? y - self.bbox_bottom : y < self.bbox_top ? y - self.bbox_top : 0;
  result.SetReal(std::sqrt(dx * dx + dy * dy));
}

// The gap between two boxes, 0 when they overlap or touch. Gaps of 3 across and 4 down give 5. The
// signs of dx and dy do not matter, as both are squared.
double BoxDistance(const CInstance& a, const CInstance& b) {
  double dx = 0, dy = 0;
  if (a.bbox_right < b.bbox_left)
    dx = double(b.bbox_left) - a.bbox_right;
  else if (b.bbox_right < a.bbox_left)
    dx = double(b.bbox_right) - a.bbox_left;
  if (a.bbox_bottom < b.bbox_top)
    dy = double(b.bbox_top) - a.bbox_bottom;
  else if (b.bbox_bottom < a.bbox_top)
    dy = double(b.bbox_bottom) - a.bbox_top;
  return std::sqrt(dx * dx + dy * dy);
}

void F_distance_to_object(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  const int32_t target = Int(args[0]);
  CInstanceDirectory& instances = self.runner().Instances();
  double best = kNoDistance;
  bool found = false;
  auto consider = [&](const CInstance* inst) {
    if (inst == nullptr || inst == &self || !inst->Active()) return;
    const double d = BoxDistance(self, *inst);
    // The found flag lets the first instance set the result even when it is farther away than
    // kNoDistance.
    if (!found || d < best) best = d;
    found = true;
  };
  // A target is the other instance, a single instance id, all instances, or an object index. The
  // id test has to precede the test for 0 and above, or ids would be taken for objects. Negative
  // targets not handled here match nothing.
  if (target == owner::kOther) {
    consider(&other);
  } else if (target >= kFirstInstanceId) {
    consider(instances.FindActive(target));
  } else if (target == owner::kAll || target >= 0) {
    for (CInstance* inst : target == owner::kAll ? instances.Instances() : instances.FamilyInstances(target))
      consider(inst);
  }
  result.SetReal(best);
}

void F_path_start(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  PathStart(self, Int(args[0]), args[1].Real(), Int(args[2]), Truth(args[3]));
}

// Only the path index is dropped; position and motion stay as they are.
void F_path_end(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) { self.path_index = -1; }

// The number in each entry is how many arguments the handler reads from args. Two names may share
// one handler, as move_bounce and move_bounce_solid do.
const FunctionTableEntry kTable[] = {
    {"motion_set", F_motion_set, 2},
    {"motion_add", F_motion_add, 2},
    {"move_towards_point", F_move_towards_point, 3},
    {"move_snap", F_move_snap, 2},
    {"place_snapped", F_place_snapped, 2},
    {"move_random", F_move_random, 2},
    {"move_wrap", F_move_wrap, 3},
    {"move_contact", F_move_contact, 1},
    {"move_contact_solid", F_move_contact_solid, 2},
    {"move_contact_all", F_move_contact_all, 2},
    {"move_outside_solid", F_move_outside_solid, 2},
    {"move_outside_all", F_move_outside_all, 2},
    {"move_bounce", F_move_bounce_solid, 1},
    {"move_bounce_solid", F_move_bounce_solid, 1},
    {"move_bounce_all", F_move_bounce_all, 1},
    {"distance_to_point", F_distance_to_point, 2},
    {"distance_to_object", F_distance_to_object, 1},
    {"path_start", F_path_start, 4},
    {"path_end", F_path_end, 0},
};

}  // namespace

// The table is static, so the returned pointer stays valid and is not to be freed.
const FunctionTableEntry* MotionFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
