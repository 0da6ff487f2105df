// Drawing actions: sprites, backgrounds, text, shapes, the drawing colour
// and font, full screen and screenshots.
#include "actions/action_support.h"
#include "gamedata/game_data.h"

namespace vorlan::actions {

namespace {

VORLAN_ACTION(A_draw_sprite) {
  const GameData* game = self.runner().Game();
  // The null test comes first because the sprite table is reached through game. Without loaded
  // data each sprite counts as missing.
  if (game == nullptr || !game->Sprites.Exists(Int(args[0]))) {
    Report(self, "Trying to draw a non-existing sprite.");
    return;
  }
  // A negative subimage means the image the instance shows now; 0 is a real choice and draws the
  // first image.
  const double subimage = args[3].Real() < 0 ? self.image_index : args[3].Real();
  // draw_sprite wants the subimage before the position, while the action has the position in
  // arguments 1 and 2.
  Library(self).Call(self, other, "draw_sprite", {args[0], subimage, RelX(self, args[1]), RelY(self, args[2])});
}

VORLAN_ACTION(A_draw_background) {
  const GameData* game = self.runner().Game();
  // The existence check reports an unknown background here, so the drawing function is not called
  // with it.
  if (game == nullptr || !game->Backgrounds.Exists(Int(args[0]))) {
    Report(self, "Trying to draw a non-existing background.");
    return;
  }
  // Both functions take the same three arguments, so the tiled flag only picks the name. When
  // tiled, the position shifts the whole pattern.
  Library(self).Call(self, other, Flag(args[3]) ? "draw_background_tiled" : "draw_background",
                     {args[0], RelX(self, args[1]), RelY(self, args[2])});
}

VORLAN_ACTION(A_draw_text) {
  // The text comes first in the action but last in draw_text.
  Library(self).Call(self, other, "draw_text", {RelX(self, args[1]), RelY(self, args[2]), args[0]});
}

VORLAN_ACTION(A_draw_text_transformed) {
  // Only the position follows the relative flag; the scales and the angle in arguments 3 to 5 are
  // passed on as they are.
  Library(self).Call(self, other, "draw_text_transformed",
                     {RelX(self, args[1]), RelY(self, args[2]), args[0], args[3], args[4], args[5]});
}

// The fifth argument is the outline flag of the shape functions.
VORLAN_ACTION(A_draw_rectangle) {
  // Each corner is offset by itself: for an instance at (100, 50), relative corners (0, 0) and
  // (20, 10) become (100, 50) and (120, 60). The flag is turned into exactly 1 or 0 first.
  Library(self).Call(self, other, "draw_rectangle",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]),
                      Flag(args[4]) ? 1.0 : 0.0});
}

VORLAN_ACTION(A_draw_ellipse) {
  Library(self).Call(self, other, "draw_ellipse",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]),
                      Flag(args[4]) ? 1.0 : 0.0});
}

// Colour 1 on the left, colour 2 on the right.
VORLAN_ACTION(A_draw_gradient_hor) {
  // The four colours go clockwise from the top left corner, so the order 1, 2, 2, 1 gives both
  // left corners colour 1. The last 0 asks for a filled shape.
  Library(self).Call(self, other, "draw_rectangle_color",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]), args[4],
                      args[5], args[5], args[4], 0.0});
}

// Colour 1 at the top, colour 2 at the bottom.
VORLAN_ACTION(A_draw_gradient_vert) {
  // The same corner order as in the horizontal gradient: 1, 1, 2, 2 gives both top corners colour
  // 1 and both bottom corners colour 2.
  Library(self).Call(self, other, "draw_rectangle_color",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]), args[4],
                      args[4], args[5], args[5], 0.0});
}

// Colour 1 in the centre, colour 2 at the rim.
VORLAN_ACTION(A_draw_ellipse_gradient) {
  Library(self).Call(self, other, "draw_ellipse_color",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]), args[4],
                      args[5], 0.0});
}

VORLAN_ACTION(A_draw_line) {
  Library(self).Call(self, other, "draw_line",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3])});
}

VORLAN_ACTION(A_draw_arrow) {
  // The last argument is the size of the arrow's tip and is not changed by the relative flag.
  Library(self).Call(self, other, "draw_arrow",
                     {RelX(self, args[0]), RelY(self, args[1]), RelX(self, args[2]), RelY(self, args[3]), args[4]});
}

VORLAN_ACTION(A_color) { Library(self).Call(self, other, "draw_set_color", {args[0]}); }

VORLAN_ACTION(A_font) {
  CActionLibrary& library = Library(self);
  // Checked together so that the font is not changed while the alignment stays as it was.
  if (!library.Available({"draw_set_font", "draw_set_halign"})) return;
  library.Call(self, other, "draw_set_font", {args[0]});
  library.Call(self, other, "draw_set_halign", {args[1]});
}

// 0 switches between window and full screen, 1 a window, 2 full screen.
VORLAN_ACTION(A_fullscreen) {
  CActionLibrary& library = Library(self);
  const int32_t mode = Int(args[0]);
  // These two modes name the wanted state, so the current one need not be read and only the setter
  // has to exist.
  if (mode == 1 || mode == 2) {
    library.Call(self, other, "window_set_fullscreen", {mode == 2 ? 1.0 : 0.0});
    return;
  }
  // The mode is tested first, so an unknown one such as 3 is ignored without a message about
  // missing functions. For mode 0 both functions must exist: a getter that failed would read as
  // "window" and always ask for full screen.
  if (mode != 0 || !library.Available({"window_get_fullscreen", "window_set_fullscreen"})) return;
  const bool full = library.Value(self, other, "window_get_fullscreen", {}).Truth();
  library.Call(self, other, "window_set_fullscreen", {full ? 0.0 : 1.0});
}

VORLAN_ACTION(A_snapshot) { Library(self).Call(self, other, "screen_save", {args[0]}); }

// Kept so that old games load; they do nothing.
VORLAN_ACTION(A_nothing) {}

// The number in an entry goes with the arguments its handler reads without looking at argc:
// A_draw_sprite reads args[0] to args[3], so its entry says 4. Raise it when a handler starts to
// read a further argument.
const FunctionTableEntry kEntries[] = {
    {"action_draw_font", A_nothing, 1},
    {"action_draw_font_old", A_nothing, 6},
    {"action_fill_color", A_nothing, 1},
    {"action_line_color", A_nothing, 1},
    {"action_draw_sprite", A_draw_sprite, 4},
    {"action_draw_background", A_draw_background, 4},
    {"action_draw_text", A_draw_text, 3},
    {"action_draw_text_transformed", A_draw_text_transformed, 6},
    {"action_draw_rectangle", A_draw_rectangle, 5},
    {"action_draw_gradient_hor", A_draw_gradient_hor, 6},
    {"action_draw_gradient_vert", A_draw_gradient_vert, 6},
    {"action_draw_ellipse", A_draw_ellipse, 5},
    {"action_draw_ellipse_gradient", A_draw_ellipse_gradient, 6},
    {"action_draw_line", A_draw_line, 4},
    {"action_draw_arrow", A_draw_arrow, 5},
    {"action_color", A_color, 1},
    {"action_font", A_font, 2},
    {"action_fullscreen", A_fullscreen, 1},
    {"action_snapshot", A_snapshot, 1},
};

}  // namespace

// The table has static storage, so the pointer stays valid after the call. The count is taken from
// the array and follows added entries by itself.
const FunctionTableEntry* DrawActionEntries(size_t& count) {
  count = std::size(kEntries);
  return kEntries;
}

}  // namespace vorlan::actions
