// The built-in variables of room drawing and transitions: background layers
// and views of the room being played (of a new room's values between
// rooms), the view being drawn, the score caption switch and the
// transition settings.
#include "graphics/graphics_variables.h"

#include "base/numbers.h"
#include "code/builtin_variables.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Shared ending of the getters: stores the number and reports success. An int32_t converts to
// double without loss.
bool Put(RValue& out, double v) {
  out = RValue(v);
  return true;
}
// The cut is at one half, not at zero: 0.5 and 1 are true, while 0.4, 0 and every negative number
// are false.
bool Truth(const RValue& v) { return v.Real() >= 0.5; }
// An index out of range falls back to slot 0 instead of failing, so -1 and kRoomLayerCount both
// reach the first layer or view. Every array access below passes through here.
size_t Slot(int32_t index) { return index >= 0 && index < kRoomLayerCount ? static_cast<size_t>(index) : 0; }

// Gives a reference to the loop's own room settings, so the setters change them directly and the
// next read sees the new value.
CRoom& RoomOf(CInstance& i) { return i.runner().Loop().RoomSettings(); }
CBack& LayerOf(CInstance& i, int32_t index) { return RoomOf(i).Backgrounds[Slot(index)]; }
CView& ViewOf(CInstance& i, int32_t index) { return RoomOf(i).Views[Slot(index)]; }
CGraphics& GraphicsOf(CInstance& i) { return i.runner().Graphics(); }

// Makes a getter and setter pair for one field of a background layer. The generated names must
// keep the Get_ and Set_ prefixes, because the RW and RO rows further down build the same names.
// This variant stores the number as it comes, fractions included.
#define LAYER_REAL(name, field)                                                              \
  bool Get_##name(CInstance& i, int32_t k, RValue& out) { return Put(out, LayerOf(i, k).field); } \
  bool Set_##name(CInstance& i, int32_t k, const RValue& v) {                                \
    LayerOf(i, k).field = v.Real();                                                          \
    return true;                                                                             \
  }
// Rounds on writing, so the fraction is lost at once: a script that assigns 2.7 reads back 3.
#define LAYER_INT(name, field)                                                               \
  bool Get_##name(CInstance& i, int32_t k, RValue& out) { return Put(out, LayerOf(i, k).field); } \
  bool Set_##name(CInstance& i, int32_t k, const RValue& v) {                                \
    LayerOf(i, k).field = RoundToInt(v.Real());                                              \
    return true;                                                                             \
  }
// Stores the result of Truth and reads back only 1 or 0, so assigning 0.7 gives 1 on the next
// read.
#define LAYER_BOOL(name, field)                                                                      \
  bool Get_##name(CInstance& i, int32_t k, RValue& out) { return Put(out, LayerOf(i, k).field ? 1 : 0); } \
  bool Set_##name(CInstance& i, int32_t k, const RValue& v) {                                        \
    LayerOf(i, k).field = Truth(v);                                                                  \
    return true;                                                                                     \
  }
// The same rounding pair as LAYER_INT, but for a field of a view.
#define VIEW_INT(name, field)                                                               \
  bool Get_##name(CInstance& i, int32_t k, RValue& out) { return Put(out, ViewOf(i, k).field); } \
  bool Set_##name(CInstance& i, int32_t k, const RValue& v) {                               \
    ViewOf(i, k).field = RoundToInt(v.Real());                                              \
    return true;                                                                            \
  }

// The first argument is the variable's name as scripts write it, the second the CBack field behind
// it. The choice of macro decides whether fractions survive: positions, scales, speeds and alpha
// keep them, the picture index and blend colour do not.
LAYER_BOOL(background_visible, Visible)
LAYER_BOOL(background_foreground, Foreground)
LAYER_INT(background_index, BackgroundIndex)
LAYER_REAL(background_x, X)
LAYER_REAL(background_y, Y)
LAYER_BOOL(background_htiled, HTiled)
LAYER_BOOL(background_vtiled, VTiled)
LAYER_REAL(background_xscale, XScale)
LAYER_REAL(background_yscale, YScale)
LAYER_REAL(background_hspeed, HSpeed)
LAYER_REAL(background_vspeed, VSpeed)
LAYER_INT(background_blend, Blend)
LAYER_REAL(background_alpha, Alpha)

// The size of the layer's background picture (0 without one).
const CBackground* LayerBackground(CInstance& i, int32_t k) {
  const GameData* game = i.runner().Game();
  // Null stands for two cases, no game and no background for the layer's index; the size getters
  // below turn both into 0.
  return game != nullptr ? game->Backgrounds.Get(LayerOf(i, k).BackgroundIndex) : nullptr;
}
// Looked up on every read, so the size follows a change of background_index without being stored
// anywhere. It has no setter.
bool Get_background_width(CInstance& i, int32_t k, RValue& out) {
  const CBackground* bg = LayerBackground(i, k);
  return Put(out, bg != nullptr ? bg->Width() : 0);
}
bool Get_background_height(CInstance& i, int32_t k, RValue& out) {
  const CBackground* bg = LayerBackground(i, k);
  return Put(out, bg != nullptr ? bg->Height() : 0);
}

