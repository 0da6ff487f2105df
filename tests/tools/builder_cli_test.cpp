// The real vorlan-build and vorlan: standalone games, bare data files,
// unpacking, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "build/game_file_io.h"
#include "build/project.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

ProcessResult Builder(const std::vector<std::string>& args) { return RunProcess(VORLAN_BUILDER_PATH, args); }

// The rich game exercises every field of the format, with constant names
// the player would refuse: its code is not checked.
ProcessResult BuildRich(std::vector<std::string> args) {
  args.push_back("--no-check");
  return Builder(args);
}

// A folder holding the rich project, written once per test.
fs::path RichProject(const std::string& test) {
  fs::path dir = MakeTestFolder(test);
  std::string error;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
  // functions. A failure is recorded and the test goes on with an incomplete project.
  EXPECT_TRUE(builder::WriteProject(MakeRichGame(), dir / "project", error)) << error;
  return dir;
}

mode_t ModeOf(const fs::path& path) {
  // Zeroed, so a failed stat gives mode 0, which matches none of the expected modes.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}

// Builds the same project as a standalone game and as bare data, then checks the first piece by
// piece: the player's bytes, zeros up to the next probe position, and the bytes of the second.
TEST(BuilderCli, StandaloneGameIsPlayerPaddingThenData) {
  fs::path dir = RichProject("cli_standalone");
  ProcessResult r = BuildRich({(dir / "project").string(), "-o", (dir / "game").string()});
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  r = BuildRich({(dir / "project").string(), "--data-only", "-o", (dir / "game.dat").string()});
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;

  std::vector<uint8_t> player = ReadBytes(VORLAN_PLAYER_PATH);
  std::vector<uint8_t> game = ReadBytes(dir / "game");
  std::vector<uint8_t> data = ReadBytes(dir / "game.dat");
  size_t start = builder::ProbePositionAtOrAfter(player.size());
  ASSERT_GE(start, player.size());
  // These two must be ASSERTs: the comparisons below walk through game from player.size() to start
  // and from start on, and would leave the vector if the sizes did not add up.
  ASSERT_EQ(game.size(), start + data.size());
  EXPECT_TRUE(std::equal(player.begin(), player.end(), game.begin()));
  // When the player ends exactly on a probe position the range is empty and the check holds.
  EXPECT_TRUE(std::all_of(game.begin() + player.size(), game.begin() + start, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), game.begin() + start));
  EXPECT_EQ(builder::FindGameDataOffset(game), start);
  EXPECT_EQ(builder::FindGameDataOffset(data), 0u);
  EXPECT_EQ(ModeOf(dir / "game"), 0755u);
  EXPECT_EQ(ModeOf(dir / "game.dat"), 0644u);

  GameData got = DecodeGameData(data);
  // Spot checks on the decoded data: a negative id, a name with a space and a room order that is
  // not ascending.
  EXPECT_EQ(got.GameId, -123456);
  EXPECT_EQ(got.Scripts.Name(2), "scr move");
  EXPECT_EQ(got.RoomOrder, (std::vector<int32_t>{0, 3, 1}));
}

// Goes project, game, folder, game and compares both ends, then does the same for the folders by
// way of a bare data file.
TEST(BuilderCli, BuildUnpackBuildIsIdentical) {
  fs::path dir = RichProject("cli_identity");
  ASSERT_EQ(BuildRich({(dir / "project").string(), "-o", (dir / "first").string()}).ExitStatus, 0);
  ASSERT_EQ(BuildRich({(dir / "project").string(), "-o", (dir / "again").string()}).ExitStatus, 0);
  // Has to hold first: if two builds of one project could differ, comparing first with second
  // would prove nothing about unpacking.
  EXPECT_EQ(ReadBytes(dir / "first"), ReadBytes(dir / "again")) << "two builds of one project differ";

  ProcessResult r = Builder({"unpack", (dir / "first").string(), "-o", (dir / "unpacked").string()});
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  ASSERT_EQ(BuildRich({(dir / "unpacked").string(), "-o", (dir / "second").string()}).ExitStatus, 0);
  EXPECT_EQ(ReadBytes(dir / "first"), ReadBytes(dir / "second"));

  // A bare data file unpacks to the same folder as the standalone game.
  ASSERT_EQ(BuildRich({(dir / "unpacked").string(), "--data-only", "-o", (dir / "second.dat").string()}).ExitStatus, 0);
  ASSERT_EQ(Builder({"unpack", (dir / "second.dat").string(), "-o", (dir / "again_unpacked").string()}).ExitStatus,
            0);
  EXPECT_EQ(ReadTree(dir / "unpacked"), ReadTree(dir / "again_unpacked"));
  // The project folder was written by builder::WriteProject, so unpack must produce the same files
  // with the same content.
  EXPECT_EQ(ReadTree(dir / "unpacked"), ReadTree(dir / "project"));
}

