// Broken and odd game files run through the real player: each must end with
// its exact message and a failure status, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/hand_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

// The player looks for game data at this offset and then at intervals of kStep. Data at the fourth
// position, 697344 + 3 * 10000 = 727344, must load, while data 4 bytes past the first one must not
// be found.
constexpr size_t kFirstProbe = 697344;
constexpr size_t kStep = 10000;

// The first probe position at or after the player's own end.
size_t ProbeAfterPlayer() {
  // The game must not overlap the program it is appended to. For a player of 700000 bytes, 697344
  // is too early and the result is 707344.
  size_t size = std::filesystem::file_size(VORLAN_PLAYER_PATH);
  size_t pos = kFirstProbe;
  while (pos < size) pos += kStep;
  return pos;
}

// The filling is zeros, so the probes before pos meet nothing that looks like a game.
std::vector<uint8_t> Padded(size_t pos, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes(pos, 0);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// The bytes come from a function, so each file is built when its test runs and not while the table
// is being set up.
struct StartCase {
  const char* name;
  std::function<std::vector<uint8_t>()> file;
  int status;          // expected exit status
  const char* stderr;  // expected message lines, title first ("" for none)
};

class StartFailures : public ::testing::TestWithParam<StartCase> {};

// The path ends in game.bin, which is why the expected messages start with "game:". A game that
// loads is stopped after one step, so it cannot hang the suite.
TEST_P(StartFailures, ShowTheirMessage) {
  const StartCase& c = GetParam();
  std::string dir = MakeTestFolder(std::string("start_") + c.name);
  std::string path = dir + "/game.bin";
  WriteFile(path, c.file());
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "1", path});
  EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
  // The whole of standard error is compared, so a game that loads must print nothing at all.
  EXPECT_EQ(r.Stderr, c.stderr);
}

// Starts from a game that loads and applies one change, so a failure can be traced to that change.
HandGame With(std::function<void(HandGame&)> change) {
  HandGame g;
  change(g);
  return g;
}

// keep must not be larger than the full size, or resize would add zeros instead of cutting.
std::vector<uint8_t> Truncated(size_t keep) {
  auto bytes = HandGame().Bytes();
  bytes.resize(keep);
  return bytes;
}

