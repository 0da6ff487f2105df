// Whole games that exercise the language: scripts and their argument slots,
// with over shrinking lists, globalvar and var, game constants, triggers,
// runtime errors with their headings and the error log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "code/code_state.h"
#include "runtime/game_loop.h"
#include "runtime/game_setup.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

TEST(LanguageGame, ScriptsWithGlobalsAndConstants) {
  GameDef def;
  // Scripts are given as name=code. sum_to needs its own argument0 and rest in each call: the sum
  // from 10 down to 1 is 55 only if inner calls leave the slots of the outer ones alone.
  def.scripts = {
      "add=return argument0 + argument1;",
      "sum_to=if (argument0 <= 0) return 0; var rest; rest = sum_to(argument0 - 1); return argument0 + rest;",
      "show_args=return string(argument0) + string(argument[1]) + string(argument2);",
      "bump=total += argument0; return total;",
  };
  // Later constants see earlier ones: twice uses the game's c_red, 5, and becomes 10. The value of
  // broken_ref fails and is kept as the string ERROR, which the create event prints.
  def.constants = {{"c_red", "5"}, {"twice", "c_red * 2"}, {"broken_ref", "nothing_here + 1"}};
  // Each item takes the number of items so far, itself included, as its tag, so the tags are 1, 2
  // and 3 and bump adds up to 6. In the last outer with, the first item destroys the two with a
  // greater tag, and the loop must pass over them: one visit, one item left.
  def.objects = {
      {"obj_main",
       {{"create", 0,
         "trace(add(2, 3), sum_to(10), show_args('a', 'b'));\n"
         "trace(script_execute(add, 4, 5), execute_string('return add(argument0, 1)', 41));\n"
         "trace(c_red, twice, broken_ref, c_blue);\n"
         "globalvar total; total = 0;\n"
         "var i; for (i = 0; i < 3; i += 1) instance_create(0, 0, obj_item);\n"
         "with (obj_item) { bump(tag); with (other) trace('other is main', object_index == obj_main); }\n"
         "trace(total, global.total, variable_global_get('total'));\n"
         "with (obj_item) { trace('visit', tag); with (obj_item) if (tag > other.tag) instance_destroy(); }\n"
         "trace('left', instance_number(obj_item));"}}},
      {"obj_item", {{"create", 0, "tag = instance_number(obj_item);"}}},
  };
  def.rooms = {{"room0", {{"obj_main", 0, 0}}}};
  PlayedGame g(def, "lang_scripts");
  g.Start();
  EXPECT_EQ(g.TakeTrace(),
            "5 55 ab0 | 9 42 | 5 10 ERROR 16711680 | other is main 1 | other is main 1 | other is main 1 | "
            "6 6 6 | visit 1 | left 1");
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

// The operators, conversions, arrays and switch as a game's events run
// them: code stored by the builder, compiled at start, arrays that live on
// the instance from one event to the next.
TEST(LanguageGame, OperatorsConversionsArraysAndSwitch) {
  GameDef def;
  // outer(4) sets its argument0 to 40 and calls inner with three arguments. Back in outer,
  // argument0 is still 40 and argument[2], which was not passed, reads 0, so the result is 40.
  def.scripts = {
      "outer=argument0 = argument0 * 10; inner(1, 2, 3); return argument0 + argument[2];",
      "inner=return argument2;",
  };
  // In the for loop k = 0 falls through to give ab and then 0, k = 1 gives b1, and 2, 3 and 4 give
  // d each, since default stands before case 3 and its continue skips string(k): ab0b1ddd. -5 >>
  // 62 keeps the top two of 64 bits and is 3. string writes whole numbers without decimals and the
  // others with two. v = 'x' replaces v[0] and leaves v[1].
  def.objects = {
      {"obj_main",
       {{"create", 0,
         "trace(7 div 2, -7 div 2, 7 mod -2, -7 mod 2, string(5.5 mod 2), 10000000000 div 3, 10000000000 mod 3);\n"
         "trace(1 + 2 * 3 - 4 / 2, 2 + 3 << 1, 1 | 2 & 3, 5 ^ 1, ~0, -5 >> 62, 1 << 64, 3 * 'ab');\n"
         "trace(3 == 3.00000000000001, 'ab' < 'abc', 'abc' < 'abd', !0.4, 2 xor 0, 1 and 0.5 or 0);\n"
         "trace(string(0.5), string(-2.333), string(1000000000000000), string(123456789.987), real(' 12.5e1 '), real(''));\n"
         "trace(real('1,5'), execute_string(\"return 'a' + 1\"), 'after');\n"
         "a[0] = 'zero'; a[3] = 3; a[2, 5] = 25;\n"
         "trace(a, a[0, 0], a[3], a[0, 3], a[2, 5], a[2, 4]);\n"
         "var v; v[1] = 5; v = 'x'; global.g[1, 1] = 7;\n"
         "trace(v, v[1], global.g[1, 1], variable_global_array2_get('g', 1, 1));\n"
         "var k; out = '';\n"
         "for (k = 0; k < 5; k += 1) {\n"
         "  switch (k) {\n"
         "    case 0: out += 'a';\n"
         "    case 1: out += 'b'; break;\n"
         "    default: out += 'd'; continue;\n"
         "    case 3: out += 'never';\n"
         "  }\n"
         "  out += string(k);\n"
         "}\n"
         "switch ('x' + 'y') { case 'xy': r = 'string'; break; default: r = 'none'; }\n"
         "switch (1) { case '1': r2 = 'string'; break; case 1.0: r2 = 'real'; }\n"
         "switch (0.1 + 0.2) { case 0.3: r3 = 'close'; break; default: r3 = 'exact'; }\n"
         "trace(out, r, r2, r3, outer(4), argument0);"},
        {"step", 0,
         "trace(a[2, 5] + a[3], a, variable_local_exists('v'), variable_local_exists('out'));\n"
         "trace(a[7]);"}}},
  };
  def.rooms = {{"room0", {{"obj_main", 0, 0}}}};
  PlayedGame g(def, "lang_operators");
  g.Start();
  EXPECT_EQ(g.TakeTrace(),
            "3 -3 1 -1 1.50 3333333333 1 | "
            "5 10 3 4 -1 3 0 ababab | "
            "1 1 1 1 1 1 | "
            "0.50 -2.33 1000000000000000 123456790.00 125 0 | "
            "0 0 after | "
            "zero zero 3 3 25 0 | "
            "x 5 7 7 | "
            "ab0b1ddd string real exact 40 0");
  // The indexing below needs both entries. Neither error stops the create code: the failing real
  // and execute_string calls give 0, and the trace goes on to the last line.
  ASSERT_EQ(g.Errors.size(), 2u) << testing::PrintToString(g.Errors);
  EXPECT_NE(g.Errors[0].find("Error in function real()."), std::string::npos) << g.Errors[0];
  // Folded at compile time, so it is the text's compile error that shows.
  EXPECT_EQ(g.Errors[1].rfind("COMPILATION ERROR in string to be executed\r", 0), 0u) << g.Errors[1];
  EXPECT_NE(g.Errors[1].find("Wrong type of arguments to +."), std::string::npos) << g.Errors[1];
  g.Errors.clear();
  // The array a was set in the create event and is read again here: 25 + 3 is 28. v was a var of
  // that event and is gone, while out belongs to the instance.
  g.Step();
  // The read past the array's end stops the step's code before its trace.
  EXPECT_EQ(g.TakeTrace(), "28 zero 0 1");
  ASSERT_EQ(g.Errors.size(), 1u);
  EXPECT_NE(g.Errors[0].find("Unknown variable a or array index out of bounds"), std::string::npos) << g.Errors[0];
}

TEST(LanguageGame, TriggersRaiseTheirEventWhileTheConditionHolds) {
  GameDef def;
  // After the name and condition come the moment of the test and a constant for the trigger's
  // index: tr_many reads 0. The condition of quiet returns nothing, which counts as false, so its
  // event does not occur.
  def.triggers = {
      {"many", "return instance_number(obj_item) > 2;", "step", "tr_many"},
      {"quiet", "x = 1;", "begin_step", "tr_quiet"},
      {"broken", "return missing_var;", "end_step", ""},
  };
  // obj_item has no events of its own and takes the trigger events from its parent obj_base;
  // object_index is still obj_item, hence the 1 after many.
  def.objects = {
      {"obj_base", {{"trigger", 0, "trace('many', object_index == obj_item, tr_many)"},
                    {"trigger", 1, "trace('quiet')"},
                    {"trigger", 2, "trace('broken')"}}},
      {"obj_item", {}, "obj_base"},
      {"obj_spawner", {{"step", 0, "instance_create(0, 0, obj_item);"}}},
  };
  def.rooms = {{"room0", {{"obj_spawner", 0, 0}}}};
  PlayedGame g(def, "lang_triggers");
  g.Start();
  g.Step(2);
  EXPECT_EQ(g.TakeTrace(), "");
  // Three items when the third step's normal-step triggers are tested (its
  // step events come after them).
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "");
  // The spawner adds one item per step, after the test, so the condition first finds more than two
  // items in this fourth step. Each of the three runs the event once.
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "many 1 0 | many 1 0 | many 1 0");
  // The broken condition reports for each instance and raises nothing.
  ASSERT_FALSE(g.Errors.empty());
  // rfind with start 0 can match at the beginning alone, so this tests how the text starts.
  EXPECT_EQ(g.Errors.front().rfind("ERROR in trigger broken\r\n", 0), 0u) << g.Errors.front();
  EXPECT_EQ(g.runner().Code().Errors.LastErrorMessage.rfind("ERROR in trigger broken\r\n", 0), 0u);
}