// The unnamed parameter is the array index. The room has one background colour, so the index is
// ignored, as in the other accessors that leave it unnamed.
bool Get_background_color(CInstance& i, int32_t, RValue& out) { return Put(out, RoomOf(i).BackColor); }
bool Set_background_color(CInstance& i, int32_t, const RValue& v) {
  RoomOf(i).BackColor = RoundToInt(v.Real());
  return true;
}
bool Get_background_showcolor(CInstance& i, int32_t, RValue& out) {
  return Put(out, RoomOf(i).DrawBackColor ? 1 : 0);
}
// This switch is separate from the colour: assigning background_color changes BackColor alone and
// does not turn the filling on.
bool Set_background_showcolor(CInstance& i, int32_t, const RValue& v) {
  RoomOf(i).DrawBackColor = Truth(v);
  return true;
}

bool Get_view_enabled(CInstance& i, int32_t, RValue& out) { return Put(out, RoomOf(i).ViewsEnabled ? 1 : 0); }
bool Set_view_enabled(CInstance& i, int32_t, const RValue& v) {
  RoomOf(i).ViewsEnabled = Truth(v);
  return true;
}
// Comes from the graphics object, not from the room, and is the same field that GetPixel uses to
// map a point. It has no setter, so scripts can read which view is being drawn but cannot change
// it.
bool Get_view_current(CInstance& i, int32_t, RValue& out) { return Put(out, GraphicsOf(i).ViewCurrent); }
bool Get_view_visible(CInstance& i, int32_t k, RValue& out) { return Put(out, ViewOf(i, k).Visible ? 1 : 0); }
bool Set_view_visible(CInstance& i, int32_t k, const RValue& v) {
  ViewOf(i, k).Visible = Truth(v);
  return true;
}
// View and port rectangles, borders, speeds and the followed object are whole numbers, so a script
// that moves view_xview by 0.3 from a whole position ends up where it began.
VIEW_INT(view_xview, XView)
VIEW_INT(view_yview, YView)
VIEW_INT(view_wview, WView)
VIEW_INT(view_hview, HView)
VIEW_INT(view_xport, XPort)
VIEW_INT(view_yport, YPort)
VIEW_INT(view_wport, WPort)
VIEW_INT(view_hport, HPort)
VIEW_INT(view_hborder, HBorder)
VIEW_INT(view_vborder, VBorder)
VIEW_INT(view_hspeed, HSpeed)
VIEW_INT(view_vspeed, VSpeed)
VIEW_INT(view_object, Object)
bool Get_view_angle(CInstance& i, int32_t k, RValue& out) { return Put(out, ViewOf(i, k).Angle); }
// Written out by hand because the angle keeps its fraction, which VIEW_INT would round away.
bool Set_view_angle(CInstance& i, int32_t k, const RValue& v) {
  ViewOf(i, k).Angle = v.Real();
  return true;
}

bool Get_transition_kind(CInstance& i, int32_t, RValue& out) {
  return Put(out, GraphicsOf(i).Transitions.KindVariable);
}
bool Set_transition_kind(CInstance& i, int32_t, const RValue& v) {
  GraphicsOf(i).Transitions.KindVariable = RoundToInt(v.Real());
  return true;
}
bool Get_transition_steps(CInstance& i, int32_t, RValue& out) { return Put(out, GraphicsOf(i).Transitions.Steps); }
bool Set_transition_steps(CInstance& i, int32_t, const RValue& v) {
  // Goes through SetSteps where the other setters write their field directly, so the transition
  // object has the say over the stored count; the getter reads Steps.
  GraphicsOf(i).Transitions.SetSteps(RoundToInt(v.Real()));
  return true;
}

bool Get_show_score(CInstance& i, int32_t, RValue& out) { return Put(out, GraphicsOf(i).ShowScore ? 1 : 0); }
bool Set_show_score(CInstance& i, int32_t, const RValue& v) {
  CGraphics& g = GraphicsOf(i);
  g.ShowScore = Truth(v);
  // Set whatever the value is, so switching the score off, or assigning the value it already has,
  // also counts as a request.
  g.CaptionSettingsGiven = true;
  return true;
}

// One row of the installation list; a null setter marks a variable that gets only a getter.
struct Accessors {
  const char* name;
  BuiltinGetter getter;
  BuiltinSetter setter;
};

// The text and both function names come from the one argument, so a row cannot pair a name with
// another variable's functions. A variable whose accessors are not defined above fails to compile.
#define RW(name) {#name, Get_##name, Set_##name}
#define RO(name) {#name, Get_##name, nullptr}

// The order of rows does not matter, since each is looked up by name. An accessor pair defined
// above has no effect until it has a row here.
const Accessors kAccessors[] = {
    RW(transition_kind),   RW(transition_steps),     RW(background_color),   RW(background_showcolor),
    RW(background_visible), RW(background_foreground), RW(background_index), RW(background_x),
    RW(background_y),      RO(background_width),     RO(background_height),  RW(background_htiled),
    RW(background_vtiled), RW(background_xscale),    RW(background_yscale),  RW(background_hspeed),
    RW(background_vspeed), RW(background_blend),     RW(background_alpha),   RW(view_enabled),
    RO(view_current),      RW(view_visible),         RW(view_xview),         RW(view_yview),
    RW(view_wview),        RW(view_hview),           RW(view_xport),         RW(view_yport),
    RW(view_wport),        RW(view_hport),           RW(view_angle),         RW(view_hborder),
    RW(view_vborder),      RW(view_hspeed),          RW(view_vspeed),        RW(view_object),
    RW(show_score),
};

#undef RW
#undef RO

}  // namespace

void InstallGraphicsVariables(BuiltinVariableTable& table) {
  // Find must know each name, so a new row also needs its variable in the built-in table.
  for (const Accessors& a : kAccessors) table.SetAccessors(table.Find(a.name), a.getter, a.setter);
}

}  // namespace vorlan
