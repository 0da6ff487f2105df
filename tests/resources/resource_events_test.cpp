// Resource functions that change what a running game does: events and
// time-line moments added, cleared or deleted (also from inside the very
// actions they free), parents changed, room definitions entered, and the
// notices graphics receives when pictures change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "code/code.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// The first room holds one obj2, which gives RunCode an instance to run as. The second room is
// empty, so whatever appears there was put there by a test.
GameDef Fixture() {
  GameDef def;
  def.sprites = {{"spr0", 16, 16, 2, 3}, {"spr1", 8, 4, 0, 0}};
  def.objects = {{"obj0", {}}, {"obj1", {}, "obj0"}, {"obj2", {}}};
  def.rooms = {{"room0", {{"obj2", 0, 0}}}, {"room1"}};
  return def;
}

// Runs the source at once as the first live instance, which is both self and other; with no
// instance alive, at(0) throws. The assertion leaves this helper and not the calling test, but the
// failure is still recorded.
void RunCode(PlayedGame& g, const std::string& source) {
  CodeState& code = g.runner().Code();
  CCode compiled(code, source, false);
  ASSERT_TRUE(compiled.Compile()) << source << ": " << code.LastErrorText();
  CInstance* self = g.runner().Instances().Instances().at(0);
  RValue result;
  code.Execute(self, self, compiled, result);
}

// What each step traces, steps joined by " / ".
std::string Steps(PlayedGame& g, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) {
    g.Step();
    // The separator is added even when a step traces nothing, so "first | still / " means two
    // traces in the first step and none in the second.
    out += (i > 0 ? " / " : "") + g.TakeTrace();
  }
  return out;
}

struct EventCase {
  const char* name;
  const char* code;   // run once, in the first room, before stepping
  int32_t steps;
  const char* trace;  // of each step
};

class ChangedEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ChangedEvents, TakeEffectAtOnce) {
  const EventCase& c = GetParam();
  PlayedGame g(Fixture(), std::string("resev_") + c.name);
  g.Start();
  // Taking the trace also empties it. This call drops what starting the game traced, and the one
  // after RunCode drops what the set-up code traced, so the steps are compared alone.
  g.TakeTrace();
  RunCode(g, c.code);
  g.TakeTrace();
  EXPECT_EQ(Steps(g, c.steps), c.trace);
  // The errors are checked too, because running on in a freed action list could show up as an
  // error and not in the trace.
  EXPECT_EQ(g.Errors, std::vector<std::string>());
  EXPECT_EQ(g.runner().Loop().RoomRequest(), -1);
}

// In the new parent case, the step event numbered 1 runs before number 0 and flips the parent each
// step. Set-up leaves obj0 as parent, so step one removes it and traces nothing, step two restores
// it and traces "inherited 2", where 2 is the child's own index, and step three removes it again.
// In the time line cases, position 0 runs in the first step whatever order the moments were added
// in, and a moment that deletes its time line finishes its own action but not the next one.
const EventCase kEventCases[] = {
    {"added_step_event", "object_event_add(obj2, 3, 0, \"trace('step', id > 0)\")", 2, "step 1 / step 1"},
    {"added_then_cleared",
     "object_event_add(obj2, 3, 0, \"trace('a')\"); object_event_add(obj2, 3, 0, \"trace('b')\");"
     "object_event_clear(obj2, 3, 0)",
     1, ""},
    // The action that clears its own event finishes; the rest of the list
    // does not run, then or later.
    {"event_cleared_by_itself",
     "object_event_add(obj2, 3, 0, \"trace('first'); object_event_clear(obj2, 3, 0); trace('still')\");"
     "object_event_add(obj2, 3, 0, \"trace('second')\")",
     2, "first | still / "},
    {"object_deleted_by_its_event",
     "object_event_add(obj2, 3, 0, \"object_delete(obj2); trace('gone', object_exists(obj2))\");"
     "object_event_add(obj2, 3, 0, \"trace('second')\")",
     2, "gone 0 / "},
    // Events follow a parent given at run time, and stop when it goes.
    {"inherited_through_new_parent",
     "object_event_add(obj0, 3, 0, \"trace('inherited', object_index)\"); object_set_parent(obj2, obj0);"
     "object_event_add(obj2, 3, 1, \"if (object_get_parent(obj2) == obj0) object_set_parent(obj2, -1);"
     " else object_set_parent(obj2, obj0);\")",
     3, " / inherited 2 / "},
    {"time_line_built_at_run_time",
     "t = timeline_add(); timeline_moment_add(t, 2, \"trace('m2')\"); timeline_moment_add(t, 0, \"trace('m0')\");"
     "timeline_moment_add(t, 1, \"trace('m1')\"); timeline_moment_add(t, 1, \"trace('m1b')\");"
     "timeline_moment_clear(t, 2); timeline_index = t; timeline_running = 1",
     3, "m0 / m1 | m1b / "},
    {"time_line_deleted_by_its_moment",
     "t = timeline_add(); timeline_moment_add(t, 0, \"trace('a'); timeline_delete(timeline_index); trace('b')\");"
     "timeline_moment_add(t, 0, \"trace('c')\"); timeline_moment_add(t, 1, \"trace('d')\");"
     "timeline_index = t; timeline_running = 1",
     2, "a | b / "},
    {"moment_cleared_by_itself",
     "t = timeline_add(); timeline_moment_add(t, 0, \"timeline_moment_clear(timeline_index, 0); trace('x')\");"
     "timeline_moment_add(t, 0, \"trace('y')\"); timeline_moment_add(t, 1, \"trace('z')\");"
     "timeline_index = t; timeline_running = 1; timeline_loop = 1",
     3, "x / z / "},
    {"time_line_cleared_by_its_moment",
     "t = timeline_add(); timeline_moment_add(t, 0, \"timeline_clear(timeline_index); trace('x')\");"
     "timeline_moment_add(t, 0, \"trace('y')\"); timeline_moment_add(t, 1, \"trace('z')\");"
     "timeline_index = t; timeline_running = 1",
     2, "x / "},
};

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChangedEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangedEvents, CompileErrorOfAddedCodeIsFatal) {
  PlayedGame g(Fixture(), "resev_compile_error");
  g.Start();
  // The outer code is correct; the added text is compiled while object_event_add runs, so the
  // error is there before any step is made.
  RunCode(g, "object_event_add(obj2, 3, 0, 'x = ')");
  ASSERT_EQ(g.Errors.size(), 1u);
  // rfind with position 0 matches only at the start of the text, so this checks the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(g.Errors[0].rfind("COMPILATION ERROR in code action\r", 0), 0u) << g.Errors[0];
  // The running event's context is back as it was.
  EXPECT_EQ(g.runner().Events().Context().Kind, 0);
}

