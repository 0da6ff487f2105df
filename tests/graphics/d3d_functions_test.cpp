// The 3D built-ins as games call them, through the registry, on the shared
// headless device.
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/graphics_functions_fixture.h"
#include "support/run_process.h"

namespace vorlan::testing_gfx {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class D3DFunctionsTest : public GraphicsFunctionsTest {
 protected:
  // The device is shared between tests, so 3D mode, the world transform, its stack, fog and the
  // view are put back here. Without a device there is nothing to restore, hence the null check;
  // the base class is torn down last, while g is still needed above.
  void TearDown() override {
    if (g != nullptr) {
      Call("d3d_end", {});
      Call("d3d_transform_set_identity", {});
      Call("d3d_transform_stack_clear", {});
      Call("d3d_set_fog", {0, 0, 0, 0});
      g->Screen.SetViewProjection(0, 0, 640, 480, 0);
    }
    GraphicsFunctionsTest::TearDown();
  }

  // A red triangle over the top-left 40 x 40 pixels, drawn as a 3D
  // primitive in the flat room view; `bad` replaces the middle vertex's x.
  void RedTriangle(double bad = 40, int texture = -1) {
    if (texture < 0)
      Call("d3d_primitive_begin", {4});
    else
      Call("d3d_primitive_begin_texture", {4, static_cast<double>(texture)});
    // The arguments are x, y, z, colour and alpha. Red is the low byte of a colour, so 255 is pure
    // red, which reads back as 0xFF0000.
    Call("d3d_vertex_color", {0, 0, 0, 255, 1});
    Call("d3d_vertex_color", {bad, 0, 0, 255, 1});
    Call("d3d_vertex_color", {0, 40, 0, 255, 1});
    Call("d3d_primitive_end", {});
  }
};

TEST_F(D3DFunctionsTest, EveryFunctionIsBuilt) {
  int32_t d3d = 0;
  for (int32_t id = 0; id < registry_.Count(); ++id) {
    const auto& entry = registry_.At(id);
    // rfind with start 0 can match just at the beginning, which makes this a prefix test.
    if (entry.Name.rfind("d3d_", 0) != 0) continue;
    ++d3d;
    EXPECT_NE(entry.Implementation, nullptr) << entry.Name;
  }
  // The fixed total catches a function dropped from the registry; it has to change whenever a d3d_
  // function is added or removed.
  EXPECT_EQ(d3d, 74);
}

TEST_F(D3DFunctionsTest, StartTwiceAndEndWithoutStart) {
  VORLAN_NEED_GL();
  // Switching the mode resets the device, which loses every surface; a
  // second d3d_start must not.
  const int32_t s1 = g->Surfaces.CreateSurface(8, 8);
  // Ending 3D mode when it is not on must change nothing, so s1 survives until the real switch
  // below resets the device.
  Call("d3d_end", {});
  EXPECT_TRUE(g->Surfaces.Exists(s1));
  Call("d3d_start", {});
  EXPECT_TRUE(g->Screen.Use3D);
  EXPECT_FALSE(g->Surfaces.Exists(s1));
  const int32_t s2 = g->Surfaces.CreateSurface(8, 8);
  Call("d3d_start", {});
  EXPECT_TRUE(g->Surfaces.Exists(s2));
  Call("d3d_end", {});
  EXPECT_FALSE(g->Screen.Use3D);
  EXPECT_FALSE(g->Screen.States.Hidden);
}

TEST_F(D3DFunctionsTest, DepthIsClampedIn3DModeAndZeroOutside) {
  VORLAN_NEED_GL();
  struct Case {
    // The last case leaves 3D mode first, so asking for 500 gives 0; the others clamp to the range
    // -16000 to 16000.
    bool in3D;
    double asked, got;
  } cases[] = {{true, 20000, 16000}, {true, -20000, -16000}, {true, 123.5, 123.5}, {false, 500, 0}};
  for (const Case& c : cases) {
    Call(c.in3D ? "d3d_start" : "d3d_end", {});
    Call("d3d_set_depth", {c.asked});
    EXPECT_EQ(g->Draw.DrawDepth, c.got) << c.asked;
  }
}

TEST_F(D3DFunctionsTest, TransformStackRefusesThe1002ndPush) {
  VORLAN_NEED_GL();
  EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 1);
  EXPECT_EQ(Call("d3d_transform_stack_pop", {}).Real(), 0);
  Call("d3d_transform_set_translation", {5, 6, 7});
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(Call("d3d_transform_stack_push", {}).Real(), 1) << i;
  // The world now differs from the 1001 saved translations, so the checks can tell that the
  // refused push leaves it alone and that reading the top brings the translation back.
  Call("d3d_transform_set_scaling", {2, 2, 2});
  EXPECT_EQ(Call("d3d_transform_stack_push", {}).Real(), 0);
  EXPECT_EQ(g->Device.World(), MatrixScaling(2, 2, 2));
  EXPECT_EQ(Call("d3d_transform_stack_top", {}).Real(), 1);
  EXPECT_EQ(g->Device.World(), MatrixTranslation(5, 6, 7));
  // Identity replaces the world so that the later pop must restore the translation from the stack.
  // Discard removes one entry and pop another, leaving 999 for the clear to empty.
  Call("d3d_transform_set_identity", {});
  EXPECT_EQ(Call("d3d_transform_stack_discard", {}).Real(), 1);
  EXPECT_EQ(Call("d3d_transform_stack_pop", {}).Real(), 1);
  EXPECT_EQ(g->Device.World(), MatrixTranslation(5, 6, 7));
  Call("d3d_transform_stack_clear", {});
  EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 1);
}

