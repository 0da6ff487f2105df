// Resource functions with graphics connected: textures follow changed
// pictures and are released with their resources; pictures are grabbed from
// the drawing area and from surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/code.h"
#include "code/code_state.h"
#include "graphics/graphics.h"
#include "graphics/gfx_fixture.h"
#include "resources/resource_graphics.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// The base fixture supplies g, the graphics that the tests connect to a running game. The helpers
// here add a small game and a way to run code in it.
class ResourceGraphics : public testing_gfx::GfxTest {
 protected:
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so the checks after
  // a call still run. Sources are compiled as they stand, with no folder put in for DIR.
  void Run(PlayedGame& game, const std::string& source) {
    CodeState& code = game.runner().Code();
    CCode compiled(code, source, false);
    ASSERT_TRUE(compiled.Compile()) << code.LastErrorText();
    CInstance* self = game.runner().Instances().Instances().at(0);
    RValue result;
    code.Execute(self, self, compiled, result);
  }
  // The sprite takes index 0 and the single instance serves as self in Run, which needs one to
  // exist.
  static GameDef Def() {
    GameDef def;
    def.sprites = {{"spr0", 16, 16, 0, 0}};
    def.objects = {{"obj0", {}}};
    def.rooms = {{"room0", {{"obj0", 0, 0}}}};
    return def;
  }
};

TEST_F(ResourceGraphics, TexturesFollowPictures) {
  VORLAN_NEED_GL();
  PlayedGame game(Def(), "resgfx_textures");
  game.Start();
  // Connected after the game has loaded spr0 but before the first Run. The merge below must
  // therefore provide textures for both images, including the one that was loaded without
  // graphics.
  ConnectResourceGraphics(game.runner(), [this] { return g; });
  CTextureTable& textures = g->Textures;
  Run(game, "sprite_merge(0, 0); b = background_create_color(3, 5, 255)");
  const CSprite& sprite = *game.game().Sprites.Get(0);
  ASSERT_EQ(sprite.Textures.size(), 2u);
  // Kept as plain numbers, because the sprite and background they are read from are deleted before
  // the handles are checked again.
  const int32_t first = sprite.Textures[0];
  EXPECT_TRUE(textures.TextureExists(first));
  EXPECT_TRUE(textures.TextureExists(sprite.Textures[1]));
  const int32_t back = game.game().Backgrounds.Get(0)->Texture;
  ASSERT_TRUE(textures.TextureExists(back));
  Run(game, "sprite_delete(0); background_delete(0)");
  EXPECT_FALSE(textures.TextureExists(first));
  EXPECT_FALSE(textures.TextureExists(back));
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

TEST_F(ResourceGraphics, GrabsFromScreenAndSurfaces) {
  VORLAN_NEED_GL();
  PlayedGame game(Def(), "resgfx_grabs");
  game.Start();
  ConnectResourceGraphics(game.runner(), [this] { return g; });
  const int32_t surface = g->Surfaces.CreateSurface(10, 8);
  ASSERT_GE(surface, 0);
  ASSERT_TRUE(g->Surfaces.SetTarget(surface));
  g->Draw.Clear(0x0000FF, 1);
  // Must come before the script runs, so that the first grab reads the drawing area and not the
  // surface that was just cleared.
  g->Surfaces.ResetTarget();
  // The surface rectangle starts inside the surface and is cut to it.
  Run(game,
      "a = sprite_create_from_screen(0, 0, 6, 4, 0, 0, 0, 0);"
      "b = sprite_create_from_surface(" + std::to_string(surface) + ", -5, 2, 20, 20, 0, 0, 0, 0);"
      "c = sprite_create_from_surface(99, 0, 0, 4, 4, 0, 0, 0, 0);"
      "d = background_create_from_surface(" + std::to_string(surface) + ", 9, 7, 5, 5, 0, 0);"
      "trace(sprite_get_width(a), sprite_get_height(a), sprite_get_width(b), sprite_get_height(b),"
      " sprite_get_width(c), background_get_width(d), background_get_height(d))");
  // The surface is 10 x 8. The grab at (-5, 2) of 20 x 20 is cut to 10 x 6 and the one at (9, 7)
  // of 5 x 5 to a single pixel. Surface 99 does not exist, and the sprite asked from it reads
  // width 0.
  EXPECT_EQ(game.TakeTrace(), "6 4 10 6 0 1 1");
  // Index 2 is b, after spr0 at 0 and the screen grab at 1.
  const TBitmap32& grabbed = game.game().Sprites.Get(2)->Images.at(0);
  // The colour given to Clear has red in its low byte, while pictures hold alpha, red, green and
  // blue from the top. 0x0000FF therefore comes back as opaque red, 0xFFFF0000.
  EXPECT_EQ(grabbed.At(0, 0), 0xFFFF0000u);
  g->Surfaces.FreeSurface(surface);
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

}  // namespace
}  // namespace vorlan::test
