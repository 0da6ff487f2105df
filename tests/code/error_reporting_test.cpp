// The error window's text, the heading of runtime errors, what the game's
// settings make of an error, the log file and the error variables.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code/code_state.h"
#include "code/error_reporting.h"
#include "gamedata/game_data.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/runner.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

// Answers as told and remembers what it was asked.
class ScriptedWindow final : public CErrorWindow {
 public:
  // The window is handed to the reporter by unique_ptr, so its record goes to a vector owned by
  // the test, which must live as long as Show can be called.
  ScriptedWindow(bool ignore, std::vector<bool>* offered) : ignore_(ignore), offered_(offered) {}
  bool Show(const std::string&, CErrorMemo&, bool allowIgnore) override {
    offered_->push_back(allowIgnore);
    // True lets the game go on. A player who would ignore still gets false where Ignore was not
    // offered, as for a fatal error.
    return ignore_ && allowIgnore;
  }

 private:
  bool ignore_;
  std::vector<bool>* offered_;
};

std::string ReadFile(const std::string& path) {
  // Binary mode keeps each carriage return and line feed as written, so line ends can be compared
  // byte for byte. A file that cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

class ErrorReportingTest : public ::testing::Test {
 protected:
  ErrorReportingTest() { runner_.SetGame(&game_); }
  CErrorReporter& errors() { return runner_.Code().Errors; }
  bool Aborted() { return runner_.Loop().RoomRequest() == room_request::kAbort; }

  // Declared before runner_, which is given its address, and therefore destroyed after it.
  GameData game_;
  Runner runner_;
};

TEST(ErrorMemo, EachTextFollowsAnEmptyLineAndARule) {
  CErrorMemo memo;
  // A lone \r and a \r\n pair each end one line, so this text makes three lines with no empty one
  // between second and third.
  memo.Add("first\rsecond\r\nthird");
  memo.Add("again");
  const std::string rule(43, '_');
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"", rule, "first", "second", "third", "", rule, "again"}));
  EXPECT_EQ(memo.Text(), "\r\n" + rule + "\r\nfirst\r\nsecond\r\nthird\r\n\r\n" + rule + "\r\nagain");
  memo.Clear();
  EXPECT_EQ(memo.Text(), "");
}

TEST_F(ErrorReportingTest, RuntimeErrorsAreHeadedWithTheEventOrMoment) {
  REventContext& context = runner_.Events().Context();
  // The last value counts actions from 0 and the heading counts from 1, so 4 reads as action
  // number 5. The game has no objects, hence the undefined name.
  context = REventContext{3, 2, 0, 4};
  EXPECT_EQ(errors().FormatRuntimeError("Boom.", false),
            "ERROR in\r\naction number 5\r\nof End Step Event\r\nfor object <undefined>:\r\n\r\nBoom.");
  context = REventContext{2, 7, 0, 0};
  EXPECT_EQ(errors().FormatRuntimeError("Boom.", true),
            "FATAL ERROR in\r\naction number 1\r\nof Alarm Event for alarm 7\r\nfor object <undefined>:\r\n\r\nBoom.");
  // The type 100000 switches to the time line wording, with the second value, 12, as the time
  // step.
  context = REventContext{100000, 12, 3, 1};
  EXPECT_EQ(errors().FormatRuntimeError("Boom.", false),
            "ERROR in\r\naction number 2\r\nat time step 12\r\nof time line <undefined>:\r\n\r\nBoom.");
}

