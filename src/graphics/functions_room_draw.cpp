// Built-ins that draw sprites and backgrounds, map the mouse through views
// and define transitions.
#include <cmath>
#include <utility>
#include <vector>

#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "graphics/functions_common.h"
#include "graphics/resource_pictures.h"
#include "graphics/room_draw.h"
#include "resources/background.h"
#include "resources/path.h"
#include "resources/room.h"
#include "resources/sprite.h"

namespace vorlan::gfxfn {

namespace {


// The sprite of argument 0 with its textures, or null after reporting it.
CSprite* SpriteArg(CInstance& self, const RValue* args) {
  // With no game loaded the sprite is null too, so that case and an unknown index end in the same
  // error and the same null.
  GameData* game = self.runner().Game();
  CSprite* sprite = game != nullptr ? game->Sprites.Get(Int(args, 0)) : nullptr;
  if (sprite == nullptr) {
    Error(self, "Trying to draw non-existing sprite.");
    return nullptr;
  }
  // Must run before a texture id is read from the sprite: SPRITE_OR_RETURN calls SpriteTexture
  // straight after this function returns.
  EnsureSpriteTextures(Gfx(self)->Textures, *sprite);
  return sprite;
}

// Counterpart of SpriteArg. A null return means the error has already been reported, so
// BACKGROUND_OR_RETURN just leaves without a message of its own.
CBackground* BackgroundArg(CInstance& self, const RValue* args) {
  GameData* game = self.runner().Game();
  CBackground* bg = game != nullptr ? game->Backgrounds.Get(Int(args, 0)) : nullptr;
  if (bg == nullptr) {
    Error(self, "Trying to draw non-existing background.");
    return nullptr;
  }
  EnsureBackgroundTexture(Gfx(self)->Textures, *bg);
  return bg;
}

// Argument 1 as a sub-image: below 0 the caller's current image.
int64_t SubImageArg(CInstance& self, const RValue* args) {
  // With -1 and an image_index of 2.7 the result is 2. Zero and above pass through unchanged, even
  // past the last image, as no wrapping is done here.
  const int64_t sub = Int64(args, 1);
  return sub < 0 ? FloorToInt64(self.image_index) : sub;
}

// Declares spr, sub, tex and d in the built-in's own scope and returns from that built-in, which a
// function could not do. Use it once per body, before anything that needs those names. The closing
// return takes its semicolon from the place of use. A missing sprite is reported by SpriteArg,
// while a negative texture id ends the call silently.
#define SPRITE_OR_RETURN                         \
  CSprite* spr = SpriteArg(self, args);          \
  if (spr == nullptr) return;                    \
  const int64_t sub = SubImageArg(self, args);   \
  const int32_t tex = SpriteTexture(*spr, sub);  \
  CDraw& d = Gfx(self)->Draw;                    \
  if (tex < 0) return

// Works like SPRITE_OR_RETURN without a sub-image, as a background has one texture. Texture is
// read only after BackgroundArg has seen to it, so these lines must keep their order.
#define BACKGROUND_OR_RETURN                     \
  CBackground* bg = BackgroundArg(self, args);   \
  if (bg == nullptr) return;                     \
  const int32_t tex = bg->Texture;               \
  CDraw& d = Gfx(self)->Draw

// --- sprites

VORLAN_GFX_BUILTIN(draw_sprite) {
  SPRITE_OR_RETURN;
  // DrawTexture takes no origin, so it is subtracted here: x 100 with an XOrigin of 16 puts the
  // left edge at 84.
  d.DrawTexture(tex, Real(args, 2) - spr->XOrigin, Real(args, 3) - spr->YOrigin);
}
VORLAN_GFX_BUILTIN(draw_sprite_ext) {
  SPRITE_OR_RETURN;
  // The origin is passed on instead of subtracted, because scaling and rotation have to happen
  // around it. Scripts give position, scales, angle, color and alpha at 2 to 8, but the call wants
  // color and alpha first and the position last.
  d.DrawTextureExt(tex, Int(args, 7), Real(args, 8), Radians(Real(args, 6)), Real(args, 4), Real(args, 5),
                   spr->XOrigin, spr->YOrigin, Real(args, 2), Real(args, 3));
}
// Turns a wanted size into scale factors for both stretched built-ins: a width of 96 for a sprite
// 32 wide gives 3. The origin is passed as 0, 0, so arguments 2 and 3 place the top left corner
// whatever origin the sprite has.
void SpriteStretched(CDraw& d, const CSprite& spr, int32_t tex, const RValue* args, int32_t color, double alpha) {
  const double w = Real(args, 4), h = Real(args, 5);
  // Written as !(w > 0) so that NaN is refused along with zero and negative sizes. The tests on
  // the sprite's own size keep the divisions below from dividing by zero. Nothing is drawn and no
  // error is raised.
  if (!(w > 0) || !(h > 0) || spr.Width() < 1 || spr.Height() < 1) return;
  d.DrawTextureExt(tex, color, alpha, 0, w / spr.Width(), h / spr.Height(), 0, 0, Real(args, 2), Real(args, 3));
}
VORLAN_GFX_BUILTIN(draw_sprite_stretched) {
  SPRITE_OR_RETURN;
  SpriteStretched(d, *spr, tex, args, kWhite, 1);
}
VORLAN_GFX_BUILTIN(draw_sprite_stretched_ext) {
  SPRITE_OR_RETURN;
  SpriteStretched(d, *spr, tex, args, Int(args, 6), Real(args, 7));
}
VORLAN_GFX_BUILTIN(draw_sprite_part) {
  SPRITE_OR_RETURN;
  // Arguments 2 to 5 select the part and 6 and 7 place it. The sprite's origin plays no role here,
  // unlike in draw_sprite.
  d.DrawTexturePart(tex, kWhite, 1, 0, Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), 1, 1,
                    Real(args, 6), Real(args, 7));
}
VORLAN_GFX_BUILTIN(draw_sprite_part_ext) {
  SPRITE_OR_RETURN;
  // The scales at 8 and 9 go ahead of the position at 6 and 7, so the order of the script's
  // arguments is not the order of the call. The angle stays 0.
  d.DrawTexturePart(tex, Int(args, 10), Real(args, 11), 0, Real(args, 2), Real(args, 3), Real(args, 4),
                    Real(args, 5), Real(args, 8), Real(args, 9), Real(args, 6), Real(args, 7));
}
VORLAN_GFX_BUILTIN(draw_sprite_general) {
  SPRITE_OR_RETURN;
  // Four colors, from 11 to 14, replace the single one of the other forms, and the alpha at 15
  // applies to them all.
  d.DrawTextureGeneral(tex, Int(args, 11), Int(args, 12), Int(args, 13), Int(args, 14), Real(args, 15),
                       Radians(Real(args, 10)), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                       Real(args, 8), Real(args, 9), Real(args, 6), Real(args, 7));
}
VORLAN_GFX_BUILTIN(draw_sprite_tiled) {
  SPRITE_OR_RETURN;
  // The tiling is bounded by the room, from 0, 0 to its width and height, not by the current view.
  // The origin goes along so that the given position means the same point of the sprite as in
  // draw_sprite.
  d.DrawTextureTiled(tex, true, true, kWhite, 1, 0, 0, RoomWidth(self), RoomHeight(self), Real(args, 2),
                     Real(args, 3), 1, 1, spr->XOrigin, spr->YOrigin);
}
VORLAN_GFX_BUILTIN(draw_sprite_tiled_ext) {
  SPRITE_OR_RETURN;
  d.DrawTextureTiled(tex, true, true, Int(args, 6), Real(args, 7), 0, 0, RoomWidth(self), RoomHeight(self),
                     Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), spr->XOrigin, spr->YOrigin);
}

