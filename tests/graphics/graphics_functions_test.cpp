// The graphics built-ins as games call them, through the registry.
#include <vector>

#include "code/code_state.h"
#include "code/function_registry.h"
#include "graphics/graphics_functions_fixture.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan::testing_gfx {
namespace {

TEST_F(GraphicsFunctionsTest, TableMatchesTheFixedList) {
  // The message is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(mismatched_.empty()) << mismatched_.front();
  for (const char* name : {"display_get_width", "window_set_region_scale", "screen_save_part", "draw_getpixel",
                           "draw_vertex_texture_color", "texture_get_width", "surface_copy_part", "make_color"})
    EXPECT_NE(registry_.At(registry_.Find(name)).Implementation, nullptr) << name;
}

TEST_F(GraphicsFunctionsTest, DrawingThroughTheBuiltins) {
  VORLAN_NEED_GL();
  Call("draw_set_color", {Call("make_color_rgb", {255, 128, 0})});
  // Red sits in the low byte: 255 + 128 * 256 = 33023, with blue adding 0.
  EXPECT_EQ(Call("draw_get_color", {}).Real(), 255 + 128 * 256);
  Call("draw_rectangle", {10, 10, 12, 12, 0});
  EXPECT_EQ(Call("draw_getpixel", {11, 11}).Real(), 255 + 128 * 256);
  Call("draw_set_alpha", {0.5});
  EXPECT_EQ(Call("draw_get_alpha", {}).Real(), 0.5);
  // A single mode number expands to a pair of factors, here 5 and 2, while the ext call below
  // passes its source factor 7 straight through.
  Call("draw_set_blend_mode", {1});
  EXPECT_EQ(g->Screen.States.BlendSrc, 5);
  EXPECT_EQ(g->Screen.States.BlendDest, 2);
  Call("draw_set_blend_mode_ext", {7, 1});
  EXPECT_EQ(g->Screen.States.BlendSrc, 7);
  // 65280 is pure green; its hue of 120 degrees on a scale of 0 to 255 is 85.
  EXPECT_EQ(Call("color_get_hue", {65280}).Real(), 85);
  // Half of 255 is 127.5, which rounds up to 128 in each channel: 128 * 65793 = 8421504.
  EXPECT_EQ(Call("merge_color", {0, 16777215, 0.5}).Real(), 8421504);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(GraphicsFunctionsTest, SurfacesThroughTheBuiltins) {
  VORLAN_NEED_GL();
  const double id = Call("surface_create", {20, 10}).Real();
  EXPECT_GE(id, 0);
  EXPECT_EQ(Call("surface_get_width", {id}).Real(), 20);
  EXPECT_EQ(Call("surface_set_target", {id}).Real(), 1);
  Call("draw_clear_alpha", {255, 1});
  EXPECT_EQ(Call("surface_reset_target", {}).Real(), 1);
  // The first reset has already gone back to the screen, so a second one finds no target and gives
  // 0.
  EXPECT_EQ(Call("surface_reset_target", {}).Real(), 0);
  EXPECT_EQ(Call("surface_getpixel", {id, 19, 9}).Real(), 255);
  // On a 20 x 10 surface the last pixel is (19, 9); reading outside gives 0 and, as the check of
  // errors_ below shows, reports nothing.
  EXPECT_EQ(Call("surface_getpixel", {id, 20, 9}).Real(), 0);
  EXPECT_EQ(Call("surface_getpixel", {id, -1, 0}).Real(), 0);
  const double tex = Call("surface_get_texture", {id}).Real();
  // The texture is padded to powers of two, 32 x 16, so the surface uses 20 / 32 = 0.625 of its
  // width and 10 / 16 of its height.
  EXPECT_EQ(Call("texture_get_width", {tex}).Real(), 20.0 / 32);
  EXPECT_EQ(Call("texture_get_height", {tex}).Real(), 10.0 / 16);
  EXPECT_EQ(Call("texture_get_width", {-1}).Real(), 1);
  // Without interpolation the stretched edge stays sharp: from 100, a width of 40 covers x 100 to
  // 139, so 139 is red and 140 still black.
  Call("texture_set_interpolation", {0});
  Call("draw_surface_stretched", {id, 100, 100, 40, 20});
  EXPECT_EQ(Call("draw_getpixel", {139, 119}).Real(), 255);
  EXPECT_EQ(Call("draw_getpixel", {140, 119}).Real(), 0);
  EXPECT_TRUE(errors_.empty());

  Call("surface_free", {id});
  // Asking whether a freed surface exists, or how wide it is, stays silent; only the three calls
  // after these report an error, once each, even the copy that names the surface twice.
  EXPECT_EQ(Call("surface_exists", {id}).Real(), 0);
  EXPECT_EQ(Call("surface_get_width", {id}).Real(), -1);
  Call("draw_surface", {id, 0, 0});
  Call("surface_getpixel", {id, 0, 0});
  Call("surface_copy", {id, 0, 0, id});
  EXPECT_EQ(errors_, std::vector<std::string>(3, "Trying to use non-existing surface."));
}

TEST_F(GraphicsFunctionsTest, ScreenSaveErrors) {
  VORLAN_NEED_GL();
  Call("screen_save", {RValue::String("")});
  Call("screen_save_part", {RValue::String(""), 0, 0, 5, 5});
  EXPECT_EQ(errors_, std::vector<std::string>(2, "Trying to save screen to empty image file name."));
}

TEST_F(GraphicsFunctionsTest, WindowFunctions) {
  VORLAN_NEED_GL();
  // The byte 0xE9 alone is not valid UTF-8, so this checks that a caption comes back in the game's
  // own single-byte encoding.
  Call("window_set_caption", {RValue::String("Caf\xe9")});
  EXPECT_EQ(Call("window_get_caption", {}).Str(), "Caf\xe9");
  Call("window_set_color", {255});
  EXPECT_EQ(Call("window_get_color", {}).Real(), 255);
  Call("window_set_region_size", {160, 120, 1});
  Call("window_set_region_scale", {2, 1});
  EXPECT_EQ(Call("window_get_region_width", {}).Real(), 160);
  EXPECT_EQ(Call("window_get_region_scale", {}).Real(), 2);
  // The window follows region times scale: 160 * 2 = 320 and 120 * 2 = 240.
  EXPECT_EQ(Call("window_get_width", {}).Real(), 320);
  EXPECT_EQ(Call("window_get_height", {}).Real(), 240);
  // The window is shared with later tests, so its scale and region are put back.
  Call("window_set_region_scale", {1, 1});
  Call("window_set_region_size", {640, 480, 1});
  // An argument of -1 leaves that property out of the test, so only the width decides here.
  EXPECT_EQ(Call("display_test_all", {Call("display_get_width", {}), -1, -1, -1}).Real(), 1);
  EXPECT_EQ(Call("display_test_all", {12345, -1, -1, -1}).Real(), 0);
  Call("set_automatic_draw", {0});
  EXPECT_FALSE(runner_.Loop().AutomaticDraw());
  Call("set_automatic_draw", {1});
}

// This runner is never given a device, yet every entry of the table is called and must return.
TEST(GraphicsFunctionsWithoutDevice, DrawNothingAndGiveZero) {
  FunctionRegistry registry;
  registry.RegisterStandardFunctions();
  size_t count = 0;
  registry.Bind(GraphicsFunctionTable(count), count);
  Runner runner;
  runner.SetRuntimeErrorSink([](const std::string&, bool) {});
  CInstance& self = runner.Instances().Create(0);
  RValue args[kMaxArguments];
  int drawing = 0;
  for (size_t i = 0; i < count; ++i) {
    const FunctionTableEntry& e = GraphicsFunctionTable(count)[i];
    RValue result;
    // A negative argCount marks a variable number of arguments; such functions are called with
    // none.
    e.implementation(self, self, e.argCount < 0 ? 0 : e.argCount, result, args);
    const std::string name = e.name;
    // All functions run, but only the drawing ones must give 0; the draw_get prefix also leaves
    // out draw_getpixel.
    if (name.rfind("draw_", 0) != 0 || name.rfind("draw_get", 0) == 0) continue;
    ++drawing;
    EXPECT_EQ(result.Real(), 0) << name;
  }
  // Keeps the test from passing on a table where the filter matched next to nothing.
  EXPECT_GT(drawing, 50);
  EXPECT_EQ(runner.Graphics().Textures.Count(), 0);
}

}  // namespace
}  // namespace vorlan::testing_gfx