TEST_F(ErrorReportingTest, SettingsDecideWhatIsShownAndWhatEndsTheGame) {
  struct Case {
    bool display;
    bool abortOnErrors;
    bool fatal;
    bool playerIgnores;
    std::vector<bool> offered;  // Ignore offered, per window shown
    bool aborted;
  };
  // A fatal error or AbortOnErrors withdraws Ignore and ends the game whatever the player would
  // answer. Otherwise the game ends just when a window was shown and not ignored; with the display
  // off it goes on.
  const std::vector<Case> cases = {
      {false, false, false, false, {}, false},
      {false, false, true, false, {}, true},
      {true, false, false, true, {true}, false},
      {true, false, false, false, {true}, true},  // Abort (or closing the window)
      {true, false, true, true, {false}, true},
      {true, true, false, true, {false}, true},
      {false, true, false, false, {}, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A new runner for each case, because an abort would make the reporter drop the errors of the
    // cases after it.
    Runner runner;
    GameData game;
    game.Settings.DisplayErrors = c.display;
    game.Settings.AbortOnErrors = c.abortOnErrors;
    runner.SetGame(&game);
    std::vector<bool> offered;
    CErrorReporter& errors = runner.Code().Errors;
    errors.SetWindow(std::make_unique<ScriptedWindow>(c.playerIgnores, &offered));
    errors.ReportError("text " + std::to_string(i), c.fatal);
    EXPECT_EQ(offered, c.offered) << i;
    EXPECT_EQ(runner.Loop().RoomRequest() == room_request::kAbort, c.aborted) << i;
    EXPECT_EQ(errors.Aborting, c.aborted) << i;
    EXPECT_TRUE(errors.ErrorOccurred) << i;
    EXPECT_EQ(errors.LastErrorMessage, "text " + std::to_string(i)) << i;
    // One report fills three memo lines: the empty one, the rule and the text.
    EXPECT_EQ(errors.Memo().Lines().size(), c.display ? 3u : 0u) << i;
  }
}

TEST_F(ErrorReportingTest, NothingIsReportedOnceTheGameAborts) {
  std::vector<bool> offered;
  errors().SetWindow(std::make_unique<ScriptedWindow>(true, &offered));
  // This sets the abort, after which ReportError and ShowRuntimeError both leave LastErrorMessage
  // alone and open no window. The single false in offered is from this report.
  errors().ReportError("fatal one", true);
  errors().ReportError("later", false);
  errors().ShowRuntimeError("later still", false);
  EXPECT_EQ(errors().LastErrorMessage, "fatal one");
  EXPECT_EQ(offered, std::vector<bool>{false});
  EXPECT_TRUE(Aborted());
}

TEST_F(ErrorReportingTest, TheLogStartsAnewWithTheFirstErrorOfARun) {
  const std::string folder = test::MakeTestFolder("error_log");
  const std::string path = folder + "/game_errors.log";
  // Old content that must be gone after the first report: that one replaces the file, the second
  // is appended. Each entry is followed by three \r\n, and a \r inside the text is kept.
  std::ofstream(path, std::ios::binary) << "from an earlier run";
  game_.Settings.DisplayErrors = false;
  game_.Settings.WriteErrors = true;
  errors().LogPath = path;
  errors().ReportError("first\rline", false);
  EXPECT_EQ(ReadFile(path), "first\rline\r\n\r\n\r\n");
  errors().ReportError("second", false);
  EXPECT_EQ(ReadFile(path), "first\rline\r\n\r\n\r\nsecond\r\n\r\n\r\n");

  // Without the setting nothing is written; a log that cannot be opened
  // is passed over.
  game_.Settings.WriteErrors = false;
  errors().ReportError("third", false);
  EXPECT_EQ(ReadFile(path), "first\rline\r\n\r\n\r\nsecond\r\n\r\n\r\n");
  game_.Settings.WriteErrors = true;
  errors().LogPath = folder + "/no/such/folder/game_errors.log";
  errors().ReportError("fourth", false);
  EXPECT_EQ(errors().LastErrorMessage, "fourth");
}

TEST_F(ErrorReportingTest, InputIsClearedAfterEveryReport) {
  int cleared = 0;
  runner_.Hooks().ClearInput = [&cleared] { ++cleared; };
  game_.Settings.DisplayErrors = false;
  errors().ReportError("a", false);
  errors().ShowRuntimeError("b", false);
  EXPECT_EQ(cleared, 2);
}

TEST_F(ErrorReportingTest, TheRunnerReportsThroughTheErrorState) {
  game_.Settings.DisplayErrors = false;
  std::vector<std::string> seen;
  runner_.SetRuntimeErrorSink([&seen](const std::string& message, bool) { seen.push_back(message); });
  runner_.Events().Context() = REventContext{0, 0, 0, 0};
  // The sink gets the bare message, LastErrorMessage the one with the heading. ReportError below
  // stores its text as given, without a heading.
  runner_.ShowRuntimeError("Unknown thing.", false);
  EXPECT_EQ(seen, std::vector<std::string>{"Unknown thing."});
  EXPECT_EQ(errors().LastErrorMessage,
            "ERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\nUnknown thing.");
  runner_.ReportError("COMPILATION ERROR in Script: s\rtext", true);
  EXPECT_EQ(errors().LastErrorMessage, "COMPILATION ERROR in Script: s\rtext");
  EXPECT_TRUE(Aborted());
}

}  // namespace
}  // namespace vorlan
