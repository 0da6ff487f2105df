// The part_ and effect_ built-in functions. Every function that names a
// type, system or element that does not exist does nothing (and gives 0),
// except that element creation in a missing system gives -1.
#include <cstdint>
#include <iterator>

#include "base/numbers.h"
#include "code/function_registry.h"
#include "code/value.h"
#include "gamedata/game_data.h"
#include "particles/particles.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Gives a handler the signature that kEntries stores, so the bodies below can use self, args and
// result by name. Bodies index args without looking at argc, so the count given in kEntries must
// cover the highest index a body reads.
#define VORLAN_PART_BUILTIN(name) \
  void name(CInstance& self, [[maybe_unused]] CInstance& other, [[maybe_unused]] int32_t argc, RValue& result, \
            const RValue* args)

double Real(const RValue* args, int i) { return args[i].Real(); }
// Rounds through RoundToInt instead of casting, so 9.7 becomes 10 where a cast would give 9.
int32_t Int(const RValue* args, int i) { return RoundToInt(args[i].Real()); }
// For indices and particle counts, which the engine takes as int64_t: its range checks then see
// the wide value, not one already narrowed to 32 bits.
int64_t Int64(const RValue* args, int i) { return RoundToInt64(args[i].Real()); }
// The threshold is 0.5, not nonzero: 0.5 and 1 are true, while 0.4 and every negative number, -1
// included, are false.
bool Bool(const RValue* args, int i) { return args[i].Real() >= 0.5; }
// A handler that returns early never gets here and leaves result as it received it, so the 0 for a
// missing type or system is the caller's initial value.
void Answer(RValue& result, double v) { result = RValue(v); }

CParticles& Parts(CInstance& self) { return self.runner().Particles(); }
CParticleEngine& Engine(CInstance& self) { return self.runner().Particles().Engine; }
// Null for a missing type. The pointer refers to the engine's own record, so use it within the one
// call and do not keep it: creating a type can move the table.
RParticleType* TypeArg(CInstance& self, const RValue* args) { return Engine(self).Type(Int64(args, 0)); }
RParticleSystem* SystemArg(CInstance& self, const RValue* args) { return Engine(self).System(Int64(args, 0)); }

// --- types

VORLAN_PART_BUILTIN(part_type_create) { Answer(result, Engine(self).CreateType()); }
VORLAN_PART_BUILTIN(part_type_destroy) { Engine(self).DestroyType(Int64(args, 0)); }
// Tells only that the entry is in use now; after a destroy and a new create the same index can
// answer 1 for a different type.
VORLAN_PART_BUILTIN(part_type_exists) { Answer(result, TypeArg(self, args) != nullptr ? 1 : 0); }
VORLAN_PART_BUILTIN(part_type_clear) { Engine(self).ClearType(Int64(args, 0)); }

// Declares t and returns from the enclosing function when the type is missing. It needs self and
// args in scope and a void function, and it is two statements, so it cannot be the unbraced body
// of an if. The last semicolon comes from the place of use.
#define TYPE_OR_RETURN                      \
  RParticleType* t = TypeArg(self, args);   \
  if (t == nullptr) return