TEST(LanguageGame, RuntimeErrorsAreHeadedRecordedAndLogged) {
  GameDef def;
  def.settings = {{"WriteErrors", true}, {"DisplayErrors", false}};
  def.scripts = {"bad=return 1 + missing_thing;"};
  // done is stored before the statement that ends the code, so each step takes the next branch:
  // bad() stops the first step, the second leaves by exit, and the third sets error_occurred to 0
  // before show_error sets it again. That is why the last trace is step 3 1.
  def.objects = {{"obj_main",
                  {{"create", 0, "done = 0;"},
                   {"step", 0,
                    "trace('step', done, error_occurred);\n"
                    "if (done == 0) { done = 1; x = bad(); }\n"
                    "if (done == 1) { done = 2; exit; }\n"
                    "if (done == 2) { done = 3; error_occurred = 0; show_error('custom', false); }"}}}};
  def.rooms = {{"room0", {{"obj_main", 0, 0}}}};
  PlayedGame g(def, "lang_errors");
  const std::string log = MakeTestFolder("lang_errors_log") + "/game_errors.log";
  std::ofstream(log, std::ios::binary) << "old run";
  g.runner().Code().Errors.LogPath = log;
  g.Start();
  g.Step();
  const std::string first = g.runner().Code().Errors.LastErrorMessage;
  // The normal step's name has an empty step word before " Step Event".
  const std::string heading = "ERROR in\r\naction number 1\r\nof  Step Event\r\nfor object obj_main:\r\n\r\n";
  EXPECT_EQ(first.rfind(heading + "In script bad:\r", 0), 0u) << first;
  EXPECT_EQ(ReadFile(log), first + "\r\n\r\n\r\n");
  // Two steps but one new log entry: the second step has no error, and the third adds custom under
  // the same heading as the failed statement.
  g.Step(2);
  EXPECT_EQ(g.TakeTrace(), "step 0 0 | step 1 1 | step 2 1");
  EXPECT_EQ(g.runner().Code().Errors.LastErrorMessage, heading + "custom");
  EXPECT_EQ(ReadFile(log), first + "\r\n\r\n\r\n" + heading + "custom\r\n\r\n\r\n");
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "step 3 1");
}

