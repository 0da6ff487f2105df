// A room change with a transition, played by a game: every frame of the
// animation is shown in turn, the middle ones mixing the two rooms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gfx_fixture.h"
#include "graphics/graphics.h"
#include "runtime/runtime_game.h"

namespace vorlan::testing_gfx {
namespace {

class TransitionGame : public GfxTest {
 protected:
  void TearDown() override {
    if (g == nullptr) return;
    g->Screen.FrameEnded = nullptr;
    g->Screen.CursorInClient = nullptr;
    g->Screen.CursorPlaced = nullptr;
    g->DrawRoom = nullptr;
    g->RoomToPort = nullptr;
  }
};

// The colour of a pixel as a letter: R red, B blue, K black, r half red,
// b half blue, ? anything else.
char Letter(uint32_t argb) {
  const int r = (argb >> 16) & 255, gr = (argb >> 8) & 255, b = argb & 255;
  auto near = [](int v, int want) { return v >= want - 3 && v <= want + 3; };
  if (!near(gr, 0)) return '?';
  if (near(r, 255) && near(b, 0)) return 'R';
  if (near(r, 0) && near(b, 255)) return 'B';
  if (near(r, 0) && near(b, 0)) return 'K';
  if (near(r, 128) && near(b, 0)) return 'r';
  if (near(r, 0) && near(b, 128)) return 'b';
  return '?';
}

TEST_F(TransitionGame, EveryFrameOfTheAnimationIsShown) {
  VORLAN_NEED_GL();
  struct Case {
    int32_t kind;
    int32_t steps;
    // Per sampled point (x of row 240), its letter in each frame.
    std::vector<std::pair<int32_t, std::string>> frames;
  };
  const Case cases[] = {
      // The new room grows from the left edge: 0, 160, 320, 480, 640 wide.
      {1, 4, {{100, "RBBBB"}, {400, "RRRBB"}, {600, "RRRRB"}}},
      // Through black: the old room fades out, then the new one fades in.
      {21, 4, {{100, "RrKbB"}, {600, "RrKbB"}}},
      // One step: only the two ends.
      {20, 1, {{320, "RB"}}},
  };
  for (const Case& c : cases) {
    test::GameDef def;
    def.objects = {
        {"leaver",
         {{"create", 0, "n = 0;"},
          {"step", 0,
           "n += 1; if (n == 2) { transition_kind = " + std::to_string(c.kind) +
               "; transition_steps = " + std::to_string(c.steps) + "; room_goto_next(); }"},
          {"draw", 0, "draw_clear(255);"}}},
        {"arrived", {{"draw", 0, "draw_clear(16711680);"}}},
    };
    def.rooms = {{"room_a", {{"leaver", 0, 0}}}, {"room_b", {{"arrived", 0, 0}}}};
    test::PlayedGame game(def, "transition_game");
    game.runner().SetGraphics(g);
    game.Start();
    game.Step(1);
    std::vector<std::string> seen(c.frames.size());
    g->Screen.FrameEnded = [&] {
      for (size_t i = 0; i < c.frames.size(); ++i) {
        auto grab = g->Screen.GrabRegion(c.frames[i].first, 240, 1, 1);
        seen[i] += grab ? Letter(grab->At(0, 0)) : '-';
      }
    };
    game.Step(1);  // leaves the room: the transition runs before the step ends
    g->Screen.FrameEnded = nullptr;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const std::string& want = c.frames[i].second;
      // The frames of the animation are the last ones shown.
      ASSERT_GE(seen[i].size(), want.size()) << "kind " << c.kind << ": " << seen[i];
      EXPECT_EQ(seen[i].substr(seen[i].size() - want.size()), want)
          << "kind " << c.kind << " at x " << c.frames[i].first << ", all frames: " << seen[i];
    }
    EXPECT_TRUE(game.Errors.empty());
    game.runner().SetGraphics(nullptr);
  }
}

}  // namespace
}  // namespace vorlan::testing_gfx
