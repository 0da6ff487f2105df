// Preparing actions: variable and code actions become code, arguments
// become values or compiled expressions, compile errors name the action,
// and function names resolve to scripts and built-in functions.
#include <gtest/gtest.h>

#include "code/code.h"
#include "code/code_test_support.h"
#include "resources/action_compile.h"

namespace vorlan {
namespace {

// RunCode checks the code pointer before dereferencing it. A fatal check in a helper leaves the
// helper alone, so the calling test still goes on to its own checks.
class ActionCompile : public testing::CodeFixture {
 protected:
  // Runs the action's compiled code for self.
  void RunCode(CAction& a) {
    ASSERT_NE(a.Code, nullptr);
    RValue result;
    ASSERT_TRUE(state().Execute(&self(), &self(), *a.Code, result)) << state().LastErrorText();
  }
};

// Appends an action to the event and fills it the way a loaded one would be, with all three counts
// equal to the number of arguments. The event owns the action; the returned reference survives
// later additions because the list holds pointers, not the actions themselves. The arguments must
// fit the action's fixed slots, as nothing here checks their number.
CAction& Plain(CEvent& event, int32_t kind, std::vector<std::pair<int32_t, std::string>> args) {
  event.Actions.push_back(std::make_unique<CAction>());
  CAction& a = *event.Actions.back();
  a.Kind = kind;
  a.ExecuteKind = kind == action_kind::kNormal ? execute_kind::kFunction : execute_kind::kCode;
  a.ArgumentCount = a.StoredKindCount = a.StoredTextCount = static_cast<int32_t>(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    a.ArgumentKinds[i] = args[i].first;
    a.ArgumentTexts[i] = args[i].second;
  }
  return a;
}

// A variable action stores a name and a value. Compiling turns it into a normal action with code
// and no arguments, so running it needs no special case for variables.
TEST_F(ActionCompile, VariableActionsBecomeAssignments) {
  struct Case {
    bool relative;
    const char* want;
  };
  for (const Case& c : {Case{false, "5"}, Case{true, "15"}}) {
    // Reset on each round: the relative case must add 5 to 10 and get 15, not build on the result
    // of the round before.
    Run("score = 10;");
    CEvent event;
    CAction& a = Plain(event, action_kind::kVariable, {{0, "score"}, {0, "5"}});
    a.Relative = c.relative;
    std::string error;
    ASSERT_TRUE(CompileAction(a, state(), error)) << error;
    EXPECT_EQ(a.Kind, action_kind::kNormal);
    EXPECT_EQ(a.ArgumentCount, 0);
    // The source text is dropped once the compiled code exists.
    EXPECT_TRUE(a.CodeText.empty());
    RunCode(a);
    EXPECT_EQ(Var("score"), testing::Describe(RValue(std::stod(c.want)))) << c.relative;
  }
}

// A code action carries its source in argument 0. Compiling moves that into Code, empties the text
// and leaves a normal action.
TEST_F(ActionCompile, CodeActionsRunTheirFirstArgument) {
  CEvent event;
  AddCodeAction(event, "lives = 3;");
  CAction& a = *event.Actions[0];
  std::string error;
  ASSERT_TRUE(CompileAction(a, state(), error)) << error;
  EXPECT_EQ(a.Kind, action_kind::kNormal);
  EXPECT_TRUE(a.ArgumentTexts[0].empty());
  RunCode(a);
  EXPECT_EQ(Var("lives"), testing::Describe(RValue(3.0)));
}

// For the string-or-expression kind, a leading quote selects an expression, and other text, empty
// text included, is taken literally. An expression without variables is worked out at once, so 1 +
// 2 is stored as 3, whereas x + 1 has to keep compiled code for each run.
TEST_F(ActionCompile, ArgumentsBecomeValuesOrExpressions) {
  struct Case {
    const char* what;
    int32_t kind;
    const char* text;
    int32_t want_kind;
    RValue want_value;  // for constants
  };
  const Case cases[] = {
      {"quoted text is an expression", argument_kind::kStringOrExpression, "'hi'", argument_kind::kConstant,
       RValue::String("hi")},
      {"double quotes too", argument_kind::kStringOrExpression, "\"a\" + \"b\"", argument_kind::kConstant,
       RValue::String("ab")},
      {"unquoted text is a string", argument_kind::kStringOrExpression, "hi", argument_kind::kConstant,
       RValue::String("hi")},
      {"empty text is a string", argument_kind::kStringOrExpression, "", argument_kind::kConstant,
       RValue::String("")},
      {"string kind", argument_kind::kString, "1 + 2", argument_kind::kConstant, RValue::String("1 + 2")},
      {"font string kind", argument_kind::kFontString, "Arial", argument_kind::kConstant, RValue::String("Arial")},
      {"constant expression folds", argument_kind::kExpression, "1 + 2", argument_kind::kConstant, RValue(3.0)},
      {"other kinds are expressions", 5, "4 * 2", argument_kind::kConstant, RValue(8.0)},
      {"a variable stays an expression", argument_kind::kExpression, "x + 1", argument_kind::kExpression,
       RValue()},
  };
  for (const Case& c : cases) {
    CEvent event;
    // The case goes into slot 1 behind a plain 1, so the checks also show that every argument is
    // handled by its own kind and not by that of the first.
    CAction& a = Plain(event, action_kind::kNormal, {{0, "1"}, {c.kind, c.text}});
    std::string error;
    ASSERT_TRUE(CompileAction(a, state(), error)) << c.what << ": " << error;
    EXPECT_EQ(a.ArgumentKinds[1], c.want_kind) << c.what;
    EXPECT_TRUE(a.ArgumentTexts[1].empty()) << c.what;
    // An argument ends up as a value or as code, never both in these cases; the kind tells the
    // reader which of the two to use.
    if (c.want_kind == argument_kind::kConstant) {
      EXPECT_TRUE(a.ArgumentValues[1].ExactlyEquals(c.want_value)) << c.what;
      EXPECT_EQ(a.ArgumentCodes[1], nullptr) << c.what;
    } else {
      EXPECT_NE(a.ArgumentCodes[1], nullptr) << c.what;
    }
    EXPECT_EQ(a.Code, nullptr) << "a function action has no code";
  }
}

// The message starts with the failing part and a carriage return, followed by the compiler's own
// text. Only the beginning is compared, as rfind with position 0 matches nowhere but at the start.
TEST_F(ActionCompile, CompileErrorsNameTheirPart) {
  CEvent event;
  AddCodeAction(event, "x = ;");
  std::string error;
  EXPECT_FALSE(CompileAction(*event.Actions[0], state(), error));
  EXPECT_EQ(error.rfind("COMPILATION ERROR in code action\r", 0), 0u) << error;
  // Something has to follow the heading, or the user would learn where the error is but not what
  // it is.
  EXPECT_GT(error.size(), std::string("COMPILATION ERROR in code action\r").size());

  // Arguments are counted from 0 in the message, so the unclosed bracket in the third one is
  // reported as argument 2.
  CAction& a = Plain(event, action_kind::kNormal, {{0, "1"}, {0, "2"}, {0, "(3"}});
  // Cleared so that the message of the code action cannot be mistaken for the new one.
  error.clear();
  EXPECT_FALSE(CompileAction(a, state(), error));
  EXPECT_EQ(error.rfind("COMPILATION ERROR in argument 2\r", 0), 0u) << error;
}

// Compiling a table stops at the first failure and reports it once, with the event kind, owner,
// number and action index needed to find it.
TEST_F(ActionCompile, WholeTablesReportTheFirstFailureWithItsPlace) {
  ObjectTable objects("object");
  objects.Add();
  objects.Add();
  objects.Add();
  // Leaves a gap at index 0: the compiler has to pass over a deleted object, and the others keep
  // their indices 1 and 2.
  objects.Delete(0);
  AddCodeAction(*objects.Get(1)->GetEvent(event_kind::kCreate, 0), "a = 1;");
  AddCodeAction(*objects.Get(2)->GetEvent(event_kind::kAlarm, 4), "b = 2;");
  AddCodeAction(*objects.Get(2)->GetEvent(event_kind::kAlarm, 4), "b = ;");
  // A second broken action, in an event compiled after the alarm; it must not be reported.
  AddCodeAction(*objects.Get(2)->GetEvent(event_kind::kDraw, 0), "c = ;");
  std::vector<ActionContext> reported;
  auto report = [&](const ActionContext& c, const std::string&) { reported.push_back(c); };
  EXPECT_FALSE(CompileObjectActions(objects, state(), report));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].EventKind, event_kind::kAlarm);
  EXPECT_EQ(reported[0].Owner, 2);
  EXPECT_EQ(reported[0].Number, 4);
  // Actions are counted from 0 within their event: b = 2 is action 0 and the broken one is action
  // 1.
  EXPECT_EQ(reported[0].ActionIndex, 1);
  // Work done before the failure stays: object 1 came earlier and has its code.
  EXPECT_NE(objects.Get(1)->GetActiveEvent(event_kind::kCreate, 0)->Actions[0]->Code, nullptr);

