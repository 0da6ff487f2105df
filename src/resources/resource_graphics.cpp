/*
 * Installs four hooks in the runner through which resource code reaches graphics without depending
 * on it. Two of them make or free the textures of a sprite, background or font, and two copy
 * pixels from the screen or a surface. The graphics and the game are looked up at each call, so
 * the hooks can be connected before either exists.
 */
#include "resources/resource_graphics.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/resource_pictures.h"
#include "runtime/runner.h"
#include "runtime/runtime_hooks.h"

namespace vorlan {

void ConnectResourceGraphics(Runner& runner, std::function<CGraphics*()> graphics) {
  RuntimeHooks& hooks = runner.Hooks();
  // The hooks keep this raw pointer, so the runner must outlive them.
  Runner* r = &runner;
  auto picture = [r, graphics](int32_t kind, int32_t index, bool make) {
    CGraphics* g = graphics ? graphics() : nullptr;
    GameData* game = r->Game();
    if (g == nullptr || game == nullptr) return;
    if (kind == picture_kind::kSprite) {
      if (CSprite* s = game->Sprites.Get(index)) make ? MakeSpriteTextures(g->Textures, *s) : FreeSpriteTextures(g->Textures, *s);
    } else if (kind == picture_kind::kBackground) {
      if (CBackground* b = game->Backgrounds.Get(index))
        make ? MakeBackgroundTexture(g->Textures, *b) : FreeBackgroundTexture(g->Textures, *b);
    } else if (kind == picture_kind::kFont) {
      if (CFont* f = game->Fonts.Get(index)) make ? MakeFontTexture(g->Textures, *f) : FreeFontTexture(g->Textures, *f);
    }
  };
  hooks.PicturesChanged = [picture](int32_t kind, int32_t index) { picture(kind, index, true); };
  hooks.PicturesReleasing = [picture](int32_t kind, int32_t index) { picture(kind, index, false); };
  hooks.GrabScreen = [graphics](int32_t x, int32_t y, int32_t w, int32_t h) -> std::optional<TBitmap32> {
    CGraphics* g = graphics ? graphics() : nullptr;
    if (g == nullptr) return std::nullopt;
    return g->Screen.GrabRegion(x, y, w, h);
  };
  // The rectangle starts inside the surface and is cut to it.
  hooks.GrabSurface = [graphics](int32_t id, int32_t x, int32_t y, int32_t w,
                                 int32_t h) -> std::optional<TBitmap32> {
    CGraphics* g = graphics ? graphics() : nullptr;
    // A device that is not ready is treated like a missing surface, before any read is tried.
    const RSurface* s = g != nullptr && g->Device.Ready() ? g->Surfaces.Get(id) : nullptr;
    if (s == nullptr) return std::nullopt;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // On a surface 100 wide, x = 90 and w = 20 give w = 10. A negative x has already become 0
    // without shortening w. An x of 100 or more gives w below 1, which the next test turns into no
    // picture.
    w = static_cast<int32_t>(std::min<int64_t>(w, int64_t{s->Width} - x));
    h = static_cast<int32_t>(std::min<int64_t>(h, int64_t{s->Height} - y));
    if (w < 1 || h < 1) return std::nullopt;
    return g->Surfaces.ReadSurface(id, x, y, w, h);
  };
}

}  // namespace vorlan