VORLAN_PART_BUILTIN(part_type_shape) {
  TYPE_OR_RETURN;
  t->Shape = Int(args, 1);
  // Puts Sprite back to its default of -1, so a sprite set earlier does not stay on the type. The
  // reverse does not hold: part_type_sprite leaves Shape alone.
  t->Sprite = -1;
}
VORLAN_PART_BUILTIN(part_type_sprite) {
  TYPE_OR_RETURN;
  t->Sprite = Int(args, 1);
  t->Animate = Bool(args, 2);
  t->Stretch = Bool(args, 3);
  t->RandomImage = Bool(args, 4);
}
// The bounds are stored as given, with no check that the minimum is below the maximum; the same
// goes for the speed, direction and orientation setters.
VORLAN_PART_BUILTIN(part_type_size) {
  TYPE_OR_RETURN;
  t->SizeMin = Real(args, 1);
  t->SizeMax = Real(args, 2);
  t->SizeIncr = Real(args, 3);
  t->SizeWiggle = Real(args, 4);
}
VORLAN_PART_BUILTIN(part_type_scale) {
  TYPE_OR_RETURN;
  t->XScale = Real(args, 1);
  t->YScale = Real(args, 2);
}
VORLAN_PART_BUILTIN(part_type_life) {
  TYPE_OR_RETURN;
  t->LifeMin = Int(args, 1);
  t->LifeMax = Int(args, 2);
}
VORLAN_PART_BUILTIN(part_type_step) {
  TYPE_OR_RETURN;
  // Scripts pass the number before the type, the reverse of the field order in RParticleType. Both
  // are int32_t, so a swap would compile unnoticed.
  t->StepNumber = Int(args, 1);
  t->StepType = Int(args, 2);
}
VORLAN_PART_BUILTIN(part_type_death) {
  TYPE_OR_RETURN;
  // Number first, then type, as in part_type_step.
  t->DeathNumber = Int(args, 1);
  t->DeathType = Int(args, 2);
}
VORLAN_PART_BUILTIN(part_type_speed) {
  TYPE_OR_RETURN;
  t->SpeedMin = Real(args, 1);
  t->SpeedMax = Real(args, 2);
  t->SpeedIncr = Real(args, 3);
  t->SpeedWiggle = Real(args, 4);
}
VORLAN_PART_BUILTIN(part_type_direction) {
  TYPE_OR_RETURN;
  t->DirMin = Real(args, 1);
  t->DirMax = Real(args, 2);
  t->DirIncr = Real(args, 3);
  t->DirWiggle = Real(args, 4);
}
VORLAN_PART_BUILTIN(part_type_orientation) {
  TYPE_OR_RETURN;
  t->AngMin = Real(args, 1);
  t->AngMax = Real(args, 2);
  t->AngIncr = Real(args, 3);
  t->AngWiggle = Real(args, 4);
  t->AngRelative = Bool(args, 5);
}
VORLAN_PART_BUILTIN(part_type_gravity) {
  TYPE_OR_RETURN;
  t->GravAmount = Real(args, 1);
  t->GravDir = Real(args, 2);
}

// Sets a colour kind and its first `count` parameters from argument 1 on;
// the random ranges are kept rounded.
void SetColors(CInstance& self, const RValue* args, int32_t kind, int count, bool rounded) {
  TYPE_OR_RETURN;
  t->ColorKind = kind;
  // Argument 1 goes to Color[0], and count may be at most 6, the size of Color. Entries from count
  // on keep their old values: part_type_color1 after part_type_color_rgb replaces Color[0] and
  // leaves Color[1] to Color[5], so ColorKind decides how many entries mean something.
  for (int i = 0; i < count; ++i) t->Color[i] = rounded ? Int(args, i + 1) : Real(args, i + 1);
}
VORLAN_PART_BUILTIN(part_type_color_mix) { SetColors(self, args, color_kind::kMix, 2, false); }
// Six parameters fill the whole of Color.
VORLAN_PART_BUILTIN(part_type_color_rgb) { SetColors(self, args, color_kind::kRgb, 6, true); }
VORLAN_PART_BUILTIN(part_type_color_hsv) { SetColors(self, args, color_kind::kHsv, 6, true); }
VORLAN_PART_BUILTIN(part_type_color1) { SetColors(self, args, color_kind::kOne, 1, false); }
VORLAN_PART_BUILTIN(part_type_color2) { SetColors(self, args, color_kind::kTwo, 2, false); }
VORLAN_PART_BUILTIN(part_type_color3) { SetColors(self, args, color_kind::kThree, 3, false); }

VORLAN_PART_BUILTIN(part_type_alpha1) {
  TYPE_OR_RETURN;
  // One value in all three fields makes the alpha the same at every point.
  t->Alpha1 = t->Alpha2 = t->Alpha3 = Real(args, 1);
}
VORLAN_PART_BUILTIN(part_type_alpha2) {
  TYPE_OR_RETURN;
  t->Alpha1 = Real(args, 1);
  t->Alpha3 = Real(args, 2);
  // The second argument is the end value, so it goes to Alpha3, and the middle is derived to space
  // the three evenly: 1 and 0.2 give 0.6. It is worked out once, here, from the two values just
  // stored.
  t->Alpha2 = (t->Alpha1 + t->Alpha3) / 2;
}
VORLAN_PART_BUILTIN(part_type_alpha3) {
  TYPE_OR_RETURN;
  t->Alpha1 = Real(args, 1);
  t->Alpha2 = Real(args, 2);
  t->Alpha3 = Real(args, 3);
}
VORLAN_PART_BUILTIN(part_type_blend) {
  TYPE_OR_RETURN;
  t->Additive = Bool(args, 1);
}

