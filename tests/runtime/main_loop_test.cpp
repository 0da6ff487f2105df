// The player running games headless: the loop's options, the end of the
// game, fatal errors and the pace of steps.
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

struct LoopCase {
  const char* name;
  const char* step_code;
  std::vector<std::string> options;
  int status;
  const char* stderr_contains;
};

class PlayerLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(PlayerLoop, EndsAsTheGameOrTheOptionsSay) {
  const LoopCase& c = GetParam();
  GameDef def;
  def.objects = {{"obj", {{"create", 0, "n = 0;"}, {"step", 0, c.step_code}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  std::string file = BuildGameFile(def, std::string("loop_") + c.name);
  std::vector<std::string> args = {"--headless"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back(file);
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, args);
  EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
  EXPECT_NE(r.Stderr.find(c.stderr_contains), std::string::npos) << r.Stderr;
}

const LoopCase kLoopCases[] = {
    {"step_limit", "n += 1;", {"--fast", "--steps", "50"}, 0, ""},
    // game_end ends a game that would otherwise run for ever.
    {"game_end", "n += 1; if (n == 3) game_end();", {"--fast"}, 0, ""},
    {"restarts", "n += 1; if (n == 2) game_restart();", {"--fast", "--steps", "20"}, 0, ""},
    {"fatal_error", "room_goto(42);", {"--fast", "--steps", "50"}, 1, "Unexisting room number: 42"},
    {"past_last_room", "room_goto_next();", {"--fast"}, 1, "Moving to next room after the last room."},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlayerLoop, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerLoop, StepsFollowTheRoomSpeedUnlessFast) {
  auto timed = [](int32_t speed, std::vector<std::string> args) {
    GameDef def;
    def.objects = {{"obj", {}}};
    def.rooms = {{"room0", {{"obj", 0, 0}}, "", false, 640, 480, speed}};
    std::string file = BuildGameFile(def, "loop_pace_" + std::to_string(speed));
    args.insert(args.begin(), "--headless");
    args.push_back(file);
    auto start = std::chrono::steady_clock::now();
    ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, args);
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // 40 steps at 40 steps per second take about a second; a wait is never
  // shortened, so a busy machine can only make this longer.
  EXPECT_GE(timed(40, {"--steps", "40"}), 0.95);
  // At one step per second the same steps would take 40 seconds; without
  // waits they end long before that however busy the machine is.
  EXPECT_LT(timed(1, {"--fast", "--steps", "40"}), 20.0);
}

}  // namespace
}  // namespace vorlan::test
