// The built-in variables of an instance: what reading and writing them
// does, the motion components that stay consistent and the bounding box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "code/code.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "runtime/game_setup.h"
#include "runtime/instance.h"
#include "runtime/instance_lifecycle.h"
#include "runtime/runner.h"

namespace vorlan {
namespace {

// Builds a small game in memory, with two sprites and one object, attaches it to a Runner and
// checks the built-in variables of its instances. Most tests go through Run, which executes script
// code for self_ and prints the values of chosen expressions; others call the CInstance methods or
// read its fields directly. The tables must be filled before the constructor creates the instance,
// since it takes its defaults from object 0. Table-driven tests point self_ at a new instance for
// each case, and the earlier ones stay in the runner. Runtime errors sent to the sink collect in
// errors_.
class InstanceFields : public ::testing::Test {
 protected:
  InstanceFields() {
    // Sprite 0: 32 x 32 with its box 0..31 and origin (16, 16); sprite 1:
    // 4 images of 10 x 20, box 2..7 x 3..15, origin (0, 0).
    auto sprite = std::make_unique<CSprite>();
    sprite->Images.assign(1, TBitmap32(32, 32));
    sprite->XOrigin = sprite->YOrigin = 16;
    // Left and top are not assigned here; the expected boxes rest on their being 0, as in 100 - 16
    // = 84 for the left edge.
    sprite->BBoxRight = sprite->BBoxBottom = 31;
    game_.Sprites.Resize(2);
    game_.Sprites.Set(0, "spr_big", std::move(sprite));
    auto strip = std::make_unique<CSprite>();
    strip->Images.assign(4, TBitmap32(10, 20));
    strip->BBoxLeft = 2;
    strip->BBoxTop = 3;
    strip->BBoxRight = 7;
    strip->BBoxBottom = 15;
    game_.Sprites.Set(1, "spr_strip", std::move(strip));
    game_.Objects.Resize(1);
    auto object = std::make_unique<CObject>();
    object->SpriteIndex = 0;
    // Depth 7 and solid differ from plain zeros, so the creation test can tell that the instance
    // really took them from the object.
    object->Depth = 7;
    object->Solid = true;
    game_.Objects.Set(0, "obj", std::move(object));
    game_.RoomOrder = {0};
    AttachGame(runner_, game_);
    runner_.SetRuntimeErrorSink([this](const std::string& m, bool) { errors_.push_back(m); });
    self_ = &CreateInstance(runner_, 0, 100, 50);
  }

  // Runs code for self; returns the values of the expressions in
  // `results` (separated by spaces), each joined by a space.
  std::string Run(const std::string& code, const std::string& results) {
    // The failed checks in here do not stop the run, so one bad expression still leaves the others
    // evaluated.
    CodeState& state = runner_.Code();
    CCode program(state, code, false);
    EXPECT_TRUE(program.Compile()) << state.LastErrorText();
    RValue ignored;
    EXPECT_TRUE(state.Execute(self_, self_, program, ignored)) << state.LastErrorText();
    std::string out;
    size_t start = 0;
    // Every space separates two expressions, so an expression must be written without any, as in
    // "instance_id[1]==100001".
    while (start < results.size()) {
      size_t end = results.find(' ', start);
      if (end == std::string::npos) end = results.size();
      CCode expression(state, results.substr(start, end - start), true);
      EXPECT_TRUE(expression.Compile()) << state.LastErrorText();
      RValue value;
      EXPECT_TRUE(state.Execute(self_, self_, expression, value)) << state.LastErrorText();
      char text[64];
      // Fourteen digits still show small residues: the cosine of 180.00001 degrees would print as
      // -0.99999999999998, so the expected -1 needs the motion code itself to round.
      std::snprintf(text, sizeof text, "%.14g", value.Real());
      out += (out.empty() ? "" : " ") + (value.IsString() ? value.StdString() : std::string(text));
      start = end + 1;
    }
    return out;
  }