TEST(RoomDefinitions, ChangesShowWhenTheRoomStarts) {
  PlayedGame g(Fixture(), "resev_room_definitions");
  g.Start();
  // Everything here alters the definition of a room that is not running. Adding to room 9, which
  // does not exist, returns -1, the one value traced. Layer 8 is one past the last, and must not
  // end up in layer 7.
  RunCode(g,
      "global.placed = room_instance_add(room1, 5, 6, obj0); trace(room_instance_add(9, 0, 0, obj0));"
      "room_set_width(room1, 300); room_set_caption(room1, 'second'); room_set_background_color(room1, 255, 0);"
      "room_set_background(room1, 8, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1);"
      "room_set_background(room1, 2, 1, 1, 0, 4.5, 0, 0, 1, 0.5, 0, 0.25);"
      "room_set_view(room1, 3, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, obj0); room_set_view_enabled(room1, 1);"
      "room_set_code(room1, \"trace('room code', room_width)\"); room_goto(room1)");
  EXPECT_EQ(g.TakeTrace(), "-1");
  const int32_t placed = g.game().Rooms.Get(1)->Instances.at(0).Id;
  // A placed instance gets its id from the same rising sequence as live ones, so it cannot clash
  // with the instance already in the first room.
  EXPECT_GT(placed, g.runner().Instances().Instances().at(0)->id);
  // The requested room change is carried out by the step, and the room's code then sees the width
  // set above.
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "room code 300");
  ASSERT_EQ(g.runner().Loop().CurrentRoomIndex(), 1);
  const CRoom& room = *g.runner().Loop().CurrentRoom();
  EXPECT_EQ(room.Caption, "second");
  EXPECT_EQ(room.BackColor, 255);
  EXPECT_FALSE(room.DrawBackColor);
  EXPECT_EQ(room.Backgrounds[2].HSpeed, 0.5);
  EXPECT_EQ(room.Backgrounds[2].Alpha, 0.25);
  EXPECT_FALSE(room.Backgrounds[2].HTiled);
  EXPECT_TRUE(room.Backgrounds[2].VTiled);
  EXPECT_EQ(room.Backgrounds[7], CBack());  // layer 8 does not exist
  EXPECT_TRUE(room.ViewsEnabled);
  EXPECT_EQ(room.Views[3].HPort, 8);
  EXPECT_EQ(room.Views[3].Object, 0);
  // The live instance keeps the id that room_instance_add returned, so code that stored the id
  // earlier can still find it.
  const CInstance* inst = g.runner().Instances().Find(placed);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->object_index, 0);
  EXPECT_EQ(inst->x, 5);
  // The next instance made at run time does not reuse the placed id.
  RunCode(g, "trace(instance_create(0, 0, obj0) > global.placed)");
  EXPECT_EQ(g.TakeTrace(), "1");
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

