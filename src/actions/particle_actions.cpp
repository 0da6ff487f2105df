// The particle actions (one particle system for all of them, with 16 type
// and 16 emitter slots), simple effects, CD audio, the cursor and web
// pages.
#include <initializer_list>
#include <string_view>

#include "actions/action_support.h"
#include "code/code_state.h"

namespace vorlan::actions {

namespace {

bool ValidSlot(const RValue& v) {
  const int32_t slot = Int(v);
  return slot >= 0 && slot < kActionParticleSlots;
}

// The action system, made (at depth 0) when an action needs it and there is
// none. A new system has no emitters yet.
int32_t System(CInstance& self, CInstance& other) {
  CActionLibrary& library = Library(self);
  if (library.ParticleSystem >= 0 &&
      library.Value(self, other, "part_system_exists", {static_cast<double>(library.ParticleSystem)}).Truth())
    return library.ParticleSystem;
  library.ParticleSystem = Int(library.Value(self, other, "part_system_create", {}));
  library.Emitters.fill(-1);
  return library.ParticleSystem;
}

// The type of a slot, made when the slot has none.
double Type(CInstance& self, CInstance& other, const RValue& slotValue) {
  CActionLibrary& library = Library(self);
  int32_t& type = library.ParticleTypes[static_cast<size_t>(Int(slotValue))];
  if (type < 0 || !library.Value(self, other, "part_type_exists", {static_cast<double>(type)}).Truth())
    type = Int(library.Value(self, other, "part_type_create", {}));
  return type;
}

// A particle action needs the particle functions; without them it reports
// the first one missing and does nothing.
bool Ready(CInstance& self, std::initializer_list<std::string_view> names) {
  return Library(self).Available({"part_system_exists", "part_system_create", "part_type_exists",
                                  "part_type_create"}) &&
         Library(self).Available(names);
}

VORLAN_ACTION(A_partsyst_create) {
  if (!Ready(self, {"part_system_depth"})) return;
  CActionLibrary& library = Library(self);
  library.Forget();
  const double system = System(self, other);
  library.Call(self, other, "part_system_depth", {system, args[0]});
}

VORLAN_ACTION(A_partsyst_destroy) {
  CActionLibrary& library = Library(self);
  if (library.ParticleSystem < 0) return;
  library.Call(self, other, "part_system_destroy", {static_cast<double>(library.ParticleSystem)});
  library.ParticleSystem = -1;
  library.Emitters.fill(-1);
}

VORLAN_ACTION(A_partsyst_clear) {
  CActionLibrary& library = Library(self);
  if (library.ParticleSystem < 0) return;
  library.Call(self, other, "part_particles_clear", {static_cast<double>(library.ParticleSystem)});
}

// (slot, shape, size min, size max, start colour, end colour)
VORLAN_ACTION(A_parttype_create_old) {
  if (!ValidSlot(args[0]) || !Ready(self, {"part_type_shape", "part_type_size", "part_type_color2"})) return;
  CActionLibrary& library = Library(self);
  const double type = Type(self, other, args[0]);
  library.Call(self, other, "part_type_shape", {type, args[1]});
  library.Call(self, other, "part_type_size", {type, args[2], args[3], 0.0, 0.0});
  library.Call(self, other, "part_type_color2", {type, args[4], args[5]});
}

// (slot, shape, sprite, size min, size max, size increment); a sprite
// below 0 leaves the shape to be drawn.
VORLAN_ACTION(A_parttype_create) {
  if (!ValidSlot(args[0]) || !Ready(self, {"part_type_shape", "part_type_sprite", "part_type_size"})) return;
  CActionLibrary& library = Library(self);
  const double type = Type(self, other, args[0]);
  library.Call(self, other, "part_type_shape", {type, args[1]});
  library.Call(self, other, "part_type_sprite", {type, Int(args[2]) < 0 ? -1.0 : args[2].Real(), 1.0, 0.0, 0.0});
  library.Call(self, other, "part_type_size", {type, args[3], args[4], args[5], 0.0});
}

// (slot, colour kind: 0 mixed, 1 changing, colour 1, colour 2, start
// alpha, end alpha)
VORLAN_ACTION(A_parttype_color) {
  if (!ValidSlot(args[0]) || !Ready(self, {"part_type_color_mix", "part_type_color2", "part_type_alpha2"})) return;
  CActionLibrary& library = Library(self);
  const double type = Type(self, other, args[0]);
  library.Call(self, other, Int(args[1]) == 0 ? "part_type_color_mix" : "part_type_color2", {type, args[2], args[3]});
  library.Call(self, other, "part_type_alpha2", {type, args[4], args[5]});
}

// (slot, life min, life max)
VORLAN_ACTION(A_parttype_life) {
  if (!ValidSlot(args[0]) || !Ready(self, {"part_type_life"})) return;
  Library(self).Call(self, other, "part_type_life", {Type(self, other, args[0]), args[1], args[2]});
}

// (slot, speed min, speed max, direction min, direction max, friction)
VORLAN_ACTION(A_parttype_speed) {
  if (!ValidSlot(args[0]) || !Ready(self, {"part_type_speed", "part_type_direction"})) return;
  CActionLibrary& library = Library(self);
  const double type = Type(self, other, args[0]);
  library.Call(self, other, "part_type_speed", {type, args[1], args[2], -args[5].Real(), 0.0});
  library.Call(self, other, "part_type_direction", {type, args[3], args[4], 0.0, 0.0});
}

// (slot, amount, direction)
VORLAN_ACTION(A_parttype_gravity) {
  if (!ValidSlot(args[0]) || !Ready(self, {"part_type_gravity"})) return;
  Library(self).Call(self, other, "part_type_gravity", {Type(self, other, args[0]), args[1], args[2]});
}

// (slot, step slot, step count, death slot, death count): the secondary
// particles are those of other slots.
VORLAN_ACTION(A_parttype_secondary) {
  if (!ValidSlot(args[0]) || !ValidSlot(args[1]) || !ValidSlot(args[3]) ||
      !Ready(self, {"part_type_step", "part_type_death"}))
    return;
  CActionLibrary& library = Library(self);
  const double type = Type(self, other, args[0]);
  const double stepType = Type(self, other, args[1]);
  const double deathType = Type(self, other, args[3]);
  library.Call(self, other, "part_type_step", {type, args[2], stepType});
  library.Call(self, other, "part_type_death", {type, args[4], deathType});
}

// (slot, shape, x min, x max, y min, y max); the region is relative to
// self when the action is.
VORLAN_ACTION(A_partemit_create) {
  if (!ValidSlot(args[0]) ||
      !Ready(self, {"part_emitter_exists", "part_emitter_create", "part_emitter_region"}))
    return;
  CActionLibrary& library = Library(self);
  const double system = System(self, other);
  int32_t& emitter = library.Emitters[static_cast<size_t>(Int(args[0]))];
  if (emitter < 0 ||
      !library.Value(self, other, "part_emitter_exists", {system, static_cast<double>(emitter)}).Truth())
    emitter = Int(library.Value(self, other, "part_emitter_create", {system}));
  library.Call(self, other, "part_emitter_region",
               {system, static_cast<double>(emitter), RelX(self, args[2]), RelX(self, args[3]), RelY(self, args[4]),
                RelY(self, args[5]), args[1], 0.0});
}

VORLAN_ACTION(A_partemit_destroy) {
  if (!ValidSlot(args[0])) return;
  CActionLibrary& library = Library(self);
  int32_t& emitter = library.Emitters[static_cast<size_t>(Int(args[0]))];
  if (emitter < 0 || library.ParticleSystem < 0) return;
  library.Call(self, other, "part_emitter_destroy",
               {static_cast<double>(library.ParticleSystem), static_cast<double>(emitter)});
  emitter = -1;
}

// (emitter slot, type slot, number)
void Emit(CInstance& self, CInstance& other, const RValue* args, std::string_view function) {
  if (!ValidSlot(args[0]) || !ValidSlot(args[1])) return;
  CActionLibrary& library = Library(self);
  const int32_t emitter = library.Emitters[static_cast<size_t>(Int(args[0]))];
  if (emitter < 0 || library.ParticleSystem < 0) {
    Report(self, "The particle emitter must first be created.");
    return;
  }
  if (!Ready(self, {function})) return;
  const double type = Type(self, other, args[1]);
  library.Call(self, other, function,
               {static_cast<double>(library.ParticleSystem), static_cast<double>(emitter), type, args[2]});
}

VORLAN_ACTION(A_partemit_burst) { Emit(self, other, args, "part_emitter_burst"); }
VORLAN_ACTION(A_partemit_stream) { Emit(self, other, args, "part_emitter_stream"); }

VORLAN_ACTION(A_cd_play) { Library(self).Call(self, other, "cd_play", {args[0], args[1]}); }
VORLAN_ACTION(A_cd_stop) { Library(self).Call(self, other, "cd_stop", {}); }
VORLAN_ACTION(A_cd_pause) { Library(self).Call(self, other, "cd_pause", {}); }
VORLAN_ACTION(A_cd_resume) { Library(self).Call(self, other, "cd_resume", {}); }
VORLAN_ACTION(A_cd_present) { Answer(result, Library(self).Value(self, other, "cd_present", {}).Truth()); }
VORLAN_ACTION(A_cd_playing) { Answer(result, Library(self).Value(self, other, "cd_playing", {}).Truth()); }

// The system cursor is the default arrow (cr_default) or none (cr_none).
VORLAN_ACTION(A_set_cursor) {
  CodeState& code = self.runner().Code();
  code.Builtins.Write(self, code.Builtins.Find("cursor_sprite"), 0, RValue(static_cast<double>(Int(args[0]))));
  Library(self).Call(self, other, "window_set_cursor", {Flag(args[1]) ? 0.0 : -1.0});
}

VORLAN_ACTION(A_webpage) { OpenWebPage(self, args[0].StdString()); }

// (kind, x, y, size, colour, where): where 0 below the instances, else
// above them.
VORLAN_ACTION(A_effect) {
  Library(self).Call(self, other, Int(args[5]) == 0 ? "effect_create_below" : "effect_create_above",
                     {args[0], RelX(self, args[1]), RelY(self, args[2]), args[3], args[4]});
}

const FunctionTableEntry kEntries[] = {
    {"action_partsyst_create", A_partsyst_create, 1},
    {"action_partsyst_destroy", A_partsyst_destroy, 0},
    {"action_partsyst_clear", A_partsyst_clear, 0},
    {"action_parttype_create_old", A_parttype_create_old, 6},
    {"action_parttype_create", A_parttype_create, 6},
    {"action_parttype_color", A_parttype_color, 6},
    {"action_parttype_life", A_parttype_life, 3},
    {"action_parttype_speed", A_parttype_speed, 6},
    {"action_parttype_gravity", A_parttype_gravity, 3},
    {"action_parttype_secondary", A_parttype_secondary, 5},
    {"action_partemit_create", A_partemit_create, 6},
    {"action_partemit_destroy", A_partemit_destroy, 1},
    {"action_partemit_burst", A_partemit_burst, 3},
    {"action_partemit_stream", A_partemit_stream, 3},
    {"action_cd_play", A_cd_play, 2},
    {"action_cd_stop", A_cd_stop, 0},
    {"action_cd_pause", A_cd_pause, 0},
    {"action_cd_resume", A_cd_resume, 0},
    {"action_cd_present", A_cd_present, 0},
    {"action_cd_playing", A_cd_playing, 0},
    {"action_set_cursor", A_set_cursor, 2},
    {"action_webpage", A_webpage, 1},
    {"action_effect", A_effect, 6},
};

}  // namespace

const FunctionTableEntry* ParticleActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
