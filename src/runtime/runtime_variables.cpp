/*
 * Connects built-in variable names to live runtime state through pairs of small accessor
 * functions. The macros generate accessors for plain instance fields, and the hand-written ones
 * compute a value or reach the runner through the instance they are given. Values are converted on
 * the way in: rounded to integers, turned into flags, clamped or passed to an instance operation.
 * kAccessors pairs each name with its functions, and InstallRuntimeVariables attaches them to the
 * variable table, which must already know the names.
 */
#include "runtime/runtime_variables.h"

#include <cmath>

#include "base/numbers.h"
#include "code/builtin_variables.h"
#include "gamedata/game_data.h"
#include "resources/room_order.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/room_functions.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

using Getter = BuiltinGetter;
using Setter = BuiltinSetter;

// Truth is decided after rounding, so 0.2 is false, 0.8 is true and negative numbers are false.
bool Flag(const RValue& v) { return RoundToInt(v.Real()) >= 1; }
// An index outside 0 to kAlarmCount - 1 falls back to slot 0, so alarm[-1] reads and writes
// alarm[0] and the array is not overrun.
int32_t AlarmSlot(int32_t index) { return index >= 0 && index < kAlarmCount ? index : 0; }
// Keeps path positions between 0 and 1: 1.5 becomes 1 and -0.25 becomes 0.
double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Returns true so that a getter can store its value and report success in one expression.
bool Put(RValue& out, double v) {
  out = RValue(v);
  return true;
}

// Plain fields: read as they are, written as given.
#define REAL_FIELD(name)                                                                          \
  bool Get_##name(CInstance& i, int32_t, RValue& out) { return Put(out, i.name); }                \
  bool Set_##name(CInstance& i, int32_t, const RValue& v) {                                       \
    i.name = v.Real();                                                                            \
    return true;                                                                                  \
  }
// The same as REAL_FIELD except that writes are rounded, because the field holds an integer.
#define INT_FIELD(name)                                                                           \
  bool Get_##name(CInstance& i, int32_t, RValue& out) { return Put(out, i.name); }                \
  bool Set_##name(CInstance& i, int32_t, const RValue& v) {                                       \
    i.name = RoundToInt(v.Real());                                                                \
    return true;                                                                                  \
  }
// Reads give exactly 1 or 0, whatever number was written: after writing 5 the variable reads back
// as 1.
#define FLAG_FIELD(name)                                                                          \
  bool Get_##name(CInstance& i, int32_t, RValue& out) { return Put(out, i.name ? 1.0 : 0.0); }    \
  bool Set_##name(CInstance& i, int32_t, const RValue& v) {                                       \
    i.name = Flag(v);                                                                             \
    return true;                                                                                  \
  }
// Generates a getter and no setter, so these names have to be listed with RO below; RW would refer
// to a Set_ function that doesn't exist.
#define READ_FIELD(name) \
  bool Get_##name(CInstance& i, int32_t, RValue& out) { return Put(out, i.name); }
// Fields whose writes go through an operation of the instance.
#define OP_FIELD(name, call)                                                                      \
  bool Get_##name(CInstance& i, int32_t, RValue& out) { return Put(out, i.name); }                \
  bool Set_##name(CInstance& i, int32_t, const RValue& v) {                                       \
    call;                                                                                         \
    return true;                                                                                  \
  }

// The second macro argument is pasted into the setter's body, so it relies on the parameter names
// i and v. A write to one coordinate hands over the other unchanged: with y at 20, writing 50 to x
// calls SetPosition(50, 20).
OP_FIELD(x, i.SetPosition(v.Real(), i.y))
OP_FIELD(y, i.SetPosition(i.x, v.Real()))
REAL_FIELD(xprevious)
REAL_FIELD(yprevious)
REAL_FIELD(xstart)
REAL_FIELD(ystart)
OP_FIELD(hspeed, i.SetHspeed(v.Real()))
OP_FIELD(vspeed, i.SetVspeed(v.Real()))
OP_FIELD(direction, i.SetDirection(v.Real()))
OP_FIELD(speed, i.SetSpeed(v.Real()))
REAL_FIELD(friction)
REAL_FIELD(gravity)
REAL_FIELD(gravity_direction)
READ_FIELD(object_index)
READ_FIELD(id)
FLAG_FIELD(solid)
FLAG_FIELD(visible)
FLAG_FIELD(persistent)
REAL_FIELD(depth)
READ_FIELD(bbox_left)
READ_FIELD(bbox_right)
READ_FIELD(bbox_top)
READ_FIELD(bbox_bottom)
OP_FIELD(sprite_index, i.SetSprite(RoundToInt(v.Real())))
REAL_FIELD(image_index)
OP_FIELD(image_xscale, i.SetXScale(v.Real()))
OP_FIELD(image_yscale, i.SetYScale(v.Real()))
OP_FIELD(image_angle, i.SetAngle(v.Real()))
REAL_FIELD(image_alpha)
INT_FIELD(image_blend)
REAL_FIELD(image_speed)
OP_FIELD(mask_index, i.SetMask(RoundToInt(v.Real())))
READ_FIELD(path_index)
OP_FIELD(path_position, i.path_position = Clamp01(v.Real()))
OP_FIELD(path_positionprevious, i.path_positionprevious = Clamp01(v.Real()))
REAL_FIELD(path_speed)
REAL_FIELD(path_scale)
REAL_FIELD(path_orientation)
INT_FIELD(path_endaction)
INT_FIELD(timeline_index)
REAL_FIELD(timeline_position)
REAL_FIELD(timeline_speed)
FLAG_FIELD(timeline_running)
FLAG_FIELD(timeline_loop)

