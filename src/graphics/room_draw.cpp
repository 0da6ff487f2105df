/*
 * Draws the current room and converts the mouse between region and room coordinates. A frame first
 * moves the views after their instances and refills the view mouse table, then sorts instances and
 * tiles, and then sets viewport and projection for each visible view before drawing its layers,
 * depth-merged contents and cursor. Draw events run in the middle of this and may change lists,
 * views or the room, so such state is read again or copied where needed. The mouse functions rely
 * on the table filled by the last view update.
 */
#include "graphics/room_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "resources/room.h"
#include "code/code_state.h"
#include "code/number_text.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/resource_pictures.h"
#include "library/library_state.h"
#include "resources/event_name.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Larger depths lie further back. Instances, tiles and particles are capped at kMaxDrawDepth, so
// one with depth 20000 is drawn at 11000 and stays in front of the background layers at 12000.
constexpr double kBackgroundDepth = 12000;
constexpr double kMaxDrawDepth = 11000;
constexpr double kForegroundDepth = -12000;
constexpr double kCursorDepth = -13000;
// Particle systems: none at this depth or below is drawn by the room.
constexpr double kNoParticleDepth = -1000000000;
// Only a particle depth above this floor counts as a system to draw. kNoParticleDepth lies below
// it, which is how the merge loop learns that none are left.
constexpr double kParticleDepthFloor = -100000000;
constexpr double kParticleBand = 0.01;

struct RCull {
  double x1, y1, x2, y2;
};

// Reading a builtin variable takes an instance, so callers pass a temporary one. An unknown name
// yields a default-constructed value.
RValue ReadGlobal(Runner& runner, CInstance& scratch, const char* name) {
  BuiltinVariableTable& table = runner.Code().Builtins;
  RValue value;
  const int32_t id = table.Find(name);
  if (id >= 0) table.Read(scratch, id, 0, value);
  return value;
}

// The instance a view follows: by id, or the first of an object's family.
const CInstance* Followed(Runner& runner, int32_t object) {
  CInstanceDirectory& dir = runner.Instances();
  // Numbers from kFirstInstanceId up are instance ids; smaller ones are object indexes and go
  // through the family search below.
  if (object >= kFirstInstanceId) return dir.FindActive(object);
  const GameData* game = runner.Game();
  if (game == nullptr || !game->Objects.Exists(object)) return nullptr;
  for (const CInstance* inst : dir.FamilyInstances(object))
    if (!inst->Destroyed) return inst;
  return nullptr;
}

void DrawLayers(Runner& runner, CGraphics& g, const CRoom& room, bool foreground, const RCull& cull) {
  const GameData* game = runner.Game();
  if (game == nullptr) return;
  for (const CBack& layer : room.Backgrounds) {
    if (!layer.Visible || layer.Foreground != foreground) continue;
    CBackground* bg = game->Backgrounds.Get(layer.BackgroundIndex);
    if (bg == nullptr) continue;
    EnsureBackgroundTexture(g.Textures, *bg);
    // The tiling area is the cull rectangle given as corner and size, so a tiled layer covers what
    // the view can show, including the enlarged area of a turned view.
    g.Draw.DrawTextureTiled(bg->Texture, layer.HTiled, layer.VTiled, layer.Blend, layer.Alpha, cull.x1, cull.y1,
                            cull.x2 - cull.x1, cull.y2 - cull.y1, layer.X, layer.Y, layer.XScale, layer.YScale, 0,
                            0);
  }
}

void DrawTile(Runner& runner, CGraphics& g, const RTile& tile, const RCull& cull) {
  g.Draw.SetDrawDepth(std::min(tile.Depth, kMaxDrawDepth));
  double left = tile.X, right = tile.X + tile.Width * tile.XScale;
  double top = tile.Y, bottom = tile.Y + tile.Height * tile.YScale;
  // A negative scale mirrors the tile to the other side of its position: X 100, width 32 and
  // XScale -1 give 100 to 68, swapped to 68 to 100 for the test below.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Tiles that merely touch the edge still count as visible. Because the whole test is negated, a
  // NaN coordinate makes it fail and the tile is skipped.
  if (!(left <= cull.x2 && top <= cull.y2 && right >= cull.x1 && bottom >= cull.y1)) return;
  const GameData* game = runner.Game();
  CBackground* bg = game != nullptr ? game->Backgrounds.Get(tile.Background) : nullptr;
  if (bg == nullptr) return;
  EnsureBackgroundTexture(g.Textures, *bg);
  g.Draw.DrawTexturePart(bg->Texture, tile.Blend, tile.Alpha, 0, tile.Left, tile.Top, tile.Width, tile.Height,
                         tile.XScale, tile.YScale, tile.X, tile.Y);
}