// Kind 0 is sprites, 1 backgrounds and 2 fonts. Creating or altering pictures is announced as
// changed, and deleting them as releasing. Replacing a font gives both, releasing before changed.
// Moving a sprite's offset leaves its pictures alone, and a file that cannot be loaded creates
// nothing, so neither is heard.
TEST(PictureNotices, GraphicsHearsOfEveryChangedPicture) {
  PlayedGame g(Fixture(), "resev_notices");
  g.Start();
  std::vector<std::string> heard;
  RuntimeHooks& hooks = g.runner().Hooks();
  // The hooks are set after the game has started, so the list holds what the script did and
  // nothing from loading.
  hooks.PicturesChanged = [&](int32_t kind, int32_t index) {
    heard.push_back("changed " + std::to_string(kind) + " " + std::to_string(index));
  };
  hooks.PicturesReleasing = [&](int32_t kind, int32_t index) {
    heard.push_back("releasing " + std::to_string(kind) + " " + std::to_string(index));
  };
  RunCode(g,
      "s = sprite_duplicate(0); sprite_merge(0, 1); sprite_set_offset(0, 1, 1); sprite_delete(s);"
      "b = background_create_color(1, 1, 0); background_delete(b); f = font_add_sprite(0, 32, 0, 0);"
      "font_replace_sprite(f, 1, 32, 0, 0); font_delete(f); sprite_add('/nonexistent/x.png', 1, 0, 0, 0, 0)");
  EXPECT_EQ(heard, (std::vector<std::string>{"changed 0 2", "changed 0 0", "releasing 0 2", "changed 1 0",
                                             "releasing 1 0", "changed 2 0", "releasing 2 0", "changed 2 0",
                                             "releasing 2 0"}));
}

// A grabbed picture whose bottom-left pixel is blue, with a red pixel.
TBitmap32 Grabbed() {
  TBitmap32 image(4, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) image.At(x, y) = 0xFF0000FFu;
  // One pixel differs from the background colour, at x = 1 in the top row, so after removal the
  // bounding box has to begin at 1.
  image.At(1, 0) = 0xFFFF0000u;
  return image;
}

// A sprite removes its background when the argument is above 0.5, so 0.5 keeps it and 0.6 removes
// it, while a background already removes it at 0.5. Sprite a therefore has a bounding box from 0
// and sprite b from 1.
TEST(PictureGrabs, RemoveBackgroundOnlyAboveOneHalfForSprites) {
  PlayedGame g(Fixture(), "resev_grabs");
  g.Start();
  std::vector<std::string> asked;
  g.runner().Hooks().GrabScreen = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    asked.push_back("screen " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                    std::to_string(h));
    return std::optional<TBitmap32>(Grabbed());
  };
  g.runner().Hooks().GrabSurface = [&](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    asked.push_back("surface " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(w) + " " + std::to_string(h));
    return std::optional<TBitmap32>(Grabbed());
  };
  RunCode(g,
      "a = sprite_create_from_screen(1, 2, 4, 2, 0.5, 0, 3, 1); b = sprite_create_from_surface(7, 0, 0, 4, 2, 0.6, 0,"
      " 0, 0); c = background_create_from_screen(0, 0, 4, 2, 0.5, 0);"
      "sprite_add_from_screen(1, 0, 0, 4, 2, 1, 0); sprite_add_from_surface(1, 7, 0, 0, 4, 2, 1, 0);"
      "trace(a, b, c, sprite_get_xoffset(a), sprite_get_bbox_left(a), sprite_get_bbox_left(b),"
      " sprite_get_number(1), sprite_get_width(1))");
  // In order: the indices of the two new sprites and the background, the offset 3 given for a, the
  // two left edges, then 3 pictures in sprite 1 after two were appended, and its width, still 8.
  EXPECT_EQ(g.TakeTrace(), "2 3 0 3 0 1 3 8");
  EXPECT_EQ(asked, (std::vector<std::string>{"screen 1 2 4 2", "surface 7 0 0 4 2", "screen 0 0 4 2",
                                             "screen 0 0 4 2", "surface 7 0 0 4 2"}));
  const TBitmap32& kept = g.game().Sprites.Get(2)->Images.at(0);
  // The top byte of a pixel is its alpha. The bottom-left pixel supplies the colour to remove, so
  // it is opaque when the background is kept and fully transparent when it is removed.
  EXPECT_EQ(kept.At(0, 1) >> 24, 255u);
  const TBitmap32& removed = g.game().Backgrounds.Get(0)->Image;
  EXPECT_EQ(removed.At(0, 1) >> 24, 0u);
  EXPECT_EQ(removed.At(1, 0) >> 24, 255u);
  // Appended pictures are stretched to the sprite's 8 x 4.
  const CSprite& appended = *g.game().Sprites.Get(1);
  EXPECT_EQ(appended.Images.at(2).Width(), 8);
  EXPECT_EQ(appended.Images.at(2).Height(), 4);
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

}  // namespace
}  // namespace vorlan::test