TEST(LanguageGame, EveryErrorEndsTheGameWhenTheSettingsSaySo) {
  GameDef def;
  def.settings = {{"AbortOnErrors", true}, {"DisplayErrors", false}};
  // The recursion has no end of its own and is stopped by a depth limit, which raises an error;
  // AbortOnErrors makes that error end the game.
  def.scripts = {"forever=return forever() + 1;"};
  def.objects = {{"obj_main",
                  {{"create", 0, "steps = 0;"},
                   {"step", 0, "steps += 1; trace('step', steps); if (steps == 3) x = forever();"}}}};
  def.rooms = {{"room0", {{"obj_main", 0, 0}}}};
  PlayedGame g(def, "lang_abort");
  // False because the game ends in its third step, before the ten asked for.
  EXPECT_FALSE(g.Play(10));
  EXPECT_EQ(g.TakeTrace(), "step 1 | step 2 | step 3");
  const std::string last = g.runner().Code().Errors.LastErrorMessage;
  EXPECT_NE(last.find("Recursion too deep."), std::string::npos);
  EXPECT_TRUE(g.runner().Code().Errors.Aborting);
}

// Constants are evaluated for a stand-in instance: a game without any
// object defines them too. There is no other instance then, so a value that
// reads through other fails like a read of a variable never set. A value
// text that does not compile stops.
TEST(LanguageGame, GameConstantsNeedNoObjectAndStopAtAnInvalidOne) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> constants;
    bool uninitializedAsZero;
    bool defined;
    std::string message;
    std::string values;  // of the constants, in order, when defined
  };
  // k is x + 3 with x at 0, so 3, and twice is 6. A value that fails becomes the string ERROR,
  // which later constants can use: after is ERRORx. With uninitialized reads as 0, other.x + 4 is
  // 4. A bad name or text gives one message and makes DefineGameConstants return false.
  const std::vector<Case> cases = {
      {{{"k", "x + 3"}, {"twice", "k * 2"}, {"  spaced\t", "'s'"}, {"c_red", "5"}}, false, true, "", "3 6 s 5"},
      {{{"ox", "other.x"}, {"oy", "-other.y + self.y"}, {"ov", "other.v"}, {"sx", "self.x + 1"}, {"m", "m2 + 1"},
        {"after", "ox + 'x'"}},
       false, true, "", "ERROR ERROR ERROR 1 ERROR ERRORx"},
      {{{"ox", "other.x + 4"}, {"ov", "other.v"}, {"m", "m2 + 1"}}, true, true, "", "4 0 1"},
      {{{"a", "1"}, {"b", "1 +"}}, false, false, "Value for constant b  is not valid.", ""},
      {{{"9lives", "1"}}, false, false, "Constant name 9lives  is not valid.", ""},
      {{{"a b", "1"}}, false, false, "Constant name a b  is not valid.", ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    GameDef def;
    def.constants = cases[i].constants;
    if (cases[i].uninitializedAsZero) def.settings = {{"TreatUninitializedAsZero", true}};
    def.rooms = {{"room0"}};
    GameData game = BuildGame(def, "lang_constants_" + std::to_string(i));
    Runner runner;
    // Drops the runtime errors of failing values; the messages compared below come through the
    // callback of DefineGameConstants.
    runner.SetRuntimeErrorSink([](const std::string&, bool) {});
    AttachGame(runner, game);
    std::vector<std::string> messages;
    EXPECT_EQ(DefineGameConstants(runner, [&messages](const std::string& m) { messages.push_back(m); }),
              cases[i].defined)
        << i;
    EXPECT_EQ(messages, cases[i].message.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{cases[i].message})
        << i;
    if (!cases[i].defined) continue;
    std::string values;
    for (const auto& [name, text] : cases[i].constants) {
      RValue v;
      // Constants are stored under the trimmed name: in the spaced entry b is 2 and e is 7, so 6
      // characters remain.
      size_t b = name.find_first_not_of(" \t"), e = name.find_last_not_of(" \t");
      ASSERT_TRUE(runner.Code().Constants.Find(name.substr(b, e - b + 1), v)) << name;
      values += (values.empty() ? "" : " ") + (v.IsString() ? v.StdString() : std::to_string(static_cast<int>(v.Real())));
    }
    EXPECT_EQ(values, cases[i].values) << i;
  }
}

}  // namespace
}  // namespace vorlan::test