bool HasDrawEvent(Runner& runner, int32_t object) {
  // The binary search depends on ObjectsWith returning its indexes in ascending order.
  const std::vector<int32_t>& objects = runner.Events().ObjectsWith(event_kind::kDraw, 0);
  return std::binary_search(objects.begin(), objects.end(), object);
}

void DrawInstance(Runner& runner, CGraphics& g, CInstance& inst) {
  g.Draw.SetDrawDepth(std::min(inst.depth, kMaxDrawDepth));
  // A draw event replaces the default sprite; an object that has one must draw its own picture if
  // it wants it shown.
  if (HasDrawEvent(runner, inst.object_index)) {
    runner.Events().PerformEvent(&inst, &inst, event_kind::kDraw, 0);
    return;
  }
  DrawInstanceSprite(runner, inst);
}

void DrawView(Runner& runner, CGraphics& g, CRoom& room, const RCull& cull) {
  // Views are drawn one after another, so each starts with cleared depth and is not hidden by what
  // an earlier one left.
  g.Screen.ClearDepth();
  if (room.DrawBackColor) g.Draw.Clear(room.BackColor, 1);
  g.Draw.SetDrawDepth(kBackgroundDepth);
  DrawLayers(runner, g, room, false, cull);

  // Instances, tiles and particle systems merged by depth; at equal depth
  // particle systems come first, then the instance, then the tile. The lists
  // may change while draw events run, so positions are checked afresh every
  // round.
  const std::vector<CInstance*>& instances = runner.Instances().Instances();
  // i walks the tiles and j the instances, both already sorted from deepest to nearest by
  // DrawRoom. The infinite depth in the next line asks for the deepest particle system.
  size_t i = 0, j = 0;
  double pd = g.ParticleDepthBelow ? g.ParticleDepthBelow(std::numeric_limits<double>::infinity()) : kNoParticleDepth;
  for (;;) {
    const bool haveTile = i < room.Tiles.size();
    const bool haveInst = j < instances.size();
    const bool haveParticles = pd > kParticleDepthFloor;
    if (!haveTile && !haveInst && !haveParticles) break;
    // Skipping one entry and starting a new round lets the bounds be tested again before the next
    // entry is read.
    if (haveInst && (instances[j]->Destroyed || !instances[j]->visible)) {
      ++j;
      continue;
    }
    if (haveTile && !room.Tiles[i].Visible) {
      ++i;
      continue;
    }
    // The have flags are tested before the lists are indexed, so an exhausted list is never read
    // and simply puts up no rival depth.
    if (haveParticles && (!haveInst || pd >= instances[j]->depth) && (!haveTile || pd >= room.Tiles[i].Depth)) {
      g.Draw.SetDrawDepth(std::min(pd, kMaxDrawDepth));
      if (g.DrawParticlesNear) g.DrawParticlesNear(pd);
      // Systems within the band just drawn are not visited again, so two
      // systems a hair apart in depth are each drawn once.
      pd = g.ParticleDepthBelow ? g.ParticleDepthBelow(pd - kParticleBand) : kNoParticleDepth;
      continue;
    }
    // With tiles at depths 100 and 0 and instances at 50 and 0, the order is tile 100, instance
    // 50, instance 0, tile 0.
    if (haveInst && (!haveTile || room.Tiles[i].Depth <= instances[j]->depth)) {
      // The index moves on before drawing, because the draw event may change the list.
      CInstance* inst = instances[j++];
      DrawInstance(runner, g, *inst);
    } else {
      const RTile tile = room.Tiles[i++];
      DrawTile(runner, g, tile, cull);
    }
  }

  g.Draw.SetDrawDepth(kForegroundDepth);
  DrawLayers(runner, g, room, true, cull);

  const GameData* game = runner.Game();
  if (game == nullptr) return;
  CInstance scratch(runner, 0, 0);
  const int32_t cursor = RoundToInt(ReadGlobal(runner, scratch, "cursor_sprite").Real());
  if (CSprite* sprite = game->Sprites.Get(cursor)) {
    EnsureSpriteTextures(g.Textures, *sprite);
    g.Draw.SetDrawDepth(kCursorDepth);
    int32_t mx = 0, my = 0;
    // The pointer is taken in room coordinates, since the view's projection is still in force when
    // the cursor sprite is drawn.
    ViewsMouse(runner, mx, my);
    // The step counter serves as sub-image and wraps at the image count: at step 10 a sprite of
    // four images shows image 2.
    SpriteDrawExt(g.Draw, *sprite, runner.Loop().StepCounter(), mx, my, 1, 1, 0, kWhite, 1);
  }
}

}  // namespace

