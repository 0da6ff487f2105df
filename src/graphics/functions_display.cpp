// Built-ins of the screen, the game window and the frame.
#include "graphics/functions_common.h"
#include "runtime/game_loop.h"

namespace vorlan::gfxfn {

namespace {

// Here d is the Display, while the macro in functions_d3d.cpp gives that name to the 3D drawing
// object, so bodies cannot be moved between the two files unchanged.
#define GFX_OR_RETURN            \
  CGraphics* g = Gfx(self);      \
  if (g == nullptr) return;      \
  Display& d = g->Screen;        \
  (void)d

VORLAN_GFX_BUILTIN(display_get_width) {
  GFX_OR_RETURN;
  // The four display getters ask the Display on each call and keep no copy here.
  result = d.ScreenWidth();
}
VORLAN_GFX_BUILTIN(display_get_height) {
  GFX_OR_RETURN;
  result = d.ScreenHeight();
}
VORLAN_GFX_BUILTIN(display_get_colordepth) {
  GFX_OR_RETURN;
  result = d.ScreenColorDepth();
}
VORLAN_GFX_BUILTIN(display_get_frequency) {
  GFX_OR_RETURN;
  result = d.ScreenFrequency();
}
VORLAN_GFX_BUILTIN(display_set_size) {
  GFX_OR_RETURN;
  // Just the size is filled in. Frequency and colour depth keep the values a new
  // RDisplayModeRequest starts with, and the next two functions likewise set one part and leave
  // the others.
  RDisplayModeRequest r;
  r.Width = Int(args, 0);
  r.Height = Int(args, 1);
  // The bool becomes 1 or 0 for the script, and a refused mode raises no error here.
  result = d.SetDisplayMode(r) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(display_set_colordepth) {
  GFX_OR_RETURN;
  RDisplayModeRequest r;
  r.ColorDepth = Int(args, 0);
  result = d.SetDisplayMode(r) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(display_set_frequency) {
  GFX_OR_RETURN;
  RDisplayModeRequest r;
  r.Frequency = Int(args, 0);
  result = d.SetDisplayMode(r) ? 1 : 0;
}
// Builds the request for both display_set_all and display_test_all, so the two cannot differ in
// argument order. Frequency comes before colour depth: (800, 600, 60, 32) means 60 for the
// frequency and 32 for the depth.
RDisplayModeRequest AllParts(const RValue* args) {
  RDisplayModeRequest r;
  r.Width = Int(args, 0);
  r.Height = Int(args, 1);
  r.Frequency = Int(args, 2);
  r.ColorDepth = Int(args, 3);
  return r;
}
VORLAN_GFX_BUILTIN(display_set_all) {
  GFX_OR_RETURN;
  result = d.SetDisplayMode(AllParts(args)) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(display_test_all) {
  GFX_OR_RETURN;
  // Hands the same request to TestDisplayMode instead of SetDisplayMode, so a script can try its
  // four arguments before using them.
  result = d.TestDisplayMode(AllParts(args)) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(display_reset) {
  GFX_OR_RETURN;
  d.ResetDisplayMode();
}
VORLAN_GFX_BUILTIN(display_mouse_get_x) {
  GFX_OR_RETURN;
  // Neither variable has a starting value, so DisplayMouse has to set both.
  int32_t x, y;
  d.DisplayMouse(x, y);
  result = x;
}
VORLAN_GFX_BUILTIN(display_mouse_get_y) {
  GFX_OR_RETURN;
  int32_t x, y;
  // Each coordinate is a query of its own, so the mouse may move between a script's call for x and
  // its call for y.
  d.DisplayMouse(x, y);
  result = y;
}
VORLAN_GFX_BUILTIN(display_mouse_set) {
  GFX_OR_RETURN;
  d.SetDisplayMouse(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(window_set_visible) {
  GFX_OR_RETURN;
  d.SetVisible(Bool(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_visible) {
  GFX_OR_RETURN;
  result = d.GetVisible() ? 1 : 0;
}
VORLAN_GFX_BUILTIN(window_set_fullscreen) {
  GFX_OR_RETURN;
  // Changes go through a method of Display, although the matching getter reads the field
  // IsFullScreen directly. Writing the field here would skip the work of the setter; the same goes
  // for the border, icons and sizeable settings.
  d.SetFullScreen(Bool(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_fullscreen) {
  GFX_OR_RETURN;
  result = d.IsFullScreen ? 1 : 0;
}
VORLAN_GFX_BUILTIN(window_set_showborder) {
  GFX_OR_RETURN;
  d.SetShowBorder(Bool(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_showborder) {
  GFX_OR_RETURN;
  result = d.ShowBorder ? 1 : 0;
}
VORLAN_GFX_BUILTIN(window_set_showicons) {
  GFX_OR_RETURN;
  d.SetShowIcons(Bool(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_showicons) {
  GFX_OR_RETURN;
  result = d.ShowIcons ? 1 : 0;
}
VORLAN_GFX_BUILTIN(window_set_stayontop) {
  GFX_OR_RETURN;
  d.SetStayOnTop(Bool(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_stayontop) {
  GFX_OR_RETURN;
  // Unlike the border and icons getters, this one calls a method, as do visibility, caption,
  // cursor and colour.
  result = d.StayOnTop() ? 1 : 0;
}
VORLAN_GFX_BUILTIN(window_set_sizeable) {
  GFX_OR_RETURN;
  d.SetSizeable(Bool(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_sizeable) {
  GFX_OR_RETURN;
  result = d.IsSizeable ? 1 : 0;
}
VORLAN_GFX_BUILTIN(window_set_caption) {
  GFX_OR_RETURN;
  d.SetCaption(Str(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_caption) {
  GFX_OR_RETURN;
  // Text results are stored with SetString, where the numeric getters assign to result.
  result.SetString(d.Caption());
}
VORLAN_GFX_BUILTIN(window_set_cursor) {
  GFX_OR_RETURN;
  d.SetCursor(Int(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_cursor) {
  GFX_OR_RETURN;
  result = d.Cursor();
}
VORLAN_GFX_BUILTIN(window_set_color) {
  GFX_OR_RETURN;
  // The colour is passed as a plain rounded integer, with no alpha added.
  d.SetWindowColor(Int(args, 0));
}
VORLAN_GFX_BUILTIN(window_get_color) {
  GFX_OR_RETURN;
  result = d.WindowColor();
}
VORLAN_GFX_BUILTIN(window_set_position) {
  GFX_OR_RETURN;
  // Positions and sizes are rounded to whole numbers before they reach the Display.
  d.SetPosition(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(window_set_size) {
  GFX_OR_RETURN;
  d.SetSize(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(window_set_rectangle) {
  GFX_OR_RETURN;
  // All four values go over in one call, where window_set_position and window_set_size each change
  // one pair.
  d.SetRectangle(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3));
}
VORLAN_GFX_BUILTIN(window_center) {
  GFX_OR_RETURN;
  d.Center();
}
VORLAN_GFX_BUILTIN(window_default) {
  GFX_OR_RETURN;
  d.Default();
}
VORLAN_GFX_BUILTIN(window_get_x) {
  GFX_OR_RETURN;
  // Position and size are read from the Client accessors, so they are separate from the region
  // values further down.
  result = d.ClientX();
}
VORLAN_GFX_BUILTIN(window_get_y) {
  GFX_OR_RETURN;
  result = d.ClientY();
}
VORLAN_GFX_BUILTIN(window_get_width) {
  GFX_OR_RETURN;
  result = d.ClientWidth();
}
VORLAN_GFX_BUILTIN(window_get_height) {
  GFX_OR_RETURN;
  result = d.ClientHeight();
}
VORLAN_GFX_BUILTIN(window_set_region_size) {
  GFX_OR_RETURN;
  // The third argument is a flag, true from 0.5 upwards, and not another size.
  d.SetRegionSize(Int(args, 0), Int(args, 1), Bool(args, 2));
}
VORLAN_GFX_BUILTIN(window_get_region_width) {
  GFX_OR_RETURN;
  // The region's size and scale are read straight from fields of the Display.
  result = d.RegionWidth;
}
VORLAN_GFX_BUILTIN(window_get_region_height) {
  GFX_OR_RETURN;
  result = d.RegionHeight;
}
VORLAN_GFX_BUILTIN(window_set_region_scale) {
  GFX_OR_RETURN;
  // The scale stays a real, so 1.5 is kept, while the region sizes above are rounded.
  d.SetRegionScale(Real(args, 0), Bool(args, 1));
}
VORLAN_GFX_BUILTIN(window_get_region_scale) {
  GFX_OR_RETURN;
  result = d.RegionScale;
}
VORLAN_GFX_BUILTIN(window_mouse_get_x) {
  GFX_OR_RETURN;
  int32_t x, y;
  // Works like the display_mouse_ pair but asks WindowMouse, which must set both variables as
  // well.
  d.WindowMouse(x, y);
  result = x;
}
VORLAN_GFX_BUILTIN(window_mouse_get_y) {
  GFX_OR_RETURN;
  int32_t x, y;
  d.WindowMouse(x, y);
  result = y;
}
VORLAN_GFX_BUILTIN(window_mouse_set) {
  GFX_OR_RETURN;
  // Takes its position in the same terms as window_mouse_get_x and window_mouse_get_y, not those
  // of display_mouse_set.
  d.SetWindowMouse(Int(args, 0), Int(args, 1));
}

VORLAN_GFX_BUILTIN(set_synchronization) {
  GFX_OR_RETURN;
  // VSync sits in the same States as the flags of the 3D functions, and it has to be stored before
  // ApplyDeviceStates is called.
  d.States.VSync = Bool(args, 0);
  d.ApplyDeviceStates();
}
// Needs the game loop and not the graphics, so it does without the macro.
VORLAN_GFX_BUILTIN(set_automatic_draw) { self.runner().Loop().SetAutomaticDraw(Bool(args, 0)); }
VORLAN_GFX_BUILTIN(screen_redraw) {
  GFX_OR_RETURN;
  // DrawRoom is a callback that may be unset; the frame is then still ended and begun again with
  // what was drawn so far.
  if (g->DrawRoom) g->DrawRoom();
  // The room has to be drawn before the frame ends in order to be part of it. BeginFrame follows
  // at once, so the script's later drawing again falls inside an open frame.
  d.EndFrame();
  d.BeginFrame();
}
VORLAN_GFX_BUILTIN(screen_refresh) {
  GFX_OR_RETURN;
  // Presents without calling DrawRoom, so what appears is what has been drawn already.
  d.PresentFrame();
}
VORLAN_GFX_BUILTIN(screen_wait_vsync) {
  GFX_OR_RETURN;
  d.WaitVerticalBlank();
}
VORLAN_GFX_BUILTIN(screen_save) {
  GFX_OR_RETURN;
  // The true asks for the whole screen; the four zeros fill the places where screen_save_part
  // gives its rectangle.
  std::string error = g->SaveScreen(Str(args, 0), true, 0, 0, 0, 0);
  // SaveScreen reports through text: empty means it worked, and anything else is shown to the
  // player as a runtime error.
  if (!error.empty()) Error(self, error);
}
VORLAN_GFX_BUILTIN(screen_save_part) {
  GFX_OR_RETURN;
  // The file name is argument 0, so the rectangle starts at 1 and its values are rounded to whole
  // pixels.
  std::string error = g->SaveScreen(Str(args, 0), false, Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
  if (!error.empty()) Error(self, error);
}
VORLAN_GFX_BUILTIN(draw_getpixel) {
  GFX_OR_RETURN;
  // The position is passed on as reals, so any rounding to a pixel is left to GetPixel.
  result = g->GetPixel(Real(args, 0), Real(args, 1));
}

}  // namespace

// The extern declaration in functions_common.h makes this array visible to other files; a const at
// namespace level would otherwise stay local to this one. The last number of a row is the argument
// count, so window_set_region_size, which reads indexes 0 to 2, has 3.
const FunctionTableEntry kDisplayFunctions[] = {
    {"display_get_width", display_get_width, 0},
    {"display_get_height", display_get_height, 0},
    {"display_get_colordepth", display_get_colordepth, 0},
    {"display_get_frequency", display_get_frequency, 0},
    {"display_set_size", display_set_size, 2},
    {"display_set_colordepth", display_set_colordepth, 1},
    {"display_set_frequency", display_set_frequency, 1},
    {"display_set_all", display_set_all, 4},
    {"display_test_all", display_test_all, 4},
    {"display_reset", display_reset, 0},
    {"display_mouse_get_x", display_mouse_get_x, 0},
    {"display_mouse_get_y", display_mouse_get_y, 0},
    {"display_mouse_set", display_mouse_set, 2},
    {"window_set_visible", window_set_visible, 1},
    {"window_get_visible", window_get_visible, 0},
    {"window_set_fullscreen", window_set_fullscreen, 1},
    {"window_get_fullscreen", window_get_fullscreen, 0},
    {"window_set_showborder", window_set_showborder, 1},
    {"window_get_showborder", window_get_showborder, 0},
    {"window_set_showicons", window_set_showicons, 1},
    {"window_get_showicons", window_get_showicons, 0},
    {"window_set_stayontop", window_set_stayontop, 1},
    {"window_get_stayontop", window_get_stayontop, 0},
    {"window_set_sizeable", window_set_sizeable, 1},
    {"window_get_sizeable", window_get_sizeable, 0},
    {"window_set_caption", window_set_caption, 1},
    {"window_get_caption", window_get_caption, 0},
    {"window_set_cursor", window_set_cursor, 1},
    {"window_get_cursor", window_get_cursor, 0},
    {"window_set_color", window_set_color, 1},
    {"window_get_color", window_get_color, 0},
    {"window_set_position", window_set_position, 2},
    {"window_set_size", window_set_size, 2},
    {"window_set_rectangle", window_set_rectangle, 4},
    {"window_center", window_center, 0},
    {"window_default", window_default, 0},
    {"window_get_x", window_get_x, 0},
    {"window_get_y", window_get_y, 0},
    {"window_get_width", window_get_width, 0},
    {"window_get_height", window_get_height, 0},
    {"window_set_region_size", window_set_region_size, 3},
    {"window_get_region_width", window_get_region_width, 0},
    {"window_get_region_height", window_get_region_height, 0},
    {"window_set_region_scale", window_set_region_scale, 2},
    {"window_get_region_scale", window_get_region_scale, 0},
    {"window_mouse_get_x", window_mouse_get_x, 0},
    {"window_mouse_get_y", window_mouse_get_y, 0},
    {"window_mouse_set", window_mouse_set, 2},
};
const size_t kDisplayFunctionCount = std::size(kDisplayFunctions);

// A segment of its own, with its own count, because the header declares the display and screen
// functions as separate parts of the module's table.
const FunctionTableEntry kScreenFunctions[] = {
    {"set_synchronization", set_synchronization, 1},
    {"set_automatic_draw", set_automatic_draw, 1},
    {"screen_redraw", screen_redraw, 0},
    {"screen_refresh", screen_refresh, 0},
    {"screen_wait_vsync", screen_wait_vsync, 0},
    {"screen_save", screen_save, 1},
    {"screen_save_part", screen_save_part, 5},
    {"draw_getpixel", draw_getpixel, 2},
};
const size_t kScreenFunctionCount = std::size(kScreenFunctions);

}  // namespace vorlan::gfxfn