TEST_F(D3DFunctionsTest, NotANumberDrawsNothingAndLeavesNoGarbage) {
  VORLAN_NEED_GL();
  Call("d3d_start", {});
  g->Screen.SetViewProjection(0, 0, 640, 480, 0);
  // This projection maps one unit to one pixel, so the triangle's corner covers pixel (5, 5),
  // where the checks look.
  Call("d3d_set_projection_ortho", {0, 0, 640, 480, 0});
  g->Draw.Clear(0, 1);
  RedTriangle(kNaN);
  RedTriangle(std::numeric_limits<double>::infinity());
  Call("d3d_draw_block", {10, 10, 0, kNaN, 30, 10, -1, 1, 1});
  // The mask shows drawn pixels as '#', so finding none means the two bad triangles and the bad
  // block left no trace.
  EXPECT_EQ(Mask(0, 0, 40, 40).find('#'), std::string::npos);
  // A world transform that is not a number draws nothing either, until a
  // good one comes.
  Call("d3d_transform_set_scaling", {kNaN, 1, 1});
  RedTriangle();
  EXPECT_EQ(Rgb(5, 5), 0u);
  Call("d3d_transform_set_identity", {});
  RedTriangle();
  EXPECT_EQ(Rgb(5, 5), 0xFF0000u);
}

TEST_F(D3DFunctionsTest, MissingTextureDrawsUntextured) {
  VORLAN_NEED_GL();
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 640, 480, 0});
  // No texture is made here for index 4321; the triangle must still appear in its vertex colour.
  RedTriangle(40, 4321);
  EXPECT_EQ(Rgb(5, 5), 0xFF0000u);
}

TEST_F(D3DFunctionsTest, VerticesBeyondTheLimitAreDropped) {
  VORLAN_NEED_GL();
  Call("d3d_primitive_begin", {1});
  // Of the 32005 vertices 32001 are kept and the last four are ignored. Starting another primitive
  // then empties the list, even though the first was never ended.
  for (int i = 0; i < 32005; ++i) Call("d3d_vertex", {1, 1, 0});
  EXPECT_EQ(g->Draw3D.VertexCount(), 32001);
  Call("d3d_primitive_begin", {1});
  EXPECT_EQ(g->Draw3D.VertexCount(), 0);
}

