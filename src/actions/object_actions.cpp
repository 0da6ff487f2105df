// Actions on instances, their sprites, sounds and rooms.
#include <string>

#include "actions/action_support.h"
#include "code/code_state.h"
#include "code/random_generator.h"
#include "gamedata/game_data.h"
#include "resources/event_name.h"
#include "resources/room_order.h"
#include "runtime/game_loop.h"
#include "runtime/instance_lifecycle.h"
#include "runtime/room_functions.h"

namespace vorlan::actions {

namespace {

// Gives false while no game data is loaded, so callers need no null check of their own.
bool ObjectExists(CInstance& self, int32_t object) {
  const GameData* game = self.runner().Game();
  return game != nullptr && game->Objects.Exists(object);
}

// The sprite setter that refuses a sprite that does not exist.
bool SetSpriteChecked(CInstance& self, int32_t sprite) {
  const GameData* game = self.runner().Game();
  if (game == nullptr || !game->Sprites.Exists(sprite)) {
    Report(self, "Setting instance to non-existing sprite: " + std::to_string(sprite));
    return false;
  }
  self.SetSprite(sprite);
  return true;
}

VORLAN_ACTION(A_set_sprite) {
  // The result is not used: after a refused sprite the message has been given, and the scale is
  // still applied.
  SetSpriteChecked(self, Int(args[0]));
  // Only a scale above 0 is applied, to both axes alike; 0 or less keeps the present scale.
  if (args[1].Real() > 0) {
    self.SetXScale(args[1].Real());
    self.SetYScale(args[1].Real());
  }
}

VORLAN_ACTION(A_kill_object) { InstanceDestroy(self.runner(), self); }

VORLAN_ACTION(A_create_object) {
  InstanceCreate(self.runner(), Int(args[0]), RelX(self, args[1]), RelY(self, args[2]));
}

// The motion is given before the create event runs, so the event sees it.
VORLAN_ACTION(A_create_object_motion) {
  const int32_t object = Int(args[0]);
  // Checked here because this action works with CreateInstance directly and has to report an
  // unknown object itself.
  if (!ObjectExists(self, object)) {
    Report(self, "Creating instance for non-existing object: " + std::to_string(object));
    return;
  }
  Runner& runner = self.runner();
  // Must come before CreateInstance, which needs a free id for the new instance.
  if (!NewIdLeft(runner)) return;
  CInstance& inst = CreateInstance(runner, object, RelX(self, args[1]), RelY(self, args[2]));
  inst.SetSpeed(args[3].Real());
  inst.SetDirection(args[4].Real());
  // CreateInstance leaves the create event to its caller. The new instance is both self and other
  // in it, not the one that runs the action.
  runner.Events().PerformEvent(&inst, &inst, event_kind::kCreate, 0);
}

VORLAN_ACTION(A_create_object_random) {
  int32_t objects[4];
  bool any = false;
  for (int32_t k = 0; k < 4; ++k) {
    objects[k] = Int(args[k]);
    // Nonexistent objects are allowed in the four places, so an action can offer fewer than four
    // choices.
    any = any || ObjectExists(self, objects[k]);
  }
  // With no existing object the loop below would never end, so nothing is created.
  if (!any) return;
  CRandomGenerator& random = self.runner().Random();
  int32_t chosen = 0;
  // Draws a place, not an object, and repeats while the place holds no existing object. An object
  // given twice is twice as likely: with 3, 3, 5 and an unused place, 3 comes up in 2 of 3 cases.
  do {
    chosen = objects[random.RandomBelow(4)];
  } while (!ObjectExists(self, chosen));
  InstanceCreate(self.runner(), chosen, RelX(self, args[4]), RelY(self, args[5]));
}

VORLAN_ACTION(A_change_object) { InstanceChange(self.runner(), self, Int(args[0]), Int(args[1]) >= 1); }

VORLAN_ACTION(A_kill_position) {
  Library(self).Call(self, other, "position_destroy", {RelX(self, args[0]), RelY(self, args[1])});
}

VORLAN_ACTION(A_sprite_set) {
  SetSpriteChecked(self, Int(args[0]));
  // A negative subimage keeps the image shown now, while the animation speed is set in any case.
  // Both also apply after a refused sprite.
  if (args[1].Real() >= 0) self.image_index = args[1].Real();
  self.image_speed = args[2].Real();
}

VORLAN_ACTION(A_sprite_transform) {
  self.SetXScale(args[0].Real());
  self.SetYScale(args[1].Real());
  self.SetAngle(args[2].Real());
  const int32_t mirror = Int(args[3]);
  // Mirroring flips the scale that was just set: scale 2 with mirror 1 gives -2. Since the scales
  // are set afresh each time, repeating the action does not flip the sprite back. 1 is horizontal,
  // 2 vertical, 3 both.
  if (mirror == 1 || mirror == 3) self.SetXScale(-self.image_xscale);
  if (mirror == 2 || mirror == 3) self.SetYScale(-self.image_yscale);
}

VORLAN_ACTION(A_sprite_color) {
  self.image_blend = Int(args[0]);
  self.image_alpha = args[1].Real();
}

bool SoundExists(CInstance& self, int32_t sound) {
  const GameData* game = self.runner().Game();
  return game != nullptr && game->Sounds.Exists(sound);
}

VORLAN_ACTION(A_sound) {
  const int32_t sound = Int(args[0]);
  // Checked here so that the sound functions are called with existing ids only; the message names
  // no id.
  if (!SoundExists(self, sound)) {
    Report(self, "Trying to play non-existing sound.");
    return;
  }
  Library(self).Call(self, other, Flag(args[1]) ? "sound_loop" : "sound_play", {Num(sound)});
}

VORLAN_ACTION(A_end_sound) {
  const int32_t sound = Int(args[0]);
  if (!SoundExists(self, sound)) {
    Report(self, "Trying to stop non-existing sound.");
    return;
  }
  Library(self).Call(self, other, "sound_stop", {Num(sound)});
}

VORLAN_ACTION(A_if_sound) {
  const int32_t sound = Int(args[0]);
  // Unlike the two actions above, an unknown sound is passed over without a message, and result is
  // left as it was.
  if (!SoundExists(self, sound)) return;
  Answer(result, Library(self).Value(self, other, "sound_isplaying", {Num(sound)}).Truth());
}

// The room actions choose the transition of the change themselves.
void SetTransition(CInstance& self, const RValue& kind) {
  CodeState& code = self.runner().Code();
  // Written by name through the table of built-in variables, as a game's own code would set it.
  // The kind is rounded to a whole number first.
  code.Builtins.Write(self, code.Builtins.Find("transition_kind"), 0, RValue(static_cast<double>(Int(kind))));
}

VORLAN_ACTION(A_another_room) {
  // The transition has to be in place before the room change is asked for; the other room actions
  // keep the same order.
  SetTransition(self, args[1]);
  RoomGoto(self.runner(), Int(args[0]));
}

VORLAN_ACTION(A_current_room) {
  SetTransition(self, args[0]);
  Library(self).Call(self, other, "room_restart", {});
}

VORLAN_ACTION(A_previous_room) {
  SetTransition(self, args[0]);
  Library(self).Call(self, other, "room_goto_previous", {});
}

VORLAN_ACTION(A_next_room) {
  SetTransition(self, args[0]);
  Library(self).Call(self, other, "room_goto_next", {});
}

VORLAN_ACTION(A_if_previous_room) {
  const GameData* game = self.runner().Game();
  if (game == nullptr) return;
  // Compares with the first room of the game's room order, not with index 0. With the order 4, 0,
  // 2, room 4 has no previous room but room 0 has one.
  Answer(result, self.runner().Loop().CurrentRoomIndex() != FirstRoom(game->RoomOrder));
}

VORLAN_ACTION(A_if_next_room) {
  const GameData* game = self.runner().Game();
  if (game == nullptr) return;
  // The counterpart at the other end: with the order 4, 0, 2, only room 2 has no next room,
  // although room 4 has the highest index.
  Answer(result, self.runner().Loop().CurrentRoomIndex() != LastRoom(game->RoomOrder));
}

// The number beside a handler must cover what it reads: A_create_object_random uses four objects
// and a position, args[0] to args[5], and has 6.
const FunctionTableEntry kEntries[] = {
    {"action_set_sprite", A_set_sprite, 2},
    {"action_kill_object", A_kill_object, 0},
    {"action_create_object", A_create_object, 3},
    {"action_create_object_motion", A_create_object_motion, 5},
    {"action_create_object_random", A_create_object_random, 6},
    {"action_change_object", A_change_object, 2},
    {"action_kill_position", A_kill_position, 2},
    {"action_sprite_set", A_sprite_set, 3},
    {"action_sprite_transform", A_sprite_transform, 4},
    {"action_sprite_color", A_sprite_color, 2},
    {"action_sound", A_sound, 2},
    {"action_end_sound", A_end_sound, 2},
    {"action_if_sound", A_if_sound, 1},
    {"action_another_room", A_another_room, 2},
    {"action_current_room", A_current_room, 1},
    {"action_previous_room", A_previous_room, 1},
    {"action_next_room", A_next_room, 1},
    {"action_if_previous_room", A_if_previous_room, 0},
    {"action_if_next_room", A_if_next_room, 0},
};

}  // namespace

// Hands out the static table itself, not a copy, with its length in count.
const FunctionTableEntry* ObjectActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
