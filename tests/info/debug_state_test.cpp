// The debug window's state and commands, without a window: value texts,
// watches, code, speed, the information windows' texts and the run
// controls, on small games played in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "code/code_state.h"
#include "info/debug_state.h"
#include "info/info.h"
#include "input/input.h"
#include "platform/input_device.h"
#include "resources/room.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

using test::GameDef;
using test::PlayedGame;

// Drives CDebugState as the debug window would, and checks the texts and flags it leaves behind.
// The first tests cover the formatting of values and lines that the later texts are built from.
// Most of the others start the small game of KnownGame, put a CDebugState on its runner and
// compare watches, information windows and status texts after each command. The last one turns the
// direction round: the game's own code calls the run controls while it is being played.
TEST(DebugState, ValueTexts) {
  struct Case {
    RValue value;
    const char* text;
  };
  // Whole numbers print without a point, and the fractions here get 2, 4, 6 or 10 decimals: 2.5
  // becomes 2.50, 0.125 becomes 0.1250 and 0.00001 becomes 0.000010. A difference too small for
  // ten decimals vanishes, so 1.0000000000001 prints as 1, and negative zero loses its sign. A
  // string passes through unchanged, even with a number in it.
  const Case cases[] = {
      {RValue(1.0 / 3.0), "0.3333333333"},
      {RValue(0.25), "0.25"},
      {RValue(2.0), "2"},
      {RValue(-2.5), "-2.50"},
      {RValue(2.5), "2.50"},
      {RValue(0.125), "0.1250"},
      {RValue(0.00001), "0.000010"},
      {RValue(1.0000000000001), "1"},
      {RValue(-0.0), "0"},
      {RValue(1234567.0), "1234567"},
      {RValue(2.0 / 3.0), "0.6666666667"},
      {RValue::String("text 1.5"), "text 1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(DebugValueText(c.value), c.text) << c.text;
}

TEST(DebugState, ValueAndSeparatorLines) {
  // The name and its colon are padded to 20 columns. A name of 19 characters fills them exactly,
  // and a longer one is neither cut nor followed by a space.
  EXPECT_EQ(DebugValueLine("x", RValue(5.0)), "x:                  5\r\n");
  EXPECT_EQ(DebugValueLine("a_name_of_twenty_ch", RValue(1.0)), "a_name_of_twenty_ch:1\r\n");
  EXPECT_EQ(DebugValueLine("a_much_longer_variable_name", RValue(1.0)), "a_much_longer_variable_name:1\r\n");
  // The explicit length 3 keeps the zero byte inside the string; the line drops that byte and
  // keeps the text after it.
  EXPECT_EQ(DebugValueLine("s", RValue::String(std::string("a\0b", 3))), "s:                  ab\r\n");
  EXPECT_EQ(DebugSeparatorLine(), "________________________________\r\n");
}

// The ids, positions and values here are repeated in the expected texts of several tests, so a
// change must be carried through to them. The two boxes overlap on purpose: with 16 pixel sprites
// at 32 and 40, one point can lie on both or on the first alone.
GameDef KnownGame() {
  GameDef def;
  def.sprites = {{"spr_box", 16, 16}};
  def.objects = {{"obj_box", {{"create", 0, "hp = 3; name = \"box\";"}}, "", "spr_box"},
                 {"obj_plain", {{"create", 0, "global.alpha = 1.5; global.beta = \"text\";"}}}};
  def.rooms = {{"room_first",
                {{"obj_box", 32, 32, "", 100001}, {"obj_box", 40, 40, "", 100002}, {"obj_plain", 0, 0, "", 100003}}}};
  return def;
}

TEST(DebugState, WatchesAreEvaluatedAfterEveryChange) {
  PlayedGame g(KnownGame(), "debug_watches");
  g.Start();
  CDebugState state(g.runner());
  // There are two rows more than watches: one above the first watch, and the empty one at the end.
  // Watch i therefore sits in row i + 1.
  EXPECT_EQ(state.RowCount(), 2);
  state.AddWatch("");
  EXPECT_EQ(state.RowCount(), 2);
  state.AddWatch("1/3");
  state.AddWatch("global.alpha * 2");
  // An expression that does not compile is still kept as a watch, with the error as its value.
  state.AddWatch("1 +");
  // Change on the empty last row adds.
  state.ChangeWatch(state.RowCount() - 1, "\"a\" + \"b\"");
  ASSERT_EQ(state.RowCount(), 6);
  auto values = [&] {
    std::string out;
    for (const CDebugState::RWatch& w : state.Watches()) out += w.Expression + "=" + w.Value + ";";
    return out;
  };
  EXPECT_EQ(values(), "1/3=0.3333333333;global.alpha * 2=3;1 +=COMPILE ERROR;\"a\" + \"b\"=ab;");
  // Row 3 is the third watch, the broken one. The deletion of row 1 after it removes 1/3 and moves
  // the later watches up, so swapping the two calls would change a different watch.
  state.ChangeWatch(3, "0.25");
  state.DeleteWatch(1);
  state.DeleteWatch(state.RowCount() - 1);  // the empty row stays
  EXPECT_EQ(values(), "global.alpha * 2=3;0.25=0.25;\"a\" + \"b\"=ab;");
  // Watches follow the game: a later refresh shows the new value.
  g.runner().Code().Globals.List().SetValue(g.runner().Code().VariableIdOf("alpha"), 0, RValue(2.0));
  // The global was set directly in the runner's variable list, which the state does not notice by
  // itself; the refresh computes 2 * 2 = 4.
  state.Refresh();
  EXPECT_EQ(state.Watches()[0].Value, "4");

  const std::string folder = test::MakeTestFolder("debug_watch_files");
  const std::string file = folder + "/watches.txt";
  std::string error;
  ASSERT_TRUE(state.SaveWatches(file, error)) << error;
  // The list is emptied first so that what appears later can only come from the files.
  state.ClearWatches();
  EXPECT_EQ(state.RowCount(), 2);
  // The temporary stream is closed at the end of this statement, so the text is on disk before it
  // is loaded.
  std::ofstream(folder + "/more.txt", std::ios::binary) << "2.0\r\n\r\nx_unknown_name + \r\n";
  ASSERT_TRUE(state.LoadWatches(file, error)) << error;
  ASSERT_TRUE(state.LoadWatches(folder + "/more.txt", error)) << error;
  // Loading adds to the list instead of replacing it, so the second file's lines follow the
  // first's. A blank line in a file becomes a watch with empty text and value, although AddWatch
  // ignores an empty expression. Expressions keep their spelling, as 2.0 and the trailing space
  // show.
  EXPECT_EQ(values(),
            "global.alpha * 2=4;0.25=0.25;\"a\" + \"b\"=ab;2.0=2;=0;x_unknown_name + =COMPILE ERROR;");
  EXPECT_FALSE(state.LoadWatches(folder + "/missing.txt", error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(state.SaveWatches(folder + "/no/such/folder/w.txt", error));
}

TEST(DebugState, ExecuteCodeAndSetSpeed) {
  PlayedGame g(KnownGame(), "debug_execute");
  g.Start();
  CDebugState state(g.runner());
  // The result tells whether the code compiled. ExecuteText takes the code either way, as the
  // failing call below shows.
  EXPECT_TRUE(state.ExecuteCode("global.made = 7; with (obj_box) hp += 1;"));
  EXPECT_EQ(state.ExecuteText, "global.made = 7; with (obj_box) hp += 1;");
  state.AddWatch("global.made");
  // A new watch is evaluated as it is added, so no refresh is needed. The box's hp was 3 from its
  // create event and the executed code raised it to 4.
  state.AddWatch("(100001).hp");
  EXPECT_EQ(state.Watches()[0].Value, "7");
  EXPECT_EQ(state.Watches()[1].Value, "4");
  EXPECT_FALSE(state.ExecuteCode("x = ;"));
  EXPECT_EQ(state.ExecuteText, "x = ;");
  // Errors while the code runs are not shown.
  EXPECT_TRUE(state.ExecuteCode("y = undefined_variable_here + 1;"));
  EXPECT_EQ(g.Errors, std::vector<std::string>());

  EXPECT_EQ(state.CurrentSpeed(), 30);
  state.SetSpeed("45");
  EXPECT_EQ(g.runner().Loop().RoomSettings().Speed, 45);
  // Words, empty text, fractions and numbers too large for 32 bits leave the speed as it was,
  // while spaces around a whole number are accepted.
  for (const char* bad : {"fast", "", "4.5", "99999999999"}) {
    state.SetSpeed(bad);
    EXPECT_EQ(state.CurrentSpeed(), 45) << bad;
  }
  state.SetSpeed(" 12 ");
  EXPECT_EQ(state.CurrentSpeed(), 12);
}

TEST(DebugState, InformationWindowTexts) {
  PlayedGame g(KnownGame(), "debug_texts");
  g.Start();
  CDebugState state(g.runner());
  state.ShowInstances();
  EXPECT_EQ(state.InstancesWindow().Caption, "All Instances");
  // The columns are right-aligned, 6, 15 and 15 characters wide, and an object without a sprite
  // shows a placeholder.
  EXPECT_EQ(state.InstancesWindow().Text,
            "   Id     Object Name    Sprite Name\r\n"
            "____________________________________\r\n"
            "100001        obj_box        spr_box\r\n"
            "100002        obj_box        spr_box\r\n"
            "100003      obj_plain    <undefined>\r\n");

  state.ShowGlobals();
  const std::string globals = state.GlobalsWindow().Text;
  // Searching backwards from position 0 can only match at the start, so this checks that the text
  // begins with these lines.
  EXPECT_EQ(globals.rfind("mouse_x:            0\r\nmouse_y:            0\r\n", 0), 0u) << globals;
  EXPECT_NE(globals.find("keyboard_string:    \r\n" + DebugSeparatorLine() + "score:              0\r\n"),
            std::string::npos)
      << globals;
  EXPECT_NE(globals.find("room_speed:         30\r\nroom_persistent:    0\r\n"), std::string::npos);
  // The game's own globals come after the last built-in one, behind a separator.
  EXPECT_NE(globals.find("error_last:         \r\n" + DebugSeparatorLine() +
                         "alpha:              1.50\r\nbeta:               text\r\n"),
            std::string::npos)
      << globals;

  // The text may be an object's name or an instance id. Each call here opens one more window.
  ASSERT_TRUE(state.ShowLocals("obj_box"));
  ASSERT_TRUE(state.ShowLocals("100002"));
  ASSERT_TRUE(state.ShowLocals("100003"));
  // This refers to the list itself, so windows opened later are seen through it. A reference to a
  // single window could dangle when the list grows, which is why the first text is copied below.
  std::vector<RDebugInfoWindow>& locals = state.LocalWindows();
  ASSERT_EQ(locals.size(), 3u);
  EXPECT_EQ(locals[0].Caption, "Local Variables for obj_box");
  // A window opened by object name carries no instance id, and one opened by id carries a filler
  // in place of the name.
  EXPECT_EQ(locals[0].InstanceId, -1);
  EXPECT_EQ(locals[1].ObjectName, "##########");
  const std::string first = locals[0].Text;
  EXPECT_EQ(first.rfind("x:                  32\r\ny:                  32\r\n", 0), 0u) << first;
  EXPECT_NE(first.find("id:                 100001\r\nobject_index:       0\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("path_scale:         1\r\n" + DebugSeparatorLine() +
                       "hp:                 3\r\nname:               box\r\n"),
            std::string::npos)
      << first;
  EXPECT_NE(locals[1].Text.find("x:                  40\r\n"), std::string::npos);

  // The first instance goes: the object's window shows the next one, the
  // id's window that there is none.
  g.runner().Instances().Find(100001)->Destroyed = true;
  // An id without a living instance still opens a window. The same call also brings the open
  // windows up to date, so the first one moves on to the box at x 40 without a refresh.
  ASSERT_TRUE(state.ShowLocals("100001"));
  EXPECT_EQ(locals[3].Text, "NO SUCH INSTANCE EXISTS");
  EXPECT_EQ(locals[0].Text.rfind("x:                  40\r\n", 0), 0u);

  // Closed windows are used again; a 101st is refused.
  locals[1].Visible = false;
  // The hidden window at index 1 is taken over, so the count stays at 4.
  ASSERT_TRUE(state.ShowLocals("obj_plain"));
  EXPECT_EQ(locals.size(), 4u);
  EXPECT_EQ(locals[1].Caption, "Local Variables for obj_plain");
  while (locals.size() < 100) ASSERT_TRUE(state.ShowLocals("100002"));
  // All 100 windows are visible, so none can be taken over and the list does not grow.
  EXPECT_FALSE(state.ShowLocals("100002"));
  EXPECT_EQ(locals.size(), 100u);
}

TEST(DebugState, MessagesAndStatusBar) {
  PlayedGame g(KnownGame(), "debug_status");
  g.Start();
  CDebugState state(g.runner());
  state.AddDebugMessage("first");
  state.AddDebugMessage("second");
  // Messages gather while the window is closed.
  EXPECT_FALSE(state.MessagesWindow().Visible);
  // Every message is followed by an empty line.
  EXPECT_EQ(state.MessagesWindow().Text, "first\r\n\r\nsecond\r\n\r\n");
  state.ShowMessages();
  EXPECT_TRUE(state.MessagesWindow().Visible);

  PlatformInputEvent move;
  move.Type = PlatformInputEvent::kMouseMove;
  move.X = 45;
  move.Y = 45;
  // The event only moves the runner's mouse; the status texts change at the refresh that follows.
  g.runner().Input().Handle(move);
  state.Refresh();
  EXPECT_EQ(state.StatusInstances, "3 inst");
  EXPECT_EQ(state.StatusFps, "0 fps");
  // Both boxes lie under the mouse: the later one is named.
  EXPECT_EQ(state.StatusMouse, "mouse id: 100002");
  move.X = 34;
  move.Y = 34;
  g.runner().Input().Handle(move);
  state.Refresh();
  EXPECT_EQ(state.StatusMouse, "mouse id: 100001");
  // Only x changes and y stays 34, so the point leaves both boxes and the label stands without an
  // id.
  move.X = 300;
  g.runner().Input().Handle(move);
  state.Refresh();
  EXPECT_EQ(state.StatusMouse, "mouse id: ");
}

// The run controls from inside a game: dbg("name") runs a command.
int gRestarts = 0;
// Runs the named command and returns what is allowed afterwards: R for run, P for pause and S for
// stop, with a dash for each that is not. A name that matches no command, such as "none", just
// reports. The debug state must have been enabled before the game calls this.
void DebugCommand(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  CDebugState* state = self.runner().Info().Debug();
  const std::string c = args[0].StdString();
  if (c == "pause") state->Pause();
  if (c == "run") state->Run();
  if (c == "restart") {
    // Counted outside the game because a restart runs the create event again and sets n back to 0.
    ++gRestarts;
    state->Restart();
  }
  if (c == "stop") state->Stop();
  result = RValue::String(std::string(state->CanRun() ? "R" : "-") + (state->CanPause() ? "P" : "-") +
                          (state->CanStop() ? "S" : "-"));
}

TEST(DebugState, RunControls) {
  GameDef def;
  def.objects = {{"obj_ctl",
                  {{"create", 0, "n = 0; trace(\"create\");"},
                   {"step", 0,
                    "n += 1; trace(n, dbg(\"none\"));"
                    "if (n == 2) trace(dbg(\"pause\"), dbg(\"run\"));"
                    "if (n == 3 && dbg_restarts() == 0) dbg(\"restart\");"
                    "if (n == 4) trace(dbg(\"stop\"));"}}}};
  def.rooms = {{"room_ctl", {{"obj_ctl", 0, 0}}}};
  def.functions = {{"dbg", DebugCommand},
                   {"dbg_restarts", [](CInstance&, CInstance&, int32_t, RValue& r, const RValue*) {
                      r = RValue(static_cast<double>(gRestarts));
                    }}};
  // The counter lives as long as the process, so without this a repeated run of the test would
  // skip the restart.
  gRestarts = 0;
  PlayedGame g(def, "debug_run_controls");
  // Debugging is enabled before play begins, so the state exists both for the checks here and for
  // the calls from the game.
  g.runner().Info().EnableDebug();
  CDebugState& state = *g.runner().Info().Debug();
  // Nothing runs yet: every command is off.
  EXPECT_EQ(state.CanRun() || state.CanPause() || state.CanStop(), false);
  EXPECT_TRUE(g.Play(20));
  // Pausing gives R-S and running at once gives -PS again, all within step 2. The restart in step
  // 3 shows up as a second create with n counting from 1; the counter then lets that round pass
  // step 3. Stopping in step 4 still reports -PS, because the loop ends only after the code that
  // asked for it.
  EXPECT_EQ(g.TakeTrace(),
            "create | 1 -PS | 2 -PS | R-S -PS | 3 -PS | create | 1 -PS | 2 -PS | R-S -PS | 3 -PS | 4 -PS | -PS");
  EXPECT_FALSE(g.runner().Loop().Running());
}

}  // namespace
}  // namespace vorlan