  // Declared before runner_, so it is destroyed after the runner that is attached to it.
  GameData game_;
  Runner runner_;
  CInstance* self_ = nullptr;
  std::vector<std::string> errors_;
};

TEST_F(InstanceFields, CreationTakesTheObjectsDefaults) {
  EXPECT_EQ(Run("", "sprite_index depth solid visible persistent"), "0 7 1 1 0");
  EXPECT_EQ(Run("", "xstart yprevious gravity_direction image_blend"), "100 50 270 16777215");
  EXPECT_EQ(Run("", "alarm[0] image_speed timeline_index path_scale"), "-1 1 -1 1");
}

TEST_F(InstanceFields, ReadingAndWritingFollowTheirRules) {
  struct Case {
    const char* code;
    const char* result;
    const char* expected;
  } cases[] = {
      {"hspeed = 3; vspeed = -4;", "direction speed", "53.130102354156 5"},
      {"speed = 2; direction = 90;", "hspeed vspeed", "0 -2"},
      {"direction = -90;", "direction", "270"},
      {"direction = 720;", "direction", "0"},
      {"speed = 1; direction = 180.00001;", "hspeed", "-1"},
      {"gravity_direction = 400; friction = -1;", "gravity_direction friction", "400 -1"},
      {"image_single = 2;", "image_index image_speed image_single", "2 0 2"},
      {"image_single = 2; image_single = -1;", "image_speed image_single", "1 -1"},
      {"visible = 0.5;", "visible", "0"},
      {"visible = 0.6;", "visible", "1"},
      {"solid = 1.5;", "solid", "1"},
      {"alarm[3] = 4.5;", "alarm[3]", "4"},
      {"alarm[12] = 9;", "alarm[0] alarm[12]", "9 9"},
      {"path_position = 3; path_positionprevious = -2;", "path_position path_positionprevious",
       "1 0"},
      {"image_blend = 255.5; path_endaction = 2.5;", "image_blend path_endaction", "256 2"},
      {"timeline_running = 0.4; timeline_loop = 3;", "timeline_running timeline_loop", "0 1"},
      {"x = 'abc';", "x", "0"},
      {"sprite_index = 1; image_xscale = 2;",
       "image_number sprite_width sprite_height", "4 20 20"},
      {"sprite_index = 12345;", "sprite_index bbox_left", "12345 -100000"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh instance.
    self_ = &CreateInstance(runner_, 0, 100, 50);
    EXPECT_EQ(Run(c.code, c.result), c.expected) << c.code;
  }
  // Even the string given to x, the alarm index 12 and the unknown sprite 12345 must be taken
  // without a runtime error.
  EXPECT_EQ(errors_, std::vector<std::string>());
}

TEST_F(InstanceFields, ReadOnlyVariablesRefuseWrites) {
  for (const char* code : {"id = 5;", "object_index = 1;", "bbox_left = 0;", "image_number = 3;", "path_index = 0;",
                           "instance_count = 2;"}) {
    CodeState& state = runner_.Code();
    // Such an assignment compiles; the refusal comes only when it is executed.
    CCode program(state, code, false);
    ASSERT_TRUE(program.Compile()) << code;
    RValue ignored;
    EXPECT_FALSE(state.Execute(self_, self_, program, ignored)) << code;
    EXPECT_NE(state.LastErrorText().find("Cannot assign to the variable"), std::string::npos) << code;
  }
}

// Right and bottom are inclusive. Scaling works on the edge one past the box and then takes 1 off:
// at xscale 2, 100 + 16 * 2 - 1 = 131. That happens before the edges are put in order, so xscale
// -1 gives 100 - 16 - 1 = 83 on the left and 116 on the right. Rotation turns the inclusive
// corners -16 and 15 instead: at 45 degrees the left is 100 - 32 * 0.7071, rounded to 77.
TEST_F(InstanceFields, BoundingBoxFollowsPositionScaleAndAngle) {
  struct Case {
    const char* code;
    int32_t left, top, right, bottom;
  } cases[] = {
      // Box 0..31 with origin 16 at x = 100: 84..115.
      {"", 84, 34, 115, 65},
      {"x = 10.5; y = 0;", -6, -16, 26, 15},
      {"image_xscale = 2;", 68, 34, 131, 65},
      {"image_xscale = -1;", 83, 34, 116, 65},
      {"image_yscale = 0.5;", 84, 42, 115, 57},
      {"image_angle = 90;", 84, 35, 115, 66},
      {"image_angle = 45;", 77, 28, 121, 72},
      {"sprite_index = 1;", 102, 53, 107, 65},
      {"mask_index = 1;", 102, 53, 107, 65},
      {"sprite_index = -1;", kNoBoundingBox, kNoBoundingBox, kNoBoundingBox, kNoBoundingBox},
  };
  for (const Case& c : cases) {
    self_ = &CreateInstance(runner_, 0, 100, 50);
    // Only the code matters here; "0" is a dummy expression. The fields are read directly below,
    // so the box must be up to date once the code has run.
    Run(c.code, "0");
    EXPECT_EQ(self_->bbox_left, c.left) << c.code;
    EXPECT_EQ(self_->bbox_top, c.top) << c.code;
    EXPECT_EQ(self_->bbox_right, c.right) << c.code;
    EXPECT_EQ(self_->bbox_bottom, c.bottom) << c.code;
  }
}

TEST_F(InstanceFields, FrictionGravityAndAnimation) {
  self_->SetSpeed(3);
  self_->friction = 1;
  self_->ApplyFrictionGravity();
  EXPECT_DOUBLE_EQ(self_->speed, 2);
  // Friction larger than the remaining speed stops the instance at 0 and does not turn it round to
  // -3.
  self_->friction = 5;
  self_->ApplyFrictionGravity();
  EXPECT_DOUBLE_EQ(self_->speed, 0);
  // With friction off, gravity alone acts: two steps of 0.5 in the default direction 270 add up to
  // a downward vspeed of 1.
  self_->friction = 0;
  self_->gravity = 0.5;
  self_->ApplyFrictionGravity();
  self_->ApplyFrictionGravity();
  EXPECT_DOUBLE_EQ(self_->vspeed, 1);
  EXPECT_DOUBLE_EQ(self_->direction, 270);

  self_->SetSprite(1);
  self_->image_speed = 1.5;
  std::vector<bool> ends;
  for (int i = 0; i < 4; ++i) ends.push_back(self_->AdvanceAnimation());
  // 1.5, 3, 4.5 -> wraps to 0.5, 2
  EXPECT_EQ(ends, (std::vector<bool>{false, false, true, false}));
  EXPECT_DOUBLE_EQ(self_->image_index, 2);
  // Without a sprite the count is 0: every step ends the animation.
  self_->SetSprite(-1);
  EXPECT_TRUE(self_->AdvanceAnimation());
  EXPECT_TRUE(self_->AdvanceAnimation());
}

TEST_F(InstanceFields, InstanceListsOfTheRunningRoom) {
  CInstance& second = CreateInstance(runner_, 0, 0, 0);
  // The id is copied while the instance is still listed; after RemoveDestroyed the lookup goes by
  // this number and the reference is no longer used.
  const int32_t secondId = second.id;
  EXPECT_EQ(Run("", "instance_count"), "2");
  EXPECT_EQ(Run("", "instance_id[1]==" + std::to_string(secondId)), "1");
  // An index past the last instance yields -4 rather than an error.
  EXPECT_EQ(Run("", "instance_id[2]"), "-4");
  second.Destroyed = true;
  // Destroyed but not yet removed: still counted.
  EXPECT_EQ(Run("", "instance_count"), "2");
  runner_.Instances().RemoveDestroyed();
  EXPECT_EQ(Run("", "instance_count"), "1");
  EXPECT_EQ(runner_.Instances().Find(secondId), nullptr);
  EXPECT_EQ(runner_.Instances().Find(self_->id), self_);
}

}  // namespace
}  // namespace vorlan
