// How action lists run: skipping nested structures, repeat with questions,
// exit deep inside, the action index, variable and code actions with
// arguments, and questions and actions applied to objects.
#include <gtest/gtest.h>

#include "actions/action_json.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

std::string T(const std::string& text) { return Act("trace", {"$" + text}); }
std::string Q(const std::string& value, ActionOptions o = {}) {
  o.question = true;
  return Act("answer", {value}, o);
}

struct StructureCase {
  const char* name;
  std::vector<std::string> actions;
  const char* trace;
};

class ActionStructure : public ::testing::TestWithParam<StructureCase> {};

// obj_main (id 100010, at x 0) runs the list in its step event; obj_item
// has instances 100001 at x 10 and 100002 at x 30; obj_empty has none.
TEST_P(ActionStructure, Runs) {
  const StructureCase& c = GetParam();
  GameDef def;
  def.scripts = {"answer=return argument0;", "show=trace(argument0, id);", "hop=trace('hop', id); room_goto_next();"};
  def.objects = {{"obj_main", {{"step", 0, "", ActionList(c.actions)}}}, {"obj_item", {}}, {"obj_empty", {}}};
  def.rooms = {{"room0", {{"obj_item", 10, 0, "", 100001}, {"obj_item", 30, 0, "", 100002},
                          {"obj_main", 0, 0, "", 100010}}},
               {"room1"}};
  PlayedGame g(def, std::string("action_structure_") + c.name);
  g.Start();
  g.Step();
  EXPECT_EQ(g.TakeTrace(), c.trace);
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

const ActionOptions kOnItems{.appliesTo = "obj_item"};
const ActionOptions kOnEmpty{.appliesTo = "obj_empty"};

const StructureCase kStructureCases[] = {
    {"false_question_skips_nested_blocks",
     {Q("0"), kBegin, Q("1"), kBegin, T("A"), kEnd, T("B"), kEnd, kElse, T("C")}, "C"},
    {"false_question_skips_repeat_with_block", {Q("0"), Repeat("2"), kBegin, T("A"), kEnd, T("B")}, "B"},
    {"repeat_of_question_and_action", {Repeat("2"), Q("1"), T("A"), T("B")}, "A | A | B"},
    {"repeat_of_false_question", {Repeat("2"), Q("0"), T("A"), T("B")}, "B"},
    // The repeat steps over the question and its action only; the else is
    // then reached on its own, does nothing, and what follows runs once more.
    {"repeat_of_question_with_else", {Repeat("2"), Q("0"), T("A"), kElse, T("B"), T("C")}, "B | B | B | C"},
    {"repeat_from_expression", {Repeat("1 + 1"), T("A")}, "A | A"},
    {"repeat_negative", {Repeat("-3"), T("A"), T("B")}, "B"},
    {"exit_deep_inside", {Repeat("3"), kBegin, T("A"), Q("1"), kBegin, kExit, kEnd, T("B"), kEnd, T("C")}, "A"},
    {"exit_behind_false_question", {Q("0"), kExit, T("A")}, "A"},
    {"action_index", {Code("trace(event_action)"), kBegin, Code("trace(event_action)"), kEnd,
                      Repeat("1"), Code("trace(event_action)")},
     "0 | 2 | 5"},
    {"variable_action", {R"({"kind": "variable", "relative": true, "arguments": [{"kind": "expression", "text": "x"},
                           {"kind": "expression", "text": "5"}]})",
                         R"({"kind": "variable", "arguments": [{"kind": "expression", "text": "y"},
                           {"kind": "expression", "text": "x * 2"}]})",
                         Code("trace(x, y)")},
     "5 10"},
    // Arguments reach the code as argument0..; they and the relative flag
    // are put back afterwards.
    {"code_with_arguments",
     {R"J({"execute": "code", "code_text": "trace(argument0, argument1, argument_relative)", "may_be_relative": true,
          "relative": true, "arguments": [{"kind": "expression", "text": "id - 100000"}, {"kind": "string", "text": "s"}]})J",
      Code("trace(argument0, argument_relative)")},
     "10 s 1 | 0 0"},
    {"relative_ignored_unless_allowed",
     {R"J({"execute": "code", "code_text": "trace(argument_relative)", "relative": true})J"}, "0"},
    {"question_with_nothing_to_run", {R"({"question": true, "not": true})", T("A"), kElse, T("B")}, "A"},
    {"question_with_code", {R"({"execute": "code", "code_text": "return 1", "question": true})", T("A")}, "A"},
    {"each_instance_answers", {Q("x < 25", kOnItems), T("all"), kElse, T("not all")}, "not all"},
    {"no_instance_to_answer", {Q("0", kOnEmpty), T("empty counts as true")}, "empty counts as true"},
    {"action_on_no_instances", {Act("show", {"$each"}, kOnEmpty), T("after")}, "after"},
    {"action_on_own_object", {Act("show", {"$each"}, {.appliesTo = "obj_main"})}, "each 100010"},
    {"room_request_stops_the_instances", {Act("hop", {}, kOnItems), T("after")}, "hop 100001"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ActionStructure, ::testing::ValuesIn(kStructureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Applied to the object of self, the action runs once for every instance of
// it, self included, in each instance's own event.
TEST(ActionStructureTargets, ObjectOfSelfRunsForEachInstance) {
  GameDef def;
  def.scripts = {"show=trace(argument0, id);"};
  def.objects = {
      {"obj", {{"step", 0, "", ActionList({Act("show", {"id"}, {.appliesTo = "obj"})})}}},
      {"obj_child", {}, "obj"},
  };
  def.rooms = {{"room0", {{"obj", 0, 0, "", 100001}, {"obj_child", 0, 0, "", 100002}}}};
  PlayedGame g(def, "action_structure_own_object");
  g.Start();
  g.Step();
  // obj_child inherits the step event; the action reaches both instances,
  // the child through its parent.
  EXPECT_EQ(g.TakeTrace(), "100001 100001 | 100002 100002 | 100001 100001 | 100002 100002");
}

}  // namespace
}  // namespace vorlan::test