#undef REAL_FIELD
#undef INT_FIELD
#undef FLAG_FIELD
#undef READ_FIELD
#undef OP_FIELD

bool Get_alarm(CInstance& i, int32_t index, RValue& out) { return Put(out, i.alarm[AlarmSlot(index)]); }
// Alarms count in whole numbers, so a fraction is rounded before it is stored.
bool Set_alarm(CInstance& i, int32_t index, const RValue& v) {
  i.alarm[AlarmSlot(index)] = RoundToInt(v.Real());
  return true;
}

// Derived from two fields: a moving animation reads as -1 and a stopped one as its current image.
// Any nonzero image_speed counts as moving, including a negative one.
bool Get_image_single(CInstance& i, int32_t, RValue& out) {
  return Put(out, i.image_speed != 0 ? -1.0 : i.image_index);
}
// Writing 3 shows image 3 and stops the animation, after which the getter returns 3. A negative
// value sets image_speed to 1 and keeps image_index, so the animation goes on from the current
// image.
bool Set_image_single(CInstance& i, int32_t, const RValue& v) {
  if (v.Real() >= 0) {
    i.image_index = v.Real();
    i.image_speed = 0;
  } else {
    i.image_speed = 1;
  }
  return true;
}

// An instance without a sprite has no images, so the result is 0 and no error is raised. The size
// and offset getters below treat a missing sprite the same way.
bool Get_image_number(CInstance& i, int32_t, RValue& out) {
  const CSprite* s = i.Sprite();
  return Put(out, s != nullptr ? s->ImageCount() : 0);
}
// The scale keeps its sign and the product isn't rounded: a sprite 32 wide with image_xscale -2
// reads as -64.
bool Get_sprite_width(CInstance& i, int32_t, RValue& out) {
  const CSprite* s = i.Sprite();
  return Put(out, s != nullptr ? s->Width() * i.image_xscale : 0);
}
bool Get_sprite_height(CInstance& i, int32_t, RValue& out) {
  const CSprite* s = i.Sprite();
  return Put(out, s != nullptr ? s->Height() * i.image_yscale : 0);
}
// The origin is scaled like the size, so an origin of 10 at scale 1.5 reads as 15.
bool Get_sprite_xoffset(CInstance& i, int32_t, RValue& out) {
  const CSprite* s = i.Sprite();
  return Put(out, s != nullptr ? s->XOrigin * i.image_xscale : 0);
}
bool Get_sprite_yoffset(CInstance& i, int32_t, RValue& out) {
  const CSprite* s = i.Sprite();
  return Put(out, s != nullptr ? s->YOrigin * i.image_yscale : 0);
}

// Global state of the runtime.
bool Get_instance_count(CInstance& i, int32_t, RValue& out) {
  return Put(out, static_cast<double>(i.runner().Instances().Instances().size()));
}
// The index is a position in the current instance list, not an id, so the same index can give
// another instance once the list changes. Positions outside the list give -4; with three
// instances, 0 to 2 are valid.
bool Get_instance_id(CInstance& i, int32_t index, RValue& out) {
  const auto& list = i.runner().Instances().Instances();
  return Put(out, index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]->id
                                                                          : -4.0);
}
// The event getters read the event system's current context, so their values describe the event
// being performed at the moment of the read.
bool Get_event_type(CInstance& i, int32_t, RValue& out) { return Put(out, i.runner().Events().Context().Kind); }
bool Get_event_number(CInstance& i, int32_t, RValue& out) {
  return Put(out, i.runner().Events().Context().Number);
}
bool Get_event_object(CInstance& i, int32_t, RValue& out) {
  return Put(out, i.runner().Events().Context().Object);
}
bool Get_event_action(CInstance& i, int32_t, RValue& out) {
  return Put(out, i.runner().Events().Context().Action);
}
bool Get_argument_relative(CInstance& i, int32_t, RValue& out) {
  return Put(out, i.runner().Events().Actions().ArgumentRelative() ? 1.0 : 0.0);
}
bool Get_fps(CInstance& i, int32_t, RValue& out) { return Put(out, i.runner().Loop().Fps()); }
bool Get_score(CInstance& i, int32_t, RValue& out) { return Put(out, i.runner().Loop().Score()); }
// Score and lives are whole numbers and are rounded here, while health below is passed on as a
// real.
bool Set_score(CInstance& i, int32_t, const RValue& v) {
  i.runner().Loop().SetScore(RoundToInt(v.Real()));
  return true;
}
bool Get_lives(CInstance& i, int32_t, RValue& out) { return Put(out, i.runner().Loop().Lives()); }
bool Set_lives(CInstance& i, int32_t, const RValue& v) {
  i.runner().Loop().SetLives(RoundToInt(v.Real()));
  return true;
}
bool Get_health(CInstance& i, int32_t, RValue& out) { return Put(out, i.runner().Loop().Health()); }
bool Set_health(CInstance& i, int32_t, const RValue& v) {
  i.runner().Loop().SetHealth(v.Real());
  return true;
}