// --- systems

#define SYSTEM_OR_RETURN                      \
  RParticleSystem* ps = SystemArg(self, args); \
  if (ps == nullptr) return

VORLAN_PART_BUILTIN(part_system_create) { Answer(result, Engine(self).CreateSystem()); }
VORLAN_PART_BUILTIN(part_system_destroy) { Engine(self).DestroySystem(Int64(args, 0)); }
VORLAN_PART_BUILTIN(part_system_exists) { Answer(result, SystemArg(self, args) != nullptr ? 1 : 0); }
VORLAN_PART_BUILTIN(part_system_clear) { Engine(self).ClearSystem(Int64(args, 0)); }
VORLAN_PART_BUILTIN(part_system_draw_order) {
  SYSTEM_OR_RETURN;
  ps->OldToNew = Bool(args, 1);
}
VORLAN_PART_BUILTIN(part_system_depth) {
  SYSTEM_OR_RETURN;
  // Kept unrounded, since the depth queries compare doubles and a fractional depth is valid.
  ps->Depth = Real(args, 1);
}
VORLAN_PART_BUILTIN(part_system_position) {
  SYSTEM_OR_RETURN;
  ps->X = Real(args, 1);
  ps->Y = Real(args, 2);
}
VORLAN_PART_BUILTIN(part_system_automatic_update) {
  SYSTEM_OR_RETURN;
  ps->AutoUpdate = Bool(args, 1);
}
VORLAN_PART_BUILTIN(part_system_automatic_draw) {
  SYSTEM_OR_RETURN;
  // Switching this off also takes the system out of the engine's depth queries, which cover only
  // systems drawn automatically.
  ps->AutoDraw = Bool(args, 1);
}
// AutoUpdate is not consulted here, so calling this on a system that also updates automatically
// asks for a step on top of the automatic one.
VORLAN_PART_BUILTIN(part_system_update) { Engine(self).UpdateSystem(Int64(args, 0)); }
VORLAN_PART_BUILTIN(part_system_drawit) {
  Runner& runner = self.runner();
  // Drawing goes through CParticles instead of the engine, because it needs the graphics and the
  // game data, which the engine is never given.
  runner.Particles().DrawSystem(Int64(args, 0), runner.Graphics(), runner.Game());
}
// (ind, x, y, parttype, number)
VORLAN_PART_BUILTIN(part_particles_create) {
  // The engine wants type and number before the position, so the arguments are taken in the order
  // 0, 3, 4, 1, 2.
  Engine(self).CreateParticles(Int64(args, 0), Int64(args, 3), Int64(args, 4), Real(args, 1), Real(args, 2));
}
// (ind, x, y, parttype, color, number)
VORLAN_PART_BUILTIN(part_particles_create_color) {
  // The colour sits before the number here, which moves the number to argument 5. Passing a colour
  // at all fills the optional, so colour 0 is still applied and differs from giving none.
  Engine(self).CreateParticles(Int64(args, 0), Int64(args, 3), Int64(args, 5), Real(args, 1), Real(args, 2),
                               Int(args, 4));
}
VORLAN_PART_BUILTIN(part_particles_clear) { Engine(self).ClearParticles(Int64(args, 0)); }
VORLAN_PART_BUILTIN(part_particles_count) {
  SYSTEM_OR_RETURN;
  // The length of the particle list, which creation keeps at or below kMaxParticlesPerSystem.
  Answer(result, static_cast<double>(ps->Particles.size()));
}

// --- elements: the same five functions for every kind

template <typename T>
using ElementList = std::vector<T> RParticleSystem::*;