// --- backgrounds (argument 0 is the background; positions start at 1)

VORLAN_GFX_BUILTIN(draw_background) {
  BACKGROUND_OR_RETURN;
  // A background has neither sub-image nor origin here, so the indices are one lower than in
  // draw_sprite and nothing is subtracted from the position.
  d.DrawTexture(tex, Real(args, 1), Real(args, 2));
}
VORLAN_GFX_BUILTIN(draw_background_ext) {
  BACKGROUND_OR_RETURN;
  d.DrawTextureExt(tex, Int(args, 6), Real(args, 7), Radians(Real(args, 5)), Real(args, 3), Real(args, 4), 0, 0,
                   Real(args, 1), Real(args, 2));
}
// Same scaling and same silent refusal as SpriteStretched, with the size at 3 and 4. It takes the
// texture id from bg itself.
void BackgroundStretched(CDraw& d, const CBackground& bg, const RValue* args, int32_t color, double alpha) {
  const double w = Real(args, 3), h = Real(args, 4);
  if (!(w > 0) || !(h > 0) || bg.Width() < 1 || bg.Height() < 1) return;
  d.DrawTextureExt(bg.Texture, color, alpha, 0, w / bg.Width(), h / bg.Height(), 0, 0, Real(args, 1),
                   Real(args, 2));
}
VORLAN_GFX_BUILTIN(draw_background_stretched) {
  // The macro also declares tex, which BackgroundStretched does not need; the cast to void keeps
  // the compiler from warning about it.
  BACKGROUND_OR_RETURN;
  (void)tex;
  BackgroundStretched(d, *bg, args, kWhite, 1);
}
VORLAN_GFX_BUILTIN(draw_background_stretched_ext) {
  BACKGROUND_OR_RETURN;
  (void)tex;
  BackgroundStretched(d, *bg, args, Int(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_background_part) {
  BACKGROUND_OR_RETURN;
  d.DrawTexturePart(tex, kWhite, 1, 0, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), 1, 1,
                    Real(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_background_part_ext) {
  BACKGROUND_OR_RETURN;
  d.DrawTexturePart(tex, Int(args, 9), Real(args, 10), 0, Real(args, 1), Real(args, 2), Real(args, 3),
                    Real(args, 4), Real(args, 7), Real(args, 8), Real(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_background_general) {
  BACKGROUND_OR_RETURN;
  // Follows draw_sprite_general with each index one lower, so the colors are at 10 to 13 and the
  // alpha at 14.
  d.DrawTextureGeneral(tex, Int(args, 10), Int(args, 11), Int(args, 12), Int(args, 13), Real(args, 14),
                       Radians(Real(args, 9)), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                       Real(args, 7), Real(args, 8), Real(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_background_tiled) {
  BACKGROUND_OR_RETURN;
  d.DrawTextureTiled(tex, true, true, kWhite, 1, 0, 0, RoomWidth(self), RoomHeight(self), Real(args, 1),
                     Real(args, 2), 1, 1, 0, 0);
}
VORLAN_GFX_BUILTIN(draw_background_tiled_ext) {
  BACKGROUND_OR_RETURN;
  // The scales at 3 and 4 replace the 1, 1 of the plain form; the tiled area is still the whole
  // room.
  d.DrawTextureTiled(tex, true, true, Int(args, 5), Real(args, 6), 0, 0, RoomWidth(self), RoomHeight(self),
                     Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), 0, 0);
}

// --- textures of pictures

VORLAN_GFX_BUILTIN(sprite_get_texture) {
  // The lookup is repeated here instead of calling SpriteArg because the error text speaks of
  // getting a texture, not of drawing.
  GameData* game = self.runner().Game();
  CSprite* spr = game != nullptr ? game->Sprites.Get(Int(args, 0)) : nullptr;
  if (spr == nullptr) {
    Error(self, "Trying to get texture from non-existing sprite.");
    return;
  }
  EnsureSpriteTextures(Gfx(self)->Textures, *spr);
  // A negative id is handed to the script as it is, whereas the drawing built-ins stop on one.
  result = SpriteTexture(*spr, SubImageArg(self, args));
}
VORLAN_GFX_BUILTIN(background_get_texture) {
  GameData* game = self.runner().Game();
  CBackground* bg = game != nullptr ? game->Backgrounds.Get(Int(args, 0)) : nullptr;
  if (bg == nullptr) {
    Error(self, "Trying to get texture from non-existing background.");
    return;
  }
  EnsureBackgroundTexture(Gfx(self)->Textures, *bg);
  result = bg->Texture;
}

// --- paths

VORLAN_GFX_BUILTIN(draw_path) {
  GameData* game = self.runner().Game();
  const CPath* path = game != nullptr ? game->Paths.Get(Int(args, 0)) : nullptr;
  if (path == nullptr) {
    Error(self, "Trying to drawn non-existing path.");
    return;
  }
  double dx = 0, dy = 0;
  // When argument 3 is true the path is drawn at its own coordinates and the offsets stay 0.
  // Otherwise it is shifted so that its start falls on the given position: a start of 50, 80 drawn
  // at 200, 100 gives offsets of 150 and 20.
  if (!Bool(args, 3)) {
    dx = Real(args, 1) - path->XAt(0);
    dy = Real(args, 2) - path->YAt(0);
  }
  // One step for about 4 units of length: a length of 100 gives 25 steps and 26 points. A path so
  // short that this rounds to 0 draws nothing, which also keeps i / n from dividing by zero.
  const int32_t n = RoundToInt(path->Length() / 4);
  if (n <= 0) return;
  std::vector<std::pair<double, double>> points;
  points.reserve(static_cast<size_t>(n) + 1);
  // The upper bound is included, so the last fraction is exactly 1 and the line reaches the path's
  // end. The cast keeps i / n from being a whole-number division.
  for (int32_t i = 0; i <= n; ++i) {
    const TPathPoint p = path->PositionAt(static_cast<double>(i) / n);
    points.emplace_back(p.X + dx, p.Y + dy);
  }
  Gfx(self)->Draw.PathPoints(points);
}

// --- the mouse through views

VORLAN_GFX_BUILTIN(window_view_mouse_get_x) {
  // ViewMouse fills both coordinates at once, so each getter asks for the pair and returns its
  // half. Both start at 0 and so have a defined value in any case.
  int32_t x = 0, y = 0;
  ViewMouse(self.runner(), Int(args, 0), x, y);
  result = x;
}
VORLAN_GFX_BUILTIN(window_view_mouse_get_y) {
  int32_t x = 0, y = 0;
  ViewMouse(self.runner(), Int(args, 0), x, y);
  result = y;
}
VORLAN_GFX_BUILTIN(window_view_mouse_set) { SetViewMouse(self.runner(), Int(args, 0), Real(args, 1), Real(args, 2)); }
// Takes no view index: unlike ViewMouse, ViewsMouse gets only the runner and the two outputs.
VORLAN_GFX_BUILTIN(window_views_mouse_get_x) {
  int32_t x = 0, y = 0;
  ViewsMouse(self.runner(), x, y);
  result = x;
}
VORLAN_GFX_BUILTIN(window_views_mouse_get_y) {
  int32_t x = 0, y = 0;
  ViewsMouse(self.runner(), x, y);
  result = y;
}
VORLAN_GFX_BUILTIN(window_views_mouse_set) { SetViewsMouse(self.runner(), Real(args, 0), Real(args, 1)); }

// --- transitions

VORLAN_GFX_BUILTIN(transition_define) {
  // The script is looked up by name when the transition is defined, not when it runs. An unknown
  // name returns without an error and defines nothing.
  const std::string name = Str(args, 1);
  int32_t id = -1;
  if (!self.runner().Code().FindFunction(name, id)) return;
  Gfx(self)->Transitions.Define(Int(args, 0), id, name);
}
VORLAN_GFX_BUILTIN(transition_exists) { result = Gfx(self)->Transitions.Valid(Int(args, 0)) ? 1 : 0; }

}  // namespace

// Ties each script name to its handler and argument count. The handlers index args without
// checking a length, so a count must cover the highest index read: draw_sprite_general reads up to
// 15 and is listed with 16.
const FunctionTableEntry kRoomDrawFunctions[] = {
    {"draw_sprite", draw_sprite, 4},
    {"draw_sprite_ext", draw_sprite_ext, 9},
    {"draw_sprite_stretched", draw_sprite_stretched, 6},
    {"draw_sprite_stretched_ext", draw_sprite_stretched_ext, 8},
    {"draw_sprite_part", draw_sprite_part, 8},
    {"draw_sprite_part_ext", draw_sprite_part_ext, 12},
    {"draw_sprite_general", draw_sprite_general, 16},
    {"draw_sprite_tiled", draw_sprite_tiled, 4},
    {"draw_sprite_tiled_ext", draw_sprite_tiled_ext, 8},
    {"draw_background", draw_background, 3},
    {"draw_background_ext", draw_background_ext, 8},
    {"draw_background_stretched", draw_background_stretched, 5},
    {"draw_background_stretched_ext", draw_background_stretched_ext, 7},
    {"draw_background_part", draw_background_part, 7},
    {"draw_background_part_ext", draw_background_part_ext, 11},
    {"draw_background_general", draw_background_general, 15},
    {"draw_background_tiled", draw_background_tiled, 3},
    {"draw_background_tiled_ext", draw_background_tiled_ext, 7},
    {"sprite_get_texture", sprite_get_texture, 2},
    {"background_get_texture", background_get_texture, 1},
    {"draw_path", draw_path, 4},
    {"window_view_mouse_get_x", window_view_mouse_get_x, 1},
    {"window_view_mouse_get_y", window_view_mouse_get_y, 1},
    {"window_view_mouse_set", window_view_mouse_set, 3},
    {"window_views_mouse_get_x", window_views_mouse_get_x, 0},
    {"window_views_mouse_get_y", window_views_mouse_get_y, 0},
    {"window_views_mouse_set", window_views_mouse_set, 2},
    {"transition_define", transition_define, 2},
    {"transition_exists", transition_exists, 1},
};
// Taken from the array itself, so a new row is counted without a second edit.
const size_t kRoomDrawFunctionCount = std::size(kRoomDrawFunctions);

}  // namespace vorlan::gfxfn