// Versions that do not fit are reported as wrong or as an error in the resource data, while data
// that is cut off or malformed is reported as corrupted. The "probe_near_end" file reaches the
// first probe but has only 2 bytes there, so it counts as corrupted, whereas 1000 bytes never
// reach a probe and are not a game file. A count of -5 or 0x7FFFFFFF has to be refused before
// anything is sized by it.
const StartCase kCases[] = {
    {"loads", [] { return HandGame().Bytes(); }, 0, ""},
    {"too_short", [] { return std::vector<uint8_t>(1000, 0); }, 1, "game: Error: Not a valid game file.\n"},
    {"fourth_probe", [] { return Padded(kFirstProbe + 3 * kStep, HandGame().Bytes()); }, 0, ""},
    {"off_grid", [] { return Padded(kFirstProbe + 4, HandGame().Bytes()); }, 1,
     "game: Error: Not a valid game file.\n"},
    {"probe_near_end", [] { return std::vector<uint8_t>(kFirstProbe + 2, 0); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"header_version", [] { return With([](HandGame& g) { g.Version = 810; }).Bytes(); }, 1,
     "game: Error: Wrong version number.\n"},
    {"settings_version", [] { return With([](HandGame& g) { g.SettingsVersion = 700; }).Bytes(); }, 1,
     "game: Error: Error in resource data.\n"},
    {"sprites_version", [] { return With([](HandGame& g) { g.SectionVersions[4] = 799; }).Bytes(); }, 1,
     "game: Error: Error in resource data.\n"},
    {"rooms_version", [] { return With([](HandGame& g) { g.SectionVersions[11] = 700; }).Bytes(); }, 1,
     "game: Error: Error in resource data.\n"},
    {"extension_record", [] {
       // This case expects two lines: the extension error comes first, and the general resource
       // error follows it.
       return With([](HandGame& g) {
                g.ExtensionCount = 1;
                g.ExtensionVersion = 800;
              }).Bytes();
     },
     1, "game: Error in loading extension packages.\ngame: Error: Error in resource data.\n"},
    {"empty_room_order", [] { return With([](HandGame& g) { g.RoomOrderCount = 0; }).Bytes(); }, 1,
     "game: Error: Error in resource data.\n"},
    // Game information of another version is passed over.
    {"game_information_version", [] { return With([](HandGame& g) { g.SectionVersions[13] = 600; }).Bytes(); },
     0, ""},
    {"library_init_version", [] { return With([](HandGame& g) { g.SectionVersions[14] = 501; }).Bytes(); },
     1, "game: Error: Error in resource data.\n"},
    {"truncated_main_part", [] { return Truncated(HandGame().Bytes().size() - 30); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"truncated_header", [] { return Truncated(10); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"bad_settings_zlib", [] { return With([](HandGame& g) { g.BadSettingsZlib = true; }).Bytes(); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"not_a_permutation", [] { return With([](HandGame& g) { g.BadTable = true; }).Bytes(); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"negative_count", [] { return With([](HandGame& g) { g.ConstantCount = -5; }).Bytes(); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"huge_count", [] { return With([](HandGame& g) { g.ConstantCount = 0x7FFFFFFF; }).Bytes(); }, 1,
     "game: Failed to load the game data. File seems corrupted.\n"},
    {"progress_bar_settings", [] { return With([](HandGame& g) { g.ShowProgressBar = true; }).Bytes(); }, 0,
     ""},
};

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, StartFailures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartPlayer, RunsAGameAppendedToItself) {
  std::string dir = MakeTestFolder("start_standalone");
  std::string path = dir + "/mygame";
  // The data goes to the first probe position past the program's end, where the player finds it
  // when it searches its own file.
  WriteFile(path, AppendAt(VORLAN_PLAYER_PATH, ProbeAfterPlayer(), HandGame().Bytes()), true);
  // Arguments belong to the game, even ones that look like player options.
  ProcessResult r = RunProcess(path, {"--bogus", "x"}, {"VORLAN_OPTIONS=--headless --steps 5"});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");

  // The title of every message is the program's own name.
  auto broken = HandGame();
  // The same path is written again with a bad version, so only the game data differs from the run
  // that succeeded.
  broken.Version = 1;
  WriteFile(path, AppendAt(VORLAN_PLAYER_PATH, ProbeAfterPlayer(), broken.Bytes()), true);
  r = RunProcess(path, {}, {"VORLAN_OPTIONS=--headless"});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Stderr, "mygame: Error: Wrong version number.\n");
}

TEST(StartPlayer, LauncherOptionsAndUsage) {
  // The texts are searched for, not compared whole, and an empty one is found in any output. An
  // empty entry therefore leaves that stream unchecked.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out_contains;
    const char* err_contains;
  } cases[] = {
      {{"--help"}, 0, "usage: vorlan", ""},
      {{"--version"}, 0, "vorlan ", ""},
      {{}, 2, "", "no game file given"},
      {{"--steps", "abc", "x"}, 2, "", "--steps needs a whole number"},
      {{"--screenshot", "5"}, 2, "", "--screenshot needs STEP:FILE.png"},
      {{"--wat"}, 2, "", "unknown option --wat"},
      {{"--headless", "/nonexistent/game.exe"}, 1, "", "game: Error: Cannot read the game file."},
  };
  for (const auto& c : cases) {
    // No environment entries are passed here, so the options under test come from the command
    // line.
    ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, c.args);
    EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
    EXPECT_NE(r.Stdout.find(c.out_contains), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stderr.find(c.err_contains), std::string::npos) << r.Stderr;
  }
}

}  // namespace
}  // namespace vorlan::test