// The list is a template argument, so each instantiation is a plain function with the table's
// signature and needs no lookup of the kind at run time.
template <typename T, ElementList<T> List>
void ElementCreate(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  RParticleSystem* ps = SystemArg(self, args);
  // -1 marks failure because 0 is a valid index. CreateElement takes the first free entry: with 0,
  // 1 and 2 in use and 1 destroyed, the next create answers 1.
  Answer(result, ps != nullptr ? CreateElement(ps->*List) : -1);
}
template <typename T, ElementList<T> List>
void ElementDestroy(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  RParticleSystem* ps = SystemArg(self, args);
  // A default T has Used false, so this one assignment both wipes the settings and frees the
  // entry. The list keeps its length, so the indices of the other elements stay valid.
  if (T* e = ps != nullptr ? FindElement(ps->*List, Int64(args, 1)) : nullptr) *e = T{};
}
template <typename T, ElementList<T> List>
void ElementDestroyAll(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  // Unlike single destroys, this empties the list itself, so old indices stop existing and the
  // next create starts again at 0. Clearing alone would keep the capacity; shrink_to_fit asks for
  // that memory back.
  if (RParticleSystem* ps = SystemArg(self, args)) {
    (ps->*List).clear();
    (ps->*List).shrink_to_fit();
  }
}
template <typename T, ElementList<T> List>
void ElementExists(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  RParticleSystem* ps = SystemArg(self, args);
  // The system test comes first and short-circuits, so the list is never reached through a null
  // pointer.
  Answer(result, ps != nullptr && FindElement(ps->*List, Int64(args, 1)) != nullptr ? 1 : 0);
}
template <typename T, ElementList<T> List>
void ElementClear(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  RParticleSystem* ps = SystemArg(self, args);
  if (T* e = ps != nullptr ? FindElement(ps->*List, Int64(args, 1)) : nullptr) {
    *e = T{};
    // The assignment above also turned Used off. Without setting it again, a clear would free the
    // index and a later create could hand it out a second time.
    e->Used = true;
  }
}

// Looks up argument 0 as the system and argument 1 as the element, and gives null when either is
// missing. The result points into the system's vector, so it must not be kept across a create,
// which can reallocate.
template <typename T>
T* ElementArg(CInstance& self, const RValue* args, ElementList<T> list) {
  RParticleSystem* ps = SystemArg(self, args);
  return ps != nullptr ? FindElement(ps->*list, Int64(args, 1)) : nullptr;
}

// Arguments from `first` on: xmin, xmax, ymin, ymax.
RBox BoxArgs(const RValue* args, int first) {
  // The braces fill RBox by position, so this relies on its fields staying in the order XMin,
  // XMax, YMin, YMax. Bounds are not sorted: xmin 10 with xmax 10 is stored as is and Valid() then
  // answers false.
  return RBox{Real(args, first), Real(args, first + 1), Real(args, first + 2), Real(args, first + 3)};
}

// The element counterpart of TYPE_OR_RETURN: it declares e, and list must be the bare name of the
// RParticleSystem member whose elements are of that type.
#define ELEMENT_OR_RETURN(Type, list)                              \
  Type* e = ElementArg<Type>(self, args, &RParticleSystem::list);  \
  if (e == nullptr) return

