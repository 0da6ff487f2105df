// The order in which the room draws instances and particle systems by
// depth, and the instance list left sorted by the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/gfx_fixture.h"
#include "graphics/graphics.h"
#include "graphics/room_draw.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::testing_gfx {
namespace {

class RoomDrawOrder : public GfxTest {
 protected:
  void TearDown() override {
    if (g == nullptr) return;
    g->ParticleDepthBelow = nullptr;
    g->DrawParticlesNear = nullptr;
    g->DrawRoom = nullptr;
    g->RoomToPort = nullptr;
    g->Screen.CursorInClient = nullptr;
    g->Screen.CursorPlaced = nullptr;
  }
};

TEST_F(RoomDrawOrder, ParticleSystemsComeBeforeInstancesAndEachIsDrawnOnce) {
  VORLAN_NEED_GL();
  test::GameDef def;
  def.objects = {{"drawn", {{"draw", 0, "trace(\"i\", depth);"}}}};
  def.rooms = {{"room0", {{"drawn", 0, 0, "depth = 0;"}, {"drawn", 0, 0, "depth = 10;"}}}};
  test::PlayedGame game(def, "draw_order_particles");
  game.runner().SetGraphics(g);
  // Systems a hair apart, one at the same depth as an instance, and one so
  // deep that the room never draws it.
  const std::vector<double> systems = {20, 10.005, 10, 9.997, 3, -200000000};
  std::vector<std::string>* trace = &game.Trace;
  g->ParticleDepthBelow = [systems](double limit) {
    double best = -1000000000;
    for (double d : systems)
      if (d <= limit) best = std::max(best, d);
    return best;
  };
  g->DrawParticlesNear = [systems, trace](double depth) {
    std::string line = "p";
    for (double d : systems)
      if (d > depth - 0.01 && d <= depth) line += " " + std::to_string(d).substr(0, 6);
    trace->push_back(line);
  };
  game.Start();
  EXPECT_EQ(game.TakeTrace(), "p 20.000 | p 10.005 10.000 9.9970 | i 10 | p 3.0000 | i 0");
  // The drawing left the list deepest first.
  const auto& list = game.runner().Instances().Instances();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->depth, 10);
  EXPECT_EQ(list[1]->depth, 0);
  game.runner().SetGraphics(nullptr);
}

TEST_F(RoomDrawOrder, InstancesOfEqualDepthKeepTheirOrderAndInvisibleOnesAreSkipped) {
  VORLAN_NEED_GL();
  test::GameDef def;
  def.objects = {{"drawn", {{"draw", 0, "trace(name);"}}}};
  def.rooms = {{"room0",
                {{"drawn", 0, 0, "name = \"a\"; depth = 1;"},
                 {"drawn", 0, 0, "name = \"b\"; depth = 5;"},
                 {"drawn", 0, 0, "name = \"c\"; depth = 1;"},
                 {"drawn", 0, 0, "name = \"d\"; depth = 5; visible = false;"},
                 {"drawn", 0, 0, "name = \"e\"; depth = -3;"}}}};
  test::PlayedGame game(def, "draw_order_instances");
  game.runner().SetGraphics(g);
  game.Start();
  EXPECT_EQ(game.TakeTrace(), "b | a | c | e");
  game.Step(1);
  EXPECT_EQ(game.TakeTrace(), "b | a | c | e");
  game.runner().SetGraphics(nullptr);
}

}  // namespace
}  // namespace vorlan::testing_gfx