TEST(BuilderCli, BuiltDemoLoadsInThePlayer) {
  fs::path dir = MakeTestFolder("cli_demo");
  fs::path demo = fs::path(VORLAN_SOURCE_DIR) / "examples/demo";
  // Built without --no-check, so the demo's own code has to compile as well.
  ProcessResult r = Builder({demo.string(), "-o", (dir / "demo").string()});
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  ASSERT_EQ(Builder({demo.string(), "--data-only", "-o", (dir / "demo.dat").string()}).ExitStatus, 0);
  // Standalone: the game's own file; options only through the environment.
  r = RunProcess((dir / "demo").string(), {}, {"VORLAN_OPTIONS=--headless --fast --steps 2"});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  // Through the launcher, both as a standalone game and as bare data.
  for (const char* file : {"demo", "demo.dat"}) {
    r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "2", (dir / file).string()});
    EXPECT_EQ(r.ExitStatus, 0) << file << ": " << r.Stderr;
  }
}

// A finished game starts with the player's bytes and can pass for one, but it would end up with
// two sets of game data. The builder must refuse it and leave no output.
TEST(BuilderCli, RefusesAPlayerThatAlreadyHoldsAGame) {
  fs::path dir = RichProject("cli_player_with_game");
  ASSERT_EQ(BuildRich({(dir / "project").string(), "-o", (dir / "game").string()}).ExitStatus, 0);
  ProcessResult r =
      BuildRich({(dir / "project").string(), "-o", (dir / "nested").string(), "--player", (dir / "game").string()});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_NE(r.Stderr.find("already holds game data at offset"), std::string::npos) << r.Stderr;
  EXPECT_FALSE(fs::exists(dir / "nested"));
}

TEST(BuilderCli, PlayerBytesThatEndInTheMagicAreRefused) {
  // The player's last three bytes and the first padding byte would read as
  // the magic on the probe before the data.
  std::vector<uint8_t> player(builder::ProbePositionAtOrAfter(0) + 3, 'x');
  player[player.size() - 3] = 0x91;
  player[player.size() - 2] = 0xD5;
  player[player.size() - 1] = 0x12;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(builder::MakeStandaloneGame(player, builder::EncodeGameData(MakeRichGame()), out, error));
  EXPECT_NE(error.find("offset 697344"), std::string::npos) << error;
  // One changed byte makes the value 0x0013D591, which is no magic. The player reaches past the
  // first probe, so the data goes to the next one, 10000 bytes further on.
  player.back() = 0x13;
  EXPECT_TRUE(builder::MakeStandaloneGame(player, builder::EncodeGameData(MakeRichGame()), out, error));
  EXPECT_EQ(builder::FindGameDataOffset(out), 697344u + 10000u);
}

// A command line that must fail. In the table, status 2 goes with a wrong command line and status
// 1 with a project, player or game file that cannot be used.
struct CliFailure {
  const char* name;
  std::vector<std::string> args;  // "DIR" stands for the test folder
  int status;
  std::string stderr_start;  // "DIR" likewise
};

class BuilderCliFailures : public ::testing::TestWithParam<CliFailure> {};