VORLAN_PART_BUILTIN(part_emitter_region) {
  ELEMENT_OR_RETURN(REmitter, Emitters);
  e->Box = BoxArgs(args, 2);
  // The box takes arguments 2 to 5, so the rest start at 6, shape before distribution.
  e->Shape = Int(args, 6);
  e->Distribution = Int(args, 7);
}
VORLAN_PART_BUILTIN(part_emitter_burst) {
  // Creates at once with the type and number given here, and does not change the emitter's stored
  // stream settings.
  Engine(self).Burst(Int64(args, 0), Int64(args, 1), Int64(args, 2), Int64(args, 3));
}
VORLAN_PART_BUILTIN(part_emitter_stream) {
  ELEMENT_OR_RETURN(REmitter, Emitters);
  // Only stores the setting and creates nothing now. The type index is not checked, so it may name
  // a type that does not exist.
  e->StreamType = Int(args, 2);
  e->Number = Int(args, 3);
}
VORLAN_PART_BUILTIN(part_attractor_position) {
  ELEMENT_OR_RETURN(RAttractor, Attractors);
  e->X = Real(args, 2);
  e->Y = Real(args, 3);
}
VORLAN_PART_BUILTIN(part_attractor_force) {
  ELEMENT_OR_RETURN(RAttractor, Attractors);
  e->Force = Real(args, 2);
  e->Dist = Real(args, 3);
  e->Kind = Int(args, 4);
  e->Additive = Bool(args, 5);
}
VORLAN_PART_BUILTIN(part_destroyer_region) {
  ELEMENT_OR_RETURN(RDestroyer, Destroyers);
  e->Box = BoxArgs(args, 2);
  e->Shape = Int(args, 6);
}
VORLAN_PART_BUILTIN(part_deflector_region) {
  ELEMENT_OR_RETURN(RDeflector, Deflectors);
  // Deflectors have no shape, so the arguments end with the box and the table count is 6, against
  // 7 for destroyers and changers.
  e->Box = BoxArgs(args, 2);
}
VORLAN_PART_BUILTIN(part_deflector_kind) {
  ELEMENT_OR_RETURN(RDeflector, Deflectors);
  e->Kind = Int(args, 2);
}
VORLAN_PART_BUILTIN(part_deflector_friction) {
  ELEMENT_OR_RETURN(RDeflector, Deflectors);
  e->Friction = Real(args, 2);
}
VORLAN_PART_BUILTIN(part_changer_region) {
  ELEMENT_OR_RETURN(RChanger, Changers);
  e->Box = BoxArgs(args, 2);
  e->Shape = Int(args, 6);
}
VORLAN_PART_BUILTIN(part_changer_kind) {
  ELEMENT_OR_RETURN(RChanger, Changers);
  e->Kind = Int(args, 2);
}
VORLAN_PART_BUILTIN(part_changer_types) {
  ELEMENT_OR_RETURN(RChanger, Changers);
  // Both indices are stored unchecked; until this is called they hold the default of -1.
  e->Type1 = Int(args, 2);
  e->Type2 = Int(args, 3);
}

// --- effects

REffectRoom EffectRoom(Runner& runner) {
  // Read afresh for each effect, so a change of room or speed shows in the next one. REffectRoom
  // is filled by position, so the order of the four values matters.
  const CRoom& room = runner.Loop().RoomSettings();
  return REffectRoom{room.Speed, runner.Loop().Fps(), room.Width, room.Height};
}
void Effect(CInstance& self, const RValue* args, bool above) {
  Runner& runner = self.runner();
  CParticles& parts = runner.Particles();
  // The effects are handed the engine and the runner's generator instead of using a generator of
  // their own, which keeps their draws in the game's single random sequence.
  parts.Effects.Create(parts.Engine, runner.Random(), above, Int(args, 0), Real(args, 1), Real(args, 2),
                       Int(args, 3), Int(args, 4), EffectRoom(runner));
}
VORLAN_PART_BUILTIN(effect_create_below) { Effect(self, args, false); }
VORLAN_PART_BUILTIN(effect_create_above) { Effect(self, args, true); }
VORLAN_PART_BUILTIN(effect_clear) { Parts(self).Effects.Clear(Parts(self).Engine); }

// Adjacent literals join, so "part_emitter" gives "part_emitter_create" and so on. Create and
// destroy_all need only the system, hence 1 argument; the others also take the element index,
// hence 2. There is no trailing comma, so each use adds its own.
#define ELEMENT_FUNCTIONS(prefix, Type, list)                                     \
  {prefix "_create", ElementCreate<Type, &RParticleSystem::list>, 1},            \
      {prefix "_destroy", ElementDestroy<Type, &RParticleSystem::list>, 2},      \
      {prefix "_destroy_all", ElementDestroyAll<Type, &RParticleSystem::list>, 1}, \
      {prefix "_exists", ElementExists<Type, &RParticleSystem::list>, 2},        \
      {prefix "_clear", ElementClear<Type, &RParticleSystem::list>, 2}

