/*
 * Connects the graphics to the main loop by filling the runner's hooks with small functions that
 * hold only a pointer to the runner. They fetch the graphics, input and loop through it when they
 * run, so the runner must outlive them. Connect sets the resources and callbacks inside the
 * graphics object itself, and is repeated before drawing and resizing.
 */
#include "graphics/graphics_hooks.h"

#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/graphics_variables.h"
#include "graphics/resource_pictures.h"
#include "graphics/room_draw.h"
#include "graphics/transitions.h"
#include "input/input.h"
#include "runtime/game_loop.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Points the graphics at the runner's game (fonts, sprites) and room
// drawing.
void Connect(Runner& runner) {
  // Safe to repeat, since each line overwrites an earlier setting. The repeat gives a replaced
  // graphics object its callbacks and refreshes the font and sprite pointers, which point into the
  // current game.
  CGraphics& g = runner.Graphics();
  GameData* game = runner.Game();
  g.Text.SetResources(game != nullptr ? &game->Fonts : nullptr, game != nullptr ? &game->Sprites : nullptr);
  Runner* r = &runner;
  g.DrawRoom = [r] { DrawRoom(*r); };
  g.RoomToPort = [r](int32_t view, double x, double y, int32_t& px, int32_t& py) {
    const RViewMouseMap& map = r->Graphics().ViewMouse;
    // A view without an entry, or with an inactive one, yields false, and CGraphics::GetPixel then
    // falls back to plain rounding.
    if (view < 0 || view >= static_cast<int32_t>(map.Entries.size())) return false;
    const RViewMouseEntry& e = map.Entries[static_cast<size_t>(view)];
    return e.Active && RoomToPortPoint(e, x, y, px, py);
  };
  // One cursor for every mouse function: the input module's.
  g.Screen.CursorInClient = [r](int32_t& x, int32_t& y) {
    x = r->Input().CursorClientX();
    y = r->Input().CursorClientY();
  };
  g.Screen.CursorPlaced = [r](int32_t x, int32_t y) {
    // Placing the cursor from code is fed in as an ordinary mouse move, so the position read back
    // by CursorInClient can follow it.
    PlatformInputEvent move;
    move.Type = PlatformInputEvent::kMouseMove;
    move.X = x;
    move.Y = y;
    r->Input().Handle(move);
  };
}

}  // namespace

void AttachGraphicsHooks(Runner& runner) {
  InstallGraphicsVariables(runner.Code().Builtins);
  Connect(runner);
  RuntimeHooks& hooks = runner.Hooks();
  Runner* r = &runner;
  hooks.DrawRoom = [r] {
    Connect(*r);
    // With the step counter at 4, the picture drawn here goes to the entries asking for step 5.
    DrawRoom(*r);
    // The picture of the step under way (the counter grows at its end).
    r->Graphics().TakeScreenshots(r->Loop().StepCounter() + 1);
  };
  hooks.PresentFrame = [r] {
    CGraphics& g = r->Graphics();
    // One frame is closed and the next opened at once, so drawing between two calls has an open
    // frame to go to.
    g.Screen.EndFrame();
    g.Screen.BeginFrame();
  };
  hooks.ResizeForRoom = [r](bool gameStart) {
    Connect(*r);
    SizeRegionToRoom(*r);
    // The window is shown only after the region has been fitted to the first room.
    if (gameStart) r->Graphics().Screen.SetVisible(true);
  };
  hooks.CaptureTransition = [r] { CaptureOutgoing(*r); };
  hooks.RoomTransition = [r] {
    CGraphics& g = r->Graphics();
    RunTransition(*r);
    g.Screen.BeginFrame();
    // The first picture of a room stands for the steps so far.
    g.TakeScreenshots(r->Loop().StepCounter());
  };
}

void MakeGameTextures(Runner& runner) {
  GameData* game = runner.Game();
  if (game == nullptr) return;
  CTextureTable& textures = runner.Graphics().Textures;
  // Count bounds the index, and Get may still give null for an index, which is skipped; the loops
  // below work alike.
  for (int32_t i = 0; i < game->Sprites.Count(); ++i)
    if (CSprite* s = game->Sprites.Get(i)) MakeSpriteTextures(textures, *s);
  for (int32_t i = 0; i < game->Backgrounds.Count(); ++i)
    if (CBackground* b = game->Backgrounds.Get(i)) MakeBackgroundTexture(textures, *b);
  for (int32_t i = 0; i < game->Fonts.Count(); ++i)
    if (CFont* f = game->Fonts.Get(i)) MakeFontTexture(textures, *f);
}

}  // namespace vorlan
