// Running action lists: questions with not and else, blocks, repeat, exit,
// applies-to, the relative flag, and lists freed while they run.
#include <gtest/gtest.h>

#include "actions/action_json.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Actions as the project writes them.
std::string T(const std::string& text) {
  return R"({"function": "trace", "arguments": [{"kind": "string", "text": ")" + text + R"("}]})";
}
std::string Q(const std::string& value, bool negate = false) {
  return R"({"function": "answer", "question": true, "not": )" + std::string(negate ? "true" : "false") +
         R"(, "arguments": [{"kind": "expression", "text": ")" + value + R"("}]})";
}

struct ListCase {
  const char* name;
  std::vector<std::string> actions;
  const char* trace;
};

class ActionLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(ActionLists, RunInTheirStructure) {
  const ListCase& c = GetParam();
  GameDef def;
  def.scripts = {"answer=return argument0;"};
  def.objects = {{"obj", {{"step", 0, "", ActionList(c.actions)}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}, {"room1"}};
  PlayedGame g(def, std::string("actions_") + c.name);
  g.Start();
  g.Step();
  EXPECT_EQ(g.TakeTrace(), c.trace);
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

const ListCase kListCases[] = {
    {"not_of_false", {Q("0", true), T("A"), T("B")}, "A | B"},
    {"not_of_true", {Q("1", true), T("A"), T("B")}, "B"},
    {"string_is_false", {Q("'yes'"), T("A"), T("B")}, "B"},
    {"true_takes_then", {Q("1"), T("A"), kElse, T("B"), T("C")}, "A | C"},
    {"false_takes_else", {Q("0"), T("A"), kElse, T("B"), T("C")}, "B | C"},
    // The else belongs to the question being decided.
    {"nested_questions", {Q("0"), Q("1"), T("A"), kElse, T("B")}, "B"},
    {"question_guards_block", {Q("0"), kBegin, T("A"), T("B"), kEnd, T("C")}, "C"},
    {"block_with_else", {Q("1"), kBegin, T("A"), Q("0"), T("X"), kEnd, kElse, T("B"), T("C")}, "A | C"},
    {"repeat_block", {Repeat("3"), kBegin, T("A"), T("B"), kEnd, T("C")}, "A | B | A | B | A | B | C"},
    {"repeat_zero", {Repeat("0"), kBegin, T("A"), T("B"), kEnd, T("C")}, "C"},
    {"repeat_rounds", {Repeat("2.5"), T("A"), T("C")}, "A | A | C"},
    {"exit_in_block", {kBegin, T("A"), kExit, T("B"), kEnd, T("C")}, "A"},
    {"exit_in_repeat", {Repeat("5"), kBegin, T("A"), kExit, kEnd, T("C")}, "A"},
    {"room_request_stops", {R"({"function": "room_goto_next"})", T("A")}, ""},
    {"stray_end_and_else", {kEnd, T("A"), kElse, T("B")}, "A | B"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ActionLists, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ActionTargets, AppliesToRelativeAndArguments) {
  GameDef def;
  def.scripts = {"answer=return argument0;", "show=trace(argument0, argument1, argument_relative, id);"};
  const std::string onEach =
      R"({"function": "show", "uses_applies_to": true, "applies_to": "obj_item", "may_be_relative": true,
          "relative": true, "arguments": [{"kind": "string", "text": "each"}, {"kind": "expression", "text": "x + 1"}]})";
  const std::string allTrue =
      R"({"function": "answer", "question": true, "uses_applies_to": true, "applies_to": "obj_item",
          "arguments": [{"kind": "expression", "text": "x < 25"}]})";
  const std::string noneTrue =
      R"({"function": "answer", "question": true, "uses_applies_to": true, "applies_to": "obj_none",
          "arguments": [{"kind": "expression", "text": "0"}]})";
  const std::string toOther =
      R"({"function": "show", "uses_applies_to": true, "applies_to": "other", "relative": true,
          "arguments": [{"kind": "string", "text": "other"}, {"kind": "expression", "text": "other.id"}]})";
  def.objects = {
      {"obj_item", {{"other", 10, "", ActionList({toOther})}}},
      {"obj_none", {}},
      {"obj_boss",
       {{"step", 0, "", ActionList({onEach, allTrue, T("all small"), noneTrue, T("none counts as true")})},
        {"step", 2, "with (obj_item) event_user(0);"}}},
  };
  def.rooms = {{"room0",
                {{"obj_item", 10, 0, "", 100001}, {"obj_item", 20, 0, "", 100002}, {"obj_boss", 30, 0, "", 100003}}}};
  PlayedGame g(def, "action_targets");
  g.Start();
  g.Step();
  // Arguments are evaluated for each instance the action applies to; the
  // relative flag reaches the function only when the action may be
  // relative. Applied to other, the other instance acts and sees self as
  // other.
  EXPECT_EQ(g.TakeTrace(),
            "each 11 1 100001 | each 21 1 100002 | all small | none counts as true | "
            "other 100001 0 100003 | other 100002 0 100003");
}

// A test stand-in for the resource functions that clear events and delete
// time lines: they hand what they free to the action runner first.
void ClearOwnEvent(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  Runner& runner = self.runner();
  const REventContext& context = runner.Events().Context();
  CObject* object = runner.Game()->Objects.Get(context.Object);
  CEvent* event = object->GetEvent(context.Kind, context.Number);
  runner.Events().Actions().Retire(*event);
  object->Events[static_cast<size_t>(context.Kind)].erase(context.Number);
  runner.Events().BuildEventLists();
}

void DeleteTimeLine(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  Runner& runner = self.runner();
  const int32_t index = static_cast<int32_t>(args[0].Real());
  if (CTimeLine* line = runner.Game()->TimeLines.Get(index)) runner.Events().Actions().Retire(*line);
  runner.Game()->TimeLines.Delete(index);
}

TEST(ActionLists, ListsFreedWhileTheyRunStopAtOnce) {
  GameDef def;
  def.time_lines = {{"tl", {{0, "trace('moment 0', id); drop_time_line(tl); trace('after drop');"},
                            {1, "trace('moment 1')"}}}};
  def.objects = {
      {"obj_a",
       {{"step", 0, "", ActionList({T("A1"), R"({"function": "clear_own_event"})", T("A2")})},
        {"create", 0, "timeline_index = tl; timeline_running = true;"}}},
      {"obj_b", {{"step", 0, "trace('B step');"}}, "obj_a"},
  };
  def.rooms = {{"room0", {{"obj_a", 0, 0, "", 100001}, {"obj_a", 0, 0, "", 100002}, {"obj_b", 0, 0, "", 100003}}}};
  def.functions = {{"clear_own_event", ClearOwnEvent}, {"drop_time_line", DeleteTimeLine}};
  PlayedGame g(def, "freed_lists");
  g.Start();
  g.Step();
  // The first moment deletes its own time line: its remaining code still
  // finishes (it is running), nothing after it does, and the other
  // instances find no time line. The step event clears itself in the first
  // instance: the second instance no longer has it, and obj_b keeps its own.
  EXPECT_EQ(g.TakeTrace(), "moment 0 100001 | after drop | A1 | B step");
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "B step");
}

}  // namespace
}  // namespace vorlan::test