// Replaces every DIR, searching from the start again after each replacement. The folder itself
// must therefore not contain DIR, or the loop would never end.
std::string Expand(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

// Prepares the same three inputs for every case, whether the case uses them or not: a project
// whose room order names an unknown room, a folder that is not empty, and a file that is no game.
TEST_P(BuilderCliFailures, ExitWithAMessage) {
  const CliFailure& c = GetParam();
  std::string dir = MakeTestFolder(std::string("cli_fail_") + c.name);
  WriteTextTo(fs::path(dir) / "bad/game.json", "{\"format\": 1, \"room_order\": [\"nowhere\"]}");
  WriteTextTo(fs::path(dir) / "full/notes.txt", "keep me");
  WriteTextTo(fs::path(dir) / "text.txt", "not a game");
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(Expand(a, dir));
  ProcessResult r = Builder(args);
  EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
  std::string want = Expand(c.stderr_start, dir);
  // Compares only as much as the case gives, so more output may follow. If stderr is shorter,
  // substr returns what there is and the comparison fails.
  EXPECT_EQ(r.Stderr.substr(0, want.size()), want);
}

// Some cases have two things wrong and so fix the order of the checks. The command line comes
// before the project: DIR/bad is broken, yet no_output and unknown_option expect the usage
// message. The input comes before the output: unpack_plain_player points at the full folder but
// expects the complaint about the game file.
const CliFailure kCliFailures[] = {
    {"bad_project", {"DIR/bad", "-o", "DIR/out"}, 1,
     "vorlan-build: DIR/bad: game.json: room_order[0]: no room is named \"nowhere\"\n"},
    {"no_project", {"DIR/none", "-o", "DIR/out"}, 1, "vorlan-build: DIR/none: not a folder\n"},
    {"no_output", {"DIR/bad"}, 2, "vorlan-build: no output given (-o or --bundle); try --help\n"},
    {"unknown_option", {"DIR/bad", "-o", "x", "--fast"}, 2, "vorlan-build: unknown option --fast; try --help\n"},
    {"missing_player", {VORLAN_SOURCE_DIR "/examples/demo", "-o", "DIR/out", "--player", "DIR/none"}, 1,
     "vorlan-build: cannot read the player DIR/none (give it with --player PATH)\n"},
    {"unpack_not_a_game", {"unpack", "DIR/text.txt", "-o", "DIR/out"}, 1,
     "vorlan-build: DIR/text.txt: Error: Not a valid game file.\n"},
    {"unpack_missing", {"unpack", "DIR/none", "-o", "DIR/out"}, 1,
     "vorlan-build: DIR/none: Error: Cannot read the game file.\n"},
    {"unpack_plain_player", {"unpack", VORLAN_PLAYER_PATH, "-o", "DIR/full"}, 1,
     "vorlan-build: " VORLAN_PLAYER_PATH ": Error: Not a valid game file.\n"},
};

INSTANTIATE_TEST_SUITE_P(Builder, BuilderCliFailures, ::testing::ValuesIn(kCliFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuilderCli, UnpackRefusesAFullFolderAndACorruptedFile) {
  fs::path dir = RichProject("cli_unpack_refusals");
  ASSERT_EQ(BuildRich({(dir / "project").string(), "--data-only", "-o", (dir / "game.dat").string()}).ExitStatus, 0);
  WriteTextTo(dir / "full/notes.txt", "keep me");
  ProcessResult r = Builder({"unpack", (dir / "game.dat").string(), "-o", (dir / "full").string()});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Stderr, "vorlan-build: " + (dir / "full").string() + ": the folder is not empty\n");

  std::vector<uint8_t> bytes = ReadBytes(dir / "game.dat");
  // Half the file still begins with the magic, so it is recognised as a game and fails later,
  // while loading. That gives a different message from text.txt above, which has no magic at all.
  bytes.resize(bytes.size() / 2);
  WriteTextTo(dir / "cut.dat", std::string(bytes.begin(), bytes.end()));
  r = Builder({"unpack", (dir / "cut.dat").string(), "-o", (dir / "cut").string()});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Stderr, "vorlan-build: " + (dir / "cut.dat").string() +
                          ": Failed to load the game data. File seems corrupted.\n");
}

}  // namespace
}  // namespace vorlan::test