void SizeRegionToRoom(Runner& runner) {
  CGraphics& g = runner.Graphics();
  const CRoom& room = runner.Loop().RoomSettings();
  int32_t w = 0, h = 0;
  if (room.ViewsEnabled) {
    for (const CView& v : room.Views) {
      if (!v.Visible) continue;
      // The region must reach the far edge of every visible port: two ports 320 wide at X 0 and
      // 320 give a width of 640.
      w = std::max(w, v.XPort + v.WPort);
      h = std::max(h, v.YPort + v.HPort);
    }
    // The minimum keeps the region from being empty when no view is visible.
    w = std::max(w, 8);
    h = std::max(h, 8);
  } else {
    w = room.Width;
    h = room.Height;
  }
  w = std::min(w, g.Screen.ScreenWidth());
  h = std::min(h, g.Screen.ScreenHeight());
  // Leaving early when the size already fits avoids resetting the window and the drawing area.
  if (w == g.Screen.RegionWidth && h == g.Screen.RegionHeight) return;
  g.Screen.SetRegionSize(w, h, true);
  g.Screen.Default();
  g.Screen.SetDrawingSize(w, h);
}

void FollowViews(Runner& runner) {
  CGraphics& g = runner.Graphics();
  CRoom* room = runner.Loop().CurrentRoom();
  if (room == nullptr || !room->ViewsEnabled) {
    for (int32_t v = 0; v < kRoomViewCount; ++v) g.ViewMouse.Deactivate(v);
    return;
  }
  for (CView& view : room->Views) {
    if (!view.Visible) continue;
    const CInstance* inst = Followed(runner, view.Object);
    if (inst == nullptr) continue;
    FollowPoint(view, RoundToInt(inst->x), RoundToInt(inst->y), room->Width, room->Height);
  }
  // The mouse table is filled after the views have moved, so that conversions match the positions
  // about to be drawn. Clearing each entry first drops views that have since become invisible.
  for (int32_t v = 0; v < kRoomViewCount; ++v) {
    g.ViewMouse.Deactivate(v);
    const CView& view = room->Views[static_cast<size_t>(v)];
    if (view.Visible) g.ViewMouse.Fill(v, view);
  }
}

void UpdateCaption(Runner& runner) {
  CGraphics& g = runner.Graphics();
  CGameLoop& loop = runner.Loop();
  CInstance scratch(runner, 0, 0);
  std::string text = loop.RoomSettings().Caption;
  // Without a room caption the window shows the program's title.
  if (text.empty()) text = runner.Library().Title;
  // A score of zero or less stays hidden until caption settings have been given. With a prefix of
  // "score: " and a score of 50, "Level 1" becomes "Level 1 score: 50".
  if (g.ShowScore && (g.CaptionSettingsGiven || loop.Score() > 0))
    text += " " + ReadGlobal(runner, scratch, "caption_score").StdString() + std::to_string(loop.Score());
  if (ReadGlobal(runner, scratch, "show_lives").Truth())
    text += " " + ReadGlobal(runner, scratch, "caption_lives").StdString() + std::to_string(loop.Lives());
  if (ReadGlobal(runner, scratch, "show_health").Truth())
    text += " " + ReadGlobal(runner, scratch, "caption_health").StdString() +
            std::to_string(RoundToInt(loop.Health()));
  if (text != g.Screen.Caption()) g.Screen.SetCaption(text);
}