// The room being played, or the stand-in while none is.
CRoom& RoomOf(CInstance& i) { return i.runner().Loop().RoomSettings(); }
bool Get_room(CInstance& i, int32_t, RValue& out) { return Put(out, i.runner().Loop().CurrentRoomIndex()); }
// Assigning to room doesn't store an index; it asks RoomGoto for the change. The getter reports
// the loop's current room index, which this setter doesn't touch itself.
bool Set_room(CInstance& i, int32_t, const RValue& v) {
  RoomGoto(i.runner(), RoundToInt(v.Real()));
  return true;
}
// Without a game there is no room order to look in, and the result is -1.
bool Get_room_first(CInstance& i, int32_t, RValue& out) {
  const GameData* game = i.runner().Game();
  return Put(out, game != nullptr ? FirstRoom(game->RoomOrder) : -1);
}
bool Get_room_last(CInstance& i, int32_t, RValue& out) {
  const GameData* game = i.runner().Game();
  return Put(out, game != nullptr ? LastRoom(game->RoomOrder) : -1);
}
bool Get_room_width(CInstance& i, int32_t, RValue& out) { return Put(out, RoomOf(i).Width); }
bool Get_room_height(CInstance& i, int32_t, RValue& out) { return Put(out, RoomOf(i).Height); }
bool Get_room_caption(CInstance& i, int32_t, RValue& out) {
  out = RValue::String(RoomOf(i).Caption);
  return true;
}
bool Set_room_caption(CInstance& i, int32_t, const RValue& v) {
  RoomOf(i).Caption = v.StdString();
  return true;
}
bool Get_room_speed(CInstance& i, int32_t, RValue& out) { return Put(out, RoomOf(i).Speed); }
bool Set_room_speed(CInstance& i, int32_t, const RValue& v) {
  RoomOf(i).Speed = RoundToInt(v.Real());
  return true;
}
bool Get_room_persistent(CInstance& i, int32_t, RValue& out) {
  return Put(out, RoomOf(i).Persistent ? 1.0 : 0.0);
}
bool Set_room_persistent(CInstance& i, int32_t, const RValue& v) {
  RoomOf(i).Persistent = Flag(v);
  return true;
}

// A null setter marks the variable as read-only. The name is the lookup key, so it has to match
// the variable table's spelling exactly.
struct Accessors {
  const char* name;
  Getter getter;
  Setter setter;
};

// One token yields the table name and both function names, so they can't drift apart: RW(x)
// becomes {"x", Get_x, Set_x}. A missing accessor shows up as a compile error.
#define RW(name) {#name, Get_##name, Set_##name}
#define RO(name) {#name, Get_##name, nullptr}

// The order has no meaning, because each entry is looked up by name. A new variable needs its
// accessors above and one entry here.
const Accessors kAccessors[] = {
    RO(argument_relative), RW(room), RO(room_first), RO(room_last), RW(score), RW(lives), RW(health),
    RO(instance_count), RO(instance_id), RO(room_width), RO(room_height), RW(room_caption), RW(room_speed),
    RW(room_persistent), RO(fps), RO(event_type), RO(event_number), RO(event_object), RO(event_action),
    RW(x), RW(y), RW(xprevious), RW(yprevious), RW(xstart), RW(ystart), RW(hspeed), RW(vspeed),
    RW(direction), RW(speed), RW(friction), RW(gravity), RW(gravity_direction), RO(object_index), RO(id),
    RW(alarm), RW(solid), RW(visible), RW(persistent), RW(depth), RO(bbox_left), RO(bbox_right),
    RO(bbox_top), RO(bbox_bottom), RW(sprite_index), RW(image_index), RW(image_single), RO(image_number),
    RO(sprite_width), RO(sprite_height), RO(sprite_xoffset), RO(sprite_yoffset), RW(image_xscale),
    RW(image_yscale), RW(image_angle), RW(image_alpha), RW(image_blend), RW(image_speed), RW(mask_index),
    RO(path_index), RW(path_position), RW(path_positionprevious), RW(path_speed), RW(path_scale),
    RW(path_orientation), RW(path_endaction), RW(timeline_index), RW(timeline_position),
    RW(timeline_speed), RW(timeline_running), RW(timeline_loop),
};

#undef RW
#undef RO

}  // namespace

// Accessors are attached to the id that Find returns for the name, so the table has to be filled
// with its variable names before this runs.
void InstallRuntimeVariables(BuiltinVariableTable& table) {
  for (const Accessors& a : kAccessors) table.SetAccessors(table.Find(a.name), a.getter, a.setter);
}

}  // namespace vorlan
