// Actions that move instances: directions and speeds, jumps, snapping and
// wrapping, contact and bouncing, paths and motion planning.
#include <algorithm>
#include <cmath>
#include <string>

#include "actions/action_support.h"
#include "code/random_generator.h"
#include "resources/sprite.h"
#include "runtime/game_loop.h"

namespace vorlan::actions {

namespace {

// Keypad positions 1..9 of the move action's text, as directions; 5 stops.
constexpr double kKeypadDirection[10] = {0, 225, 270, 315, 180, 0, 0, 135, 90, 45};

VORLAN_ACTION(A_move) {
  const std::string directions = args[0].StdString();
  // The text holds one character for each keypad position, 1 to 9, and '1' marks a direction that
  // may be chosen. Other lengths are refused because the loop below indexes all nine places.
  if (directions.size() != 9) {
    Report(self, "Wrong argument to action_move().");
    return;
  }
  // Without a marked position the drawing loop below would never end. Leaving here also keeps
  // speed and direction unchanged.
  if (directions.find('1') == std::string::npos) return;
  self.SetSpeed(Rel(self, self.speed, args[1]));
  CRandomGenerator& random = self.runner().Random();
  int32_t position = 0;
  // Draws again until a marked position comes up, which gives each marked one the same chance.
  // With "000100001" only 4 and 9 can be chosen, that is direction 180 or 45. The number of random
  // values used up therefore varies.
  do {
    position = random.RandomBelow(9) + 1;
  } while (directions[static_cast<size_t>(position - 1)] != '1');
  // The middle position stops the instance, overriding the speed set before the draw.
  if (position == 5) {
    self.SetDirection(0);
    self.SetSpeed(0);
    return;
  }
  self.SetDirection(kKeypadDirection[position]);
}

VORLAN_ACTION(A_set_motion) {
  // Relative motion goes to AddMotion as one direction and speed pair; it is not two separate
  // additions to the current direction and speed.
  if (Relative(self)) {
    self.AddMotion(args[0].Real(), args[1].Real());
    return;
  }
  self.SetDirection(args[0].Real());
  self.SetSpeed(args[1].Real());
}

VORLAN_ACTION(A_set_hspeed) { self.SetHspeed(Rel(self, self.hspeed, args[0])); }
VORLAN_ACTION(A_set_vspeed) { self.SetVspeed(Rel(self, self.vspeed, args[0])); }

// The one relative flag covers both values, so a relative action turns the gravity and changes its
// strength together.
VORLAN_ACTION(A_set_gravity) {
  self.gravity_direction = Rel(self, self.gravity_direction, args[0]);
  self.gravity = Rel(self, self.gravity, args[1]);
}

VORLAN_ACTION(A_set_friction) { self.friction = Rel(self, self.friction, args[0]); }

VORLAN_ACTION(A_move_point) {
  // Only the target point follows the relative flag; the speed in argument 2 is always taken as
  // given.
  Library(self).Call(self, other, "move_towards_point", {RelX(self, args[0]), RelY(self, args[1]), args[2]});
}

VORLAN_ACTION(A_move_to) { self.SetPosition(RelX(self, args[0]), RelY(self, args[1])); }
VORLAN_ACTION(A_move_start) { self.SetPosition(self.xstart, self.ystart); }

VORLAN_ACTION(A_move_random) { Library(self).Call(self, other, "move_random", {args[0], args[1]}); }
VORLAN_ACTION(A_snap) { Library(self).Call(self, other, "move_snap", {args[0], args[1]}); }

// The wrap action brings an instance that left the room back in on the
// other side only when it is moving outwards, and keeps its sprite wholly
// outside: it reappears just beyond the opposite edge.
VORLAN_ACTION(A_wrap) {
  // 0 wraps horizontally, 1 vertically and 2 both ways; other values leave the instance where it
  // is.
  const int32_t how = Int(args[0]);
  const CRoom& room = self.runner().Loop().RoomSettings();
  const CSprite* sprite = self.Sprite();
  double x = self.x;
  double y = self.y;
  if (how == 0 || how == 2) {
    // The width is the scaled one: a sprite 32 wide at scale 2 counts as 64. An instance without a
    // sprite wraps as a point.
    const double w = sprite != nullptr ? sprite->Width() * self.image_xscale : 0.0;
    // In a room 640 wide with w 32, an instance moving left at x -10 goes to 640 - 10 + 32 = 662,
    // and one moving right at 645 goes to 645 - 640 - 32 = -27. The distance already travelled
    // past the edge is kept.
    if (self.hspeed < 0 && x < 0)
      x = room.Width + x + w;
    else if (self.hspeed > 0 && x >= room.Width)
      x = x - room.Width - w;
  }
  if (how == 1 || how == 2) {
    const double h = sprite != nullptr ? sprite->Height() * self.image_yscale : 0.0;
    if (self.vspeed < 0 && y < 0)
      y = room.Height + y + h;
    else if (self.vspeed > 0 && y >= room.Height)
      y = y - room.Height - h;
  }
  // The new place is worked out in local copies and set once, so a wrap on both axes is a single
  // move and no wrap sets nothing.
  if (x != self.x || y != self.y) self.SetPosition(x, y);
}

VORLAN_ACTION(A_reverse_xdir) { self.SetHspeed(-self.hspeed); }
VORLAN_ACTION(A_reverse_ydir) { self.SetVspeed(-self.vspeed); }

VORLAN_ACTION(A_move_contact) {
  // 0 stops only at solid instances, other values at all of them. Direction and distance are
  // passed on unchanged.
  Library(self).Call(self, other, Int(args[2]) == 0 ? "move_contact_solid" : "move_contact_all", {args[0], args[1]});
}

VORLAN_ACTION(A_bounce) {
  Library(self).Call(self, other, Int(args[1]) == 0 ? "move_bounce_solid" : "move_bounce_all", {args[0]});
}

// The fourth argument is the action's choice "relative" (0) or "absolute"
// (1), which is what path_start takes as its absolute flag.
VORLAN_ACTION(A_path) { Library(self).Call(self, other, "path_start", {args[0], args[1], args[2], args[3]}); }

// An index of -1 stands for no path; position and speed on the path are left as they were.
VORLAN_ACTION(A_path_end) { self.path_index = -1; }

VORLAN_ACTION(A_path_position) {
  // The position is a fraction of the path, so the result is held between 0 and 1: 0.8 moved by
  // 0.5 ends at 1 and does not run round to the start.
  self.path_position = std::clamp(Rel(self, self.path_position, args[0]), 0.0, 1.0);
}

VORLAN_ACTION(A_path_speed) { self.path_speed = Rel(self, self.path_speed, args[0]); }

// Against 0: only solid instances block; 1: all instances.
VORLAN_ACTION(A_linear_step) {
  // The goal may be relative, the step size is not. A nonzero choice is passed on as exactly 1.
  Library(self).Call(self, other, "mp_linear_step",
                     {RelX(self, args[0]), RelY(self, args[1]), args[2], Int(args[3]) != 0 ? 1.0 : 0.0});
}

VORLAN_ACTION(A_potential_step) {
  Library(self).Call(self, other, "mp_potential_step",
                     {RelX(self, args[0]), RelY(self, args[1]), args[2], Int(args[3]) != 0 ? 1.0 : 0.0});
}

// Kept so that old games load; it does nothing.
VORLAN_ACTION(A_nothing) {}

// The first entry leads to A_nothing, which reads no arguments. For the others the number must
// cover the highest index read, as with A_potential_step, which uses args[3] and has 4.
const FunctionTableEntry kEntries[] = {
    {"action_path_old", A_nothing, 3},
    {"action_move", A_move, 2},
    {"action_set_motion", A_set_motion, 2},
    {"action_set_hspeed", A_set_hspeed, 1},
    {"action_set_vspeed", A_set_vspeed, 1},
    {"action_set_gravity", A_set_gravity, 2},
    {"action_set_friction", A_set_friction, 1},
    {"action_move_point", A_move_point, 3},
    {"action_move_to", A_move_to, 2},
    {"action_move_start", A_move_start, 0},
    {"action_move_random", A_move_random, 2},
    {"action_snap", A_snap, 2},
    {"action_wrap", A_wrap, 1},
    {"action_reverse_xdir", A_reverse_xdir, 0},
    {"action_reverse_ydir", A_reverse_ydir, 0},
    {"action_move_contact", A_move_contact, 3},
    {"action_bounce", A_bounce, 2},
    {"action_path", A_path, 4},
    {"action_path_end", A_path_end, 0},
    {"action_path_position", A_path_position, 1},
    {"action_path_speed", A_path_speed, 1},
    {"action_linear_step", A_linear_step, 4},
    {"action_potential_step", A_potential_step, 4},
};

}  // namespace

const FunctionTableEntry* MoveActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