// Script name, handler and argument count. The count is the highest index read plus one:
// part_particles_create_color reads up to args[5], so it has 6. Two handlers appear under a second
// name: part_type_color is part_type_color3 and part_type_alpha is part_type_alpha3.
const FunctionTableEntry kEntries[] = {
    {"part_type_create", part_type_create, 0},
    {"part_type_destroy", part_type_destroy, 1},
    {"part_type_exists", part_type_exists, 1},
    {"part_type_clear", part_type_clear, 1},
    {"part_type_shape", part_type_shape, 2},
    {"part_type_sprite", part_type_sprite, 5},
    {"part_type_size", part_type_size, 5},
    {"part_type_scale", part_type_scale, 3},
    {"part_type_life", part_type_life, 3},
    {"part_type_step", part_type_step, 3},
    {"part_type_death", part_type_death, 3},
    {"part_type_speed", part_type_speed, 5},
    {"part_type_direction", part_type_direction, 5},
    {"part_type_orientation", part_type_orientation, 6},
    {"part_type_gravity", part_type_gravity, 3},
    {"part_type_color_mix", part_type_color_mix, 3},
    {"part_type_color_rgb", part_type_color_rgb, 7},
    {"part_type_color_hsv", part_type_color_hsv, 7},
    {"part_type_color1", part_type_color1, 2},
    {"part_type_color2", part_type_color2, 3},
    {"part_type_color3", part_type_color3, 4},
    {"part_type_color", part_type_color3, 4},
    {"part_type_alpha1", part_type_alpha1, 2},
    {"part_type_alpha2", part_type_alpha2, 3},
    {"part_type_alpha3", part_type_alpha3, 4},
    {"part_type_alpha", part_type_alpha3, 4},
    {"part_type_blend", part_type_blend, 2},
    {"part_system_create", part_system_create, 0},
    {"part_system_destroy", part_system_destroy, 1},
    {"part_system_exists", part_system_exists, 1},
    {"part_system_clear", part_system_clear, 1},
    {"part_system_draw_order", part_system_draw_order, 2},
    {"part_system_depth", part_system_depth, 2},
    {"part_system_position", part_system_position, 3},
    {"part_system_automatic_update", part_system_automatic_update, 2},
    {"part_system_automatic_draw", part_system_automatic_draw, 2},
    {"part_system_update", part_system_update, 1},
    {"part_system_drawit", part_system_drawit, 1},
    {"part_particles_create", part_particles_create, 5},
    {"part_particles_create_color", part_particles_create_color, 6},
    {"part_particles_clear", part_particles_clear, 1},
    {"part_particles_count", part_particles_count, 1},
    ELEMENT_FUNCTIONS("part_emitter", REmitter, Emitters),
    {"part_emitter_region", part_emitter_region, 8},
    {"part_emitter_burst", part_emitter_burst, 4},
    {"part_emitter_stream", part_emitter_stream, 4},
    ELEMENT_FUNCTIONS("part_attractor", RAttractor, Attractors),
    {"part_attractor_position", part_attractor_position, 4},
    {"part_attractor_force", part_attractor_force, 6},
    ELEMENT_FUNCTIONS("part_destroyer", RDestroyer, Destroyers),
    {"part_destroyer_region", part_destroyer_region, 7},
    ELEMENT_FUNCTIONS("part_deflector", RDeflector, Deflectors),
    {"part_deflector_region", part_deflector_region, 6},
    {"part_deflector_kind", part_deflector_kind, 3},
    {"part_deflector_friction", part_deflector_friction, 3},
    ELEMENT_FUNCTIONS("part_changer", RChanger, Changers),
    {"part_changer_region", part_changer_region, 7},
    {"part_changer_kind", part_changer_kind, 3},
    {"part_changer_types", part_changer_types, 4},
    {"effect_create_below", effect_create_below, 5},
    {"effect_create_above", effect_create_above, 5},
    {"effect_clear", effect_clear, 0},
};

}  // namespace

// The table has static storage, so the pointer stays valid for the whole run and the caller must
// not free it. The count is taken here because a plain pointer no longer carries the array's
// length.
const FunctionTableEntry* ParticleFunctionTable(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan
