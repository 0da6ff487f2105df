// Actions whose work belongs to other subsystems call those subsystems'
// built-in functions through the registry. Here stand-ins take their place
// and trace the arguments they receive, so the tests show which function an
// action calls and with what.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "actions/action_json.h"
#include "code/code_state.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

const ActionOptions kRelative{.relative = true};

// Traces "call" and the arguments through the game's trace function.
void TraceCall(CInstance& self, int32_t argc, const RValue* args) {
  FunctionRegistry& registry = self.runner().Code().Functions;
  RValue line[kMaxArguments + 1];
  // Slot 0 holds the word, so argument k lands in slot k + 1 and trace receives argc + 1 values. A
  // call without arguments still leaves a bare "call" in the trace, which is how such calls are
  // counted.
  line[0] = RValue::String("call");
  for (int32_t k = 0; k < argc && k < kMaxArguments; ++k) line[k + 1] = args[k];
  RValue ignored;
  CInstance& other = self;
  registry.At(registry.Find("trace")).Implementation(self, other, argc + 1, ignored, line);
}

void AnswerTrue(CInstance& self, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  TraceCall(self, argc, args);
  result.SetReal(1);
}

void AnswerFalse(CInstance& self, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  TraceCall(self, argc, args);
  result.SetReal(0);
}

// kTrue and kFalse trace the call and return 1 or 0. kMissing takes the implementation away, so an
// action that needs the function reports that it is not implemented yet.
enum class Stand { kTrue, kFalse, kMissing };

struct StandIn {
  const char* function;
  // The default lets a table write just {"draw_text"} when the answer does not matter or should be
  // yes.
  Stand answer = Stand::kTrue;
};

// Gives `function` the stand-in (or takes its implementation away).
void Install(Runner& runner, const StandIn& s) {
  FunctionRegistry& registry = runner.Code().Functions;
  const int32_t id = registry.Find(s.function);
  // An unknown name would give a negative id, which must not reach registry.At below. The
  // assertion leaves Install alone: the test is marked as failed, but the constructor that called
  // it carries on.
  ASSERT_GE(id, 0) << s.function;
  const BuiltinFunction fn = s.answer == Stand::kTrue    ? AnswerTrue
                             : s.answer == Stand::kFalse ? AnswerFalse
                                                         : nullptr;
  // The argument count is copied from the existing entry, so binding changes the implementation
  // and leaves the function's declared signature as it was.
  const FunctionTableEntry entry{s.function, fn, registry.At(id).ArgCount};
  EXPECT_TRUE(registry.Bind(&entry, 1).empty());
}

// Builds four actions: the question, a traced "yes", an else and a traced "no". The trace
// therefore shows both the call behind the question and the branch its answer selected, as in
// "call 5 0 | no".
std::vector<std::string> Ask(const std::string& function, const std::vector<std::string>& arguments,
                             ActionOptions o = {}) {
  // The options are a copy, so setting this flag keeps a caller's relative setting and leaves the
  // shared kRelative untouched.
  o.question = true;
  return {Act(function, arguments, o), Code("trace('yes')"), R"({"kind": "else"})", Code("trace('no')")};
}

// Puts several action lists one after another in a single event. The cd case uses it to ask two
// questions in a row and expects "call | yes | call | no".
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct DelegationCase {
  const char* name;
  std::vector<std::string> actions;
  std::vector<StandIn> standIns;
  // A plain pointer that owns nothing: the text must outlive the case. Literals do, and the
  // replace test points it at a string in its own table.
  const char* trace;
  // Left empty, it demands that the game reports no error at all.
  std::vector<std::string> errors = {};
};

// One instance at (100, 50) runs the actions in its create event. The game
// has sprite 0 (16 x 8, origin 2, 3), sound 0 and background 0.
struct CaseGame {
  explicit CaseGame(const DelegationCase& c) : game(Def(c), std::string("action_call_") + c.name) {
    game.game().Sounds.Add();
    game.game().Backgrounds.Add();
    for (const StandIn& s : c.standIns) Install(game.runner(), s);
  }
  // Runs while the game member is still being constructed, so it works from the case alone.
  static GameDef Def(const DelegationCase& c) {
    GameDef def;
    // The numbers matter to the expected traces: the width of 16 is the spacing of the life
    // images, and the origin 2, 3 reappears when the sprite is replaced.
    def.sprites = {{"spr_box", 16, 8, 2, 3}};
    def.objects = {{"obj", {{"create", 0, "", ActionList(c.actions)}}}};
    def.rooms = {{"room0", {{"obj", 100, 50}}}};
    return def;
  }
  PlayedGame game;
};

class ActionCalls : public ::testing::TestWithParam<DelegationCase> {};

TEST_P(ActionCalls, ReachTheirSubsystem) {
  const DelegationCase& c = GetParam();
  CaseGame g(c);
  g.game.Start();
  // The whole trace is compared, so an extra call or a wrong order fails just as a missing call
  // does.
  EXPECT_EQ(g.game.TakeTrace(), c.trace);
  // This also catches a wrong choice between two functions: the tables often mark the one that
  // must not be used as kMissing, and reaching for it would add an error here.
  EXPECT_EQ(g.game.Errors, c.errors);
}

// Relative positions are offset by the instance at (100, 50): 10, 10 becomes 110, 60, while the
// speed 3 stays as it is. For contact and bounce the last argument picks the function, 0 for solid
// and 1 for all in contact but 0 for solid and 1 for all in bounce too, and is not passed on. The
// linear and potential steps do pass their last argument on.
const DelegationCase kMotionCalls[] = {
    {"move_point", {Act("action_move_point", {"10", "10", "3"}, kRelative)}, {{"move_towards_point"}}, "call 110 60 3"},
    {"move_random", {Act("action_move_random", {"32", "16"})}, {{"move_random"}}, "call 32 16"},
    {"snap", {Act("action_snap", {"8", "4"})}, {{"move_snap"}}, "call 8 4"},
    {"contact_solid", {Act("action_move_contact", {"90", "10", "0"})},
     {{"move_contact_solid"}, {"move_contact_all", Stand::kMissing}}, "call 90 10"},
    {"contact_all", {Act("action_move_contact", {"90", "-1", "1"})},
     {{"move_contact_all"}, {"move_contact_solid", Stand::kMissing}}, "call 90 -1"},
    {"bounce_solid", {Act("action_bounce", {"1", "0"})}, {{"move_bounce_solid"}, {"move_bounce_all", Stand::kMissing}},
     "call 1"},
    {"bounce_all", {Act("action_bounce", {"0", "1"})}, {{"move_bounce_all"}, {"move_bounce_solid", Stand::kMissing}},
     "call 0"},
    {"path", {Act("action_path", {"3", "2", "1", "1"})}, {{"path_start"}}, "call 3 2 1 1"},
    {"linear_step_all", {Act("action_linear_step", {"10", "10", "2", "1"}, kRelative)}, {{"mp_linear_step"}},
     "call 110 60 2 1"},
    {"potential_step_solid", {Act("action_potential_step", {"5", "6", "2", "0"})}, {{"mp_potential_step"}},
     "call 5 6 2 0"},
    {"kill_position", {Act("action_kill_position", {"5", "5"}, kRelative)}, {{"position_destroy"}}, "call 105 55"},
};

// The case name becomes part of the test name, so within one table the names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Motion, ActionCalls, ::testing::ValuesIn(kMotionCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument of action_if_empty picks place_free for 0 and place_empty for 1. A collision
// is the opposite of place_free, so a true answer leads to "no"; if place_free is missing, the
// question is still "no" and an error is reported, so the failure is not negated into a yes. For
// the mouse, a false answer about the held button leads to a second question about its release,
// hence "call 2" twice. The object name obj arrives as its index 0, after the position.
const DelegationCase kQuestionCalls[] = {
    {"empty_only_solid", Ask("action_if_empty", {"5", "0", "0"}, kRelative),
     {{"place_free"}, {"place_empty", Stand::kMissing}}, "call 105 50 | yes"},
    {"empty_of_all", Ask("action_if_empty", {"5", "0", "1"}), {{"place_empty", Stand::kFalse}}, "call 5 0 | no"},
    {"collision_negates", Ask("action_if_collision", {"1", "2", "0"}), {{"place_free"}}, "call 1 2 | no"},
    {"collision_missing_function", Ask("action_if_collision", {"1", "2", "0"}), {{"place_free", Stand::kMissing}},
     "no", {"Function place_free is not implemented yet."}},
    {"object_met", Ask("action_if_object", {"obj", "5", "5"}, kRelative), {{"place_meeting"}}, "call 105 55 0 | yes"},
    {"question", Ask("action_if_question", {"$Sure?"}), {{"show_question", Stand::kFalse}}, "call Sure? | no"},
    {"mouse_released", Ask("action_if_mouse", {"2"}),
     {{"mouse_check_button", Stand::kFalse}, {"mouse_check_button_released"}}, "call 2 | call 2 | yes"},
    {"mouse_none_held", Ask("action_if_mouse", {"0"}), {{"mouse_check_button"}}, "call 0 | yes"},
    {"sound_playing", Ask("action_if_sound", {"0"}), {{"sound_isplaying"}}, "call 0 | yes"},
    {"cd", Join({Ask("action_cd_present", {}), Ask("action_cd_playing", {})}),
     {{"cd_present"}, {"cd_playing", Stand::kFalse}}, "call | yes | call | no"},
};

INSTANTIATE_TEST_SUITE_P(Questions, ActionCalls, ::testing::ValuesIn(kQuestionCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// The sound flag picks sound_loop or sound_play and is not passed on. In splash_settings the first
// flag is inverted, 1 arriving as 0, and the others pass unchanged. With one of the five splash
// functions missing the trace is empty, although three of them come earlier in the list: the
// action checks for all of them before calling the first. The cursor action stores sprite 0 in
// cursor_sprite and passes -1 to window_set_cursor. The highscore font text is split at its
// commas, giving Arial, 14 and 1.
const DelegationCase kGameCalls[] = {
    {"sound_looped", {Act("action_sound", {"0", "1"})}, {{"sound_loop"}, {"sound_play", Stand::kMissing}}, "call 0"},
    {"sound_once", {Act("action_sound", {"0", "0"})}, {{"sound_play"}, {"sound_loop", Stand::kMissing}}, "call 0"},
    {"sound_stopped", {Act("action_end_sound", {"0", "0"})}, {{"sound_stop"}}, "call 0"},
    {"message", {Act("action_message", {"$Hi#there"})}, {{"show_message"}}, "call Hi#there"},
    {"info", {Act("action_show_info", {})}, {{"show_info"}}, "call"},
    {"video", {Act("action_show_video", {"$a.avi", "1", "0"})}, {{"show_video"}}, "call a.avi 1 0"},
    {"splash_video", {Act("action_splash_video", {"$a.avi", "1"})}, {{"splash_show_video"}}, "call a.avi 1"},
    {"splash_text_and_image", {Act("action_splash_text", {"$a.txt"}), Act("action_splash_image", {"$a.png"})},
     {{"splash_show_text"}, {"splash_show_image"}}, "call a.txt 0 | call a.png 0"},
    {"splash_web_in_window", {Act("action_splash_web", {"$http://x", "0"})}, {{"splash_show_web"}}, "call http://x 0"},
    {"splash_settings", {Act("action_splash_settings", {"$Intro", "1", "0", "1", "0"})},
     {{"splash_set_caption"}, {"splash_set_main"}, {"splash_set_close_button"}, {"splash_set_stop_key"},
      {"splash_set_stop_mouse"}},
     "call Intro | call 0 | call 0 | call 1 | call 0"},
    {"splash_settings_missing_part", {Act("action_splash_settings", {"$Intro", "0", "0", "1", "0"})},
     {{"splash_set_caption"}, {"splash_set_main"}, {"splash_set_close_button"}, {"splash_set_stop_key", Stand::kMissing},
      {"splash_set_stop_mouse"}},
     "", {"Function splash_set_stop_key is not implemented yet."}},
    {"save_and_load", {Act("action_save_game", {"$a.sav"}), Act("action_load_game", {"$a.sav"})},
     {{"game_save"}, {"game_load"}}, "call a.sav | call a.sav"},
    {"cd_controls",
     {Act("action_cd_play", {"1", "3"}), Act("action_cd_pause", {}), Act("action_cd_resume", {}),
      Act("action_cd_stop", {})},
     {{"cd_play"}, {"cd_pause"}, {"cd_resume"}, {"cd_stop"}}, "call 1 3 | call | call | call"},
    {"cd_not_built", {Act("action_cd_play", {"1", "3"})}, {{"cd_play", Stand::kMissing}}, "",
     {"Function cd_play is not implemented yet."}},
    {"cursor", {Act("action_set_cursor", {"spr_box", "0"}), Code("trace(cursor_sprite)")}, {{"window_set_cursor"}},
     "call -1 | 0"},
    {"effect_above", {Act("action_effect", {"2", "1", "2", "1", "255", "1"}, kRelative)},
     {{"effect_create_above"}, {"effect_create_below", Stand::kMissing}}, "call 2 101 52 1 255"},
    {"effect_below", {Act("action_effect", {"2", "1", "2", "1", "255", "0"})},
     {{"effect_create_below"}, {"effect_create_above", Stand::kMissing}}, "call 2 1 2 1 255"},
    {"highscore", {Act("action_highscore_show", {"-1", "1", "255", "0", "$Arial,14,1,0"}),
                   Act("action_highscore_clear", {})},
     {{"highscore_set_font"}, {"highscore_show_ext"}, {"highscore_clear"}},
     "call Arial 14 1 | call 0 -1 1 255 0 Arial 14 | call"},
};

INSTANTIATE_TEST_SUITE_P(Game, ActionCalls, ::testing::ValuesIn(kGameCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Sprite image -1 stands for the instance's current image, here 2. Text moves behind the position.
// The horizontal gradient spreads colours 1 and 2 over the corners as 1 2 2 1, the vertical one as
// 1 1 2 2. Fullscreen 0 asks for the current state and sets the opposite; 1 sets 0 without asking.
// A fraction is shown with two decimals, 2.50, and a whole number without, -3. Three lives are
// drawn at 10, 26 and 42. Health colours 0, 0 give a bar from 255 to 65280 with the next-to-last
// argument 0; back colour 4 turns that argument to 1.
const DelegationCase kDrawCalls[] = {
    {"sprite_own_image", {Code("image_index = 2;"), Act("action_draw_sprite", {"spr_box", "1", "2", "-1"}, kRelative)},
     {{"draw_sprite"}}, "call 0 2 101 52"},
    {"sprite_missing", {Act("action_draw_sprite", {"5", "1", "2", "0"})}, {{"draw_sprite"}}, "",
     {"Trying to draw a non-existing sprite."}},
    {"background_tiled", {Act("action_draw_background", {"0", "1", "2", "1"})},
     {{"draw_background_tiled"}, {"draw_background", Stand::kMissing}}, "call 0 1 2"},
    {"background_missing", {Act("action_draw_background", {"4", "1", "2", "0"})}, {{"draw_background"}}, "",
     {"Trying to draw a non-existing background."}},
    {"text", {Act("action_draw_text", {"$hi", "10", "10"}, kRelative)}, {{"draw_text"}}, "call 110 60 hi"},
    {"text_transformed", {Act("action_draw_text_transformed", {"$hi", "1", "2", "2", "3", "45"})},
     {{"draw_text_transformed"}}, "call 1 2 hi 2 3 45"},
    {"rectangle_outline", {Act("action_draw_rectangle", {"0", "0", "10", "10", "1"}, kRelative)},
     {{"draw_rectangle"}}, "call 100 50 110 60 1"},
    {"ellipse_filled", {Act("action_draw_ellipse", {"0", "0", "10", "10", "0"})}, {{"draw_ellipse"}},
     "call 0 0 10 10 0"},
    {"gradient_horizontal", {Act("action_draw_gradient_hor", {"0", "0", "10", "10", "1", "2"})},
     {{"draw_rectangle_color"}}, "call 0 0 10 10 1 2 2 1 0"},
    {"gradient_vertical", {Act("action_draw_gradient_vert", {"0", "0", "10", "10", "1", "2"})},
     {{"draw_rectangle_color"}}, "call 0 0 10 10 1 1 2 2 0"},
    {"ellipse_gradient", {Act("action_draw_ellipse_gradient", {"0", "0", "10", "10", "1", "2"})},
     {{"draw_ellipse_color"}}, "call 0 0 10 10 1 2 0"},
    {"line_and_arrow",
     {Act("action_draw_line", {"0", "0", "5", "5"}, kRelative), Act("action_draw_arrow", {"0", "0", "5", "5", "3"})},
     {{"draw_line"}, {"draw_arrow"}}, "call 100 50 105 55 | call 0 0 5 5 3"},
    {"color_and_font", {Act("action_color", {"255"}), Act("action_font", {"1", "2"})},
     {{"draw_set_color"}, {"draw_set_font"}, {"draw_set_halign"}}, "call 255 | call 1 | call 2"},
    {"fullscreen_toggle", {Act("action_fullscreen", {"0"})},
     {{"window_get_fullscreen", Stand::kFalse}, {"window_set_fullscreen"}}, "call | call 1"},
    {"fullscreen_window", {Act("action_fullscreen", {"1"})}, {{"window_set_fullscreen"}}, "call 0"},
    {"snapshot", {Act("action_snapshot", {"$shot.png"})}, {{"screen_save"}}, "call shot.png"},
    {"variable_texts",
     {Act("action_draw_variable", {"2.5", "0", "0"}), Act("action_draw_variable", {"-3", "0", "0"}),
      Act("action_draw_variable", {"'ab'", "1", "1"}, kRelative)},
     {{"draw_text"}}, "call 0 0 2.50 | call 0 0 -3 | call 101 51 ab"},
    {"score_and_lives",
     {Code("score = 12; lives = 3;"), Act("action_draw_score", {"1", "2", "$Score: "}),
      Act("action_draw_life", {"1", "2", "$Lives: "})},
     {{"draw_text"}}, "call 1 2 Score: 12 | call 1 2 Lives: 3"},
    {"life_images", {Code("lives = 3;"), Act("action_draw_life_images", {"10", "0", "spr_box"})}, {{"draw_sprite"}},
     "call 0 0 10 0 | call 0 0 26 0 | call 0 0 42 0"},
    {"health_bar_default_colours", {Code("health = 40;"), Act("action_draw_health", {"0", "0", "100", "10", "0", "0"})},
     {{"draw_healthbar"}}, "call 0 0 100 10 40 0 255 65280 0 0 1"},
    {"health_bar_named_colours", {Act("action_draw_health", {"0", "0", "100", "10", "4", "12"})}, {{"draw_healthbar"}},
     "call 0 0 100 10 100 16777215 255 255 0 1 1"},
};

// Each table gets its own prefix here, so a case name may be reused in another table without a
// clash.
INSTANTIATE_TEST_SUITE_P(Draw, ActionCalls, ::testing::ValuesIn(kDrawCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Every one of these answers 1, so each created system, type and emitter gets the handle 1 and
// each existence check succeeds. A 1 at the start of an expected call is such a handle, not the
// slot number given to the action.
const std::vector<StandIn> kParticleEngine = {
    {"part_system_exists"}, {"part_system_create"}, {"part_system_depth"}, {"part_type_exists"},
    {"part_type_create"},   {"part_type_shape"},    {"part_type_sprite"},  {"part_type_size"},
    {"part_emitter_exists"}, {"part_emitter_create"}, {"part_emitter_region"}, {"part_emitter_burst"}};

// In system_and_type the second type action traces "call 1", an existence check, where the first
// traced a bare "call" that made the type. In emitter_burst the region -5 to 5 and 0 to 10 becomes
// 95 to 105 and 50 to 60 around the instance. Slot 3 turns into handle 1, and type slot 0, not
// made before, is created just ahead of "call 1 1 1 20". As with the splash settings, a missing
// function stops the type action before its first call.
const DelegationCase kParticleCalls[] = {
    // The first type of a slot is made once and then reused.
    {"system_and_type",
     {Act("action_partsyst_create", {"5"}), Act("action_parttype_create", {"0", "2", "-1", "0.5", "1", "0.1"}),
      Act("action_parttype_create", {"0", "3", "spr_box", "1", "1", "0"})},
     kParticleEngine,
     "call | call 1 5 | call | call 1 2 | call 1 -1 1 0 0 | call 1 0.500000 1 0.100000 0 | call 1 | call 1 3 | "
     "call 1 0 1 0 0 | call 1 1 1 0 0"},
    {"emitter_burst",
     {Act("action_partemit_create", {"3", "1", "-5", "5", "0", "10"}, kRelative),
      Act("action_partemit_burst", {"3", "0", "20"})},
     kParticleEngine,
     "call | call 1 | call 1 1 95 105 50 60 1 0 | call | call 1 1 1 20"},
    {"burst_before_create", {Act("action_partemit_burst", {"3", "0", "20"})}, kParticleEngine, "",
     {"The particle emitter must first be created."}},
    {"engine_not_built", {Act("action_parttype_create", {"0", "2", "-1", "0.5", "1", "0.1"})},
     {{"part_system_exists"}, {"part_system_create"}, {"part_type_exists"}, {"part_type_create"}, {"part_type_shape"},
      {"part_type_sprite", Stand::kMissing}},
     "", {"Function part_type_sprite is not implemented yet."}},
};

INSTANTIATE_TEST_SUITE_P(Particles, ActionCalls, ::testing::ValuesIn(kParticleCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Replacing resources checks the resource and the file before handing the
// file to the resource functions; the tool's own formats go to the
// functions that read them.
TEST(ActionCallsReplace, ChecksAndFormats) {
  const std::filesystem::path folder = MakeTestFolder("action_replace");
  for (const char* name : {"pic.png", "pic.vnspr", "back.vnbck", "tune.wav"})
    std::ofstream(folder / name) << "x";
  const std::string dir = folder.string() + "/";
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    // An owned string, because the expected text contains the folder's path, which is known only
    // at run time.
    std::string trace;
    std::vector<std::string> errors;
  };
  // The paths are written inside quotes because the argument is evaluated as an expression. For an
  // image, the trailing 2 3 is the origin sprite 0 already has, carried over to the replacement,
  // while the tool's own formats get just the index and the file. Sprite 4 does not exist although
  // its file does, and none.png is not among the files written above; both cases must end with an
  // error and no call.
  const Case cases[] = {
      {"image", {Act("action_replace_sprite", {"0", "'" + dir + "pic.png'", "4"})},
       "call 0 " + dir + "pic.png 4 0 0 2 3", {}},
      {"own_sprite_file", {Act("action_replace_sprite", {"0", "'" + dir + "pic.vnspr'", "1"})},
       "call 0 " + dir + "pic.vnspr", {}},
      {"own_background_file", {Act("action_replace_background", {"0", "'" + dir + "back.vnbck'"})},
       "call 0 " + dir + "back.vnbck", {}},
      {"sound", {Act("action_replace_sound", {"0", "'" + dir + "tune.wav'"})}, "call 0 " + dir + "tune.wav 0 1",
       {}},
      {"missing_resource", {Act("action_replace_sprite", {"4", "'" + dir + "pic.png'", "1"})}, "",
       {"Trying to replace non-existing resource."}},
      {"missing_file", {Act("action_replace_background", {"0", "'" + dir + "none.png'"})}, "",
       {"File does not exist."}},
  };
  for (const Case& c : cases) {
    // All cases share one test, so this adds the case name to a failure message.
    SCOPED_TRACE(c.name);
    DelegationCase d{c.name, c.actions,
                     {{"sprite_replace"}, {"sprite_replace_sprite"}, {"background_replace"},
                      {"background_replace_background"}, {"sound_replace"}},
                     c.trace.c_str(), c.errors};
    // A new game for each case keeps traces, errors and replaced resources from reaching the next
    // one.
    CaseGame g(d);
    g.game.Start();
    EXPECT_EQ(g.game.TakeTrace(), c.trace);
    EXPECT_EQ(g.game.Errors, c.errors);
  }
}

}  // namespace
}  // namespace vorlan::test