void DrawRoom(Runner& runner) {
  CGraphics& g = runner.Graphics();
  FollowViews(runner);
  CRoom* room = runner.Loop().CurrentRoom();
  if (room != nullptr && g.Screen.HasDevice()) {
    // DrawView merges the two lists in a single pass, which works only if both are in depth order
    // beforehand.
    runner.Instances().SortByDepth();
    room->SortTilesByDepth();
    if (room->ViewsEnabled) {
      // The ports need not cover the whole region, so the rest is filled with the window colour.
      g.Draw.Clear(g.Screen.WindowColor(), 1);
      for (int32_t v = 0; v < kRoomViewCount; ++v) {
        g.ViewCurrent = v;
        const CView view = room->Views[static_cast<size_t>(v)];
        if (!view.Visible) continue;
        g.Screen.SetDrawViewport(view.XPort, view.YPort, view.WPort, view.HPort);
        g.Screen.SetViewProjection(view.XView, view.YView, view.WView, view.HView, view.Angle);
        RCull cull{double(view.XView), double(view.YView), double(view.XView) + view.WView,
                   double(view.YView) + view.HView};
        // A turned view shows room area outside its upright rectangle, so each side grows by half
        // the other dimension. A 640 by 480 view at (0, 0) culls to x -240 to 880 and y -320 to
        // 800; that reaches 560 from the centre, beyond the half diagonal of 400, whatever the
        // angle.
        if (std::fabs(view.Angle) >= 0.01) {
          cull = RCull{double(view.XView - view.HView / 2), double(view.YView - view.WView / 2),
                       double(view.XView + view.WView + view.HView / 2),
                       double(view.YView + view.HView + view.WView / 2)};
        }
        // A draw event may change the views: the copy above keeps this one's
        // numbers for the rest of its drawing.
        DrawView(runner, g, *room, cull);
        // A draw event may have changed the current room, so the pointer is fetched again before
        // the next view uses it.
        room = runner.Loop().CurrentRoom();
        if (room == nullptr) break;
      }
      // Drawing that follows the views works in plain region coordinates again.
      g.Screen.SetDrawViewport(0, 0, g.Screen.RegionWidth, g.Screen.RegionHeight);
      g.Screen.SetViewProjection(0, 0, g.Screen.RegionWidth, g.Screen.RegionHeight, 0);
    } else {
      g.ViewCurrent = 0;
      g.Screen.SetDrawViewport(0, 0, room->Width, room->Height);
      g.Screen.SetViewProjection(0, 0, room->Width, room->Height, 0);
      DrawView(runner, g, *room, RCull{0, 0, double(room->Width), double(room->Height)});
    }
  }
  UpdateCaption(runner);
  g.ViewCurrent = 0;
}

void DrawInstanceSprite(Runner& runner, const CInstance& inst) {
  const GameData* game = runner.Game();
  CSprite* sprite = game != nullptr ? game->Sprites.Get(inst.sprite_index) : nullptr;
  if (sprite == nullptr) return;
  CGraphics& g = runner.Graphics();
  EnsureSpriteTextures(g.Textures, *sprite);
  // Flooring turns 2.7 into 2 and -0.5 into -1, which wraps to the last image.
  const int64_t sub = FloorToInt64(inst.image_index);
  if (inst.image_xscale == 1 && inst.image_yscale == 1 && inst.image_angle == 0 && inst.image_blend == kWhite &&
      inst.image_alpha == 1)
    SpriteDraw(g.Draw, *sprite, sub, inst.x, inst.y);
  else
    SpriteDrawExt(g.Draw, *sprite, sub, inst.x, inst.y, inst.image_xscale, inst.image_yscale, inst.image_angle,
                  inst.image_blend, inst.image_alpha);
}

void ViewMouse(Runner& runner, int32_t view, int32_t& x, int32_t& y) {
  CGraphics& g = runner.Graphics();
  int32_t mx = 0, my = 0;
  g.Screen.MouseInRegion(mx, my);
  x = mx;
  y = my;
  // An index out of range or an inactive view leaves the plain region position in x and y.
  if (view < 0 || view >= static_cast<int32_t>(g.ViewMouse.Entries.size())) return;
  const RViewMouseEntry& e = g.ViewMouse.Entries[static_cast<size_t>(view)];
  if (e.Active) PortToRoom(e, mx, my, x, y);
}

void ViewsMouse(Runner& runner, int32_t& x, int32_t& y) {
  CGraphics& g = runner.Graphics();
  int32_t mx = 0, my = 0;
  g.Screen.MouseInRegion(mx, my);
  ViewsPortToRoom(g.ViewMouse, mx, my, x, y);
}

void SetViewMouse(Runner& runner, int32_t view, double x, double y) {
  CGraphics& g = runner.Graphics();
  if (view < 0 || view >= static_cast<int32_t>(g.ViewMouse.Entries.size())) return;
  const RViewMouseEntry& e = g.ViewMouse.Entries[static_cast<size_t>(view)];
  // A port without width or height has no point to map to, so the mouse stays where it is.
  if (!e.Active || e.WPort == 0 || e.HPort == 0) return;
  int32_t px = 0, py = 0;
  if (!RoomToPortPoint(e, x, y, px, py)) return;
  g.Screen.SetMouseInRegion(px, py);
}

void SetViewsMouse(Runner& runner, double x, double y) {
  CGraphics& g = runner.Graphics();
  // The first active view decides the mapping, even if the point lies outside what it shows. With
  // no active view the coordinates are taken as region coordinates.
  for (size_t v = 0; v < g.ViewMouse.Entries.size(); ++v) {
    if (!g.ViewMouse.Entries[v].Active) continue;
    SetViewMouse(runner, static_cast<int32_t>(v), x, y);
    return;
  }
  g.Screen.SetMouseInRegion(RoundToInt(x), RoundToInt(y));
}

}  // namespace vorlan