  TimeLineTable time_lines("timeline");
  time_lines.Add();
  time_lines.Add();
  // AddMoment takes the step and returns the index into Moments, hence the lookup around it.
  AddCodeAction(*time_lines.Get(1)->Moments[static_cast<size_t>(time_lines.Get(1)->AddMoment(30))], "ok = 1;");
  AddCodeAction(*time_lines.Get(1)->Moments[static_cast<size_t>(time_lines.Get(1)->AddMoment(60))], "bad = ;");
  reported.clear();
  EXPECT_FALSE(CompileTimeLineActions(time_lines, state(), report));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].EventKind, event_kind::kTimeLineMoment);
  EXPECT_EQ(reported[0].Owner, 1);
  // Number is the step of the moment, 60, and not its index in the list, which would be 1.
  EXPECT_EQ(reported[0].Number, 60);
  EXPECT_EQ(reported[0].ActionIndex, 0);

  // Emptying the broken moment is enough to make the same table compile, so a failed try does not
  // block another.
  time_lines.Get(1)->ClearMoment(60);
  EXPECT_TRUE(CompileTimeLineActions(time_lines, state(), report));
}

// A script hides a built-in function of the same name, and names must match in letter case.
// Scripts and built-in functions share one number range: a script's number is its index plus
// kFirstScriptFunctionId.
TEST_F(ActionCompile, FunctionNamesResolveScriptsFirst) {
  // The null function pointer does no harm here because the test looks names up and never calls
  // them.
  int32_t builtin = state().Functions.RegisterFunction("test_action_fn", nullptr, 2);
  state().Functions.RegisterFunction("test_shadowed", nullptr, 0);
  AddScript("scr_step", "return 1;");
  int32_t shadow = AddScript("test_shadowed", "return 2;");
  ObjectTable objects;
  objects.Add();
  CEvent& event = *objects.Get(0)->GetEvent(event_kind::kStep, 0);
  struct Case {
    const char* name;
    int32_t execute;
    int32_t want;
  };
  const Case cases[] = {
      {"test_action_fn", execute_kind::kFunction, builtin},
      {"scr_step", execute_kind::kFunction, kFirstScriptFunctionId + 0},
      {"test_shadowed", execute_kind::kFunction, kFirstScriptFunctionId + shadow},
      {"Test_Action_Fn", execute_kind::kFunction, -1},
      {"nowhere", execute_kind::kNothing, -1},
      {"", execute_kind::kCode, -1},
  };
  for (const Case& c : cases) {
    // Added in the order of the cases, so that Actions[i] belongs to cases[i] in the check below.
    CAction& a = Plain(event, action_kind::kNormal, {});
    a.FunctionName = c.name;
    a.ExecuteKind = c.execute;
  }
  TimeLineTable time_lines;
  time_lines.Add();
  CAction& moment_action = Plain(*time_lines.Get(0)->Moments[static_cast<size_t>(time_lines.Get(0)->AddMoment(1))],
                                 action_kind::kNormal, {});
  moment_action.FunctionName = "gone";
  std::vector<std::string> messages;
  ResolveActionFunctions(objects, time_lines, state(), [&](const std::string& m) { messages.push_back(m); });
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(event.Actions[i]->FunctionIndex, cases[i].want) << cases[i].name;
  EXPECT_EQ(moment_action.FunctionIndex, -1);
  // Objects are reported before time lines. The name nowhere gives no message although it is
  // unknown, because its action does not execute a function; its index is still -1.
  EXPECT_EQ(messages, (std::vector<std::string>{"Failed to locate action function Test_Action_Fn",
                                                "Failed to locate action function gone"}));
}

}  // namespace
}  // namespace vorlan