TEST_F(D3DFunctionsTest, FlatDrawingAfterD3DEndIsAsBefore) {
  VORLAN_NEED_GL();
  // The scene mixes a shaded circle with a half-transparent rectangle, so leaked shading, blending
  // or projection state would alter pixels. It sets its own view and colour and puts alpha back to
  // 1, so both runs start alike; the flush comes before the grab so that queued drawing is in the
  // picture.
  auto drawScene = [&] {
    g->Screen.SetViewProjection(0, 0, 640, 480, 0);
    g->Draw.Clear(0x404040, 1);
    g->Draw.SetColor(0x00FF00);
    g->Draw.Circle(30, 30, 20, 0xFF00FF00u, 0xFF0000FFu, false);
    g->Draw.SetAlpha(0.5);
    g->Draw.FilledRect(20, 5, 60, 25, g->Draw.WithAlpha(0xFF));
    g->Draw.SetAlpha(1);
    g->Device.Flush();
    return g->Screen.GrabRegion(0, 0, 64, 64);
  };
  auto before = drawScene();
  ASSERT_TRUE(before);
  // A full 3D scene in between: lights, fog, culling, a perspective view.
  Call("d3d_start", {});
  Call("d3d_set_lighting", {1});
  Call("d3d_set_culling", {1});
  Call("d3d_set_shading", {0});
  Call("d3d_light_define_point", {0, 0, 0, 0, 100, 255});
  Call("d3d_light_enable", {0, 1});
  Call("d3d_set_fog", {1, 255, 0, 10});
  Call("d3d_set_projection_ext", {0, 0, 100, 0, 0, 0, 0, 1, 0, 45, 1, 1, 1000});
  Call("d3d_draw_block", {-10, -10, -10, 10, 10, 10, -1, 1, 1});
  // Lighting, culling, shading and fog are switched back by hand, but light 0 and the perspective
  // projection are left set, and flat drawing must not be affected by them.
  Call("d3d_set_lighting", {0});
  Call("d3d_set_culling", {0});
  Call("d3d_set_shading", {1});
  Call("d3d_set_fog", {0, 0, 0, 0});
  Call("d3d_end", {});
  auto after = drawScene();
  ASSERT_TRUE(after);
  // Colours are compared exactly, with no tolerance, and the assertion stops at the first pixel
  // that differs.
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(before->At(x, y), after->At(x, y)) << x << "," << y;
}

TEST_F(D3DFunctionsTest, ModelsSaveLoadAndDraw) {
  VORLAN_NEED_GL();
  const std::string file = test::MakeTestFolder("d3d_models") + "/tri.mod";
  const double m = Call("d3d_model_create", {}).Real();
  Call("d3d_model_primitive_begin", {m, 4});
  Call("d3d_model_vertex_color", {m, 0, 0, 0, 255, 1});
  Call("d3d_model_vertex_color", {m, 40, 0, 0, 255, 1});
  Call("d3d_model_vertex_color", {m, 0, 40, 0, 255, 1});
  Call("d3d_model_primitive_end", {m});
  EXPECT_EQ(Call("d3d_model_save", {m, RValue::String(file)}).Real(), 1);
  // Emptying the model first means the five commands counted below, a begin, three vertices and an
  // end, must have come from the file.
  Call("d3d_model_clear", {m});
  EXPECT_EQ(Call("d3d_model_load", {m, RValue::String(file)}).Real(), 1);
  EXPECT_EQ(g->Models.Get(static_cast<int32_t>(m))->Commands.size(), 5u);
  EXPECT_EQ(Call("d3d_model_load", {m + 5, RValue::String(file)}).Real(), 0);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 640, 480, 0});
  g->Draw.Clear(0, 1);
  // Drawn 100 to the right: the model keeps its own colour.
  Call("d3d_model_draw", {m, 100, 0, 0, -1});
  g->Device.Flush();
  // Pixel 105 is the model's own x of 5 moved by 100, while the unmoved place stays black.
  EXPECT_EQ(Rgb(105, 5), 0xFF0000u);
  EXPECT_EQ(Rgb(5, 5), 0u);
  Call("d3d_model_destroy", {m});
  // A destroyed model cannot be saved: the call returns 0, as loading into the index m + 5 did
  // above.
  EXPECT_EQ(Call("d3d_model_save", {m, RValue::String(file)}).Real(), 0);
}

}  // namespace
}  // namespace vorlan::testing_gfx
