/*
 * Checks how file names written by a game become host paths, and how names are judged before use.
 * HostPath turns backslashes into slashes, maps drives to folders and finds existing entries
 * whatever their letter case. EscapesFolder, LeavesCurrentFolder and SafeNamePart work on the name
 * alone in these tests. The fixture supplies real folders and a drive root, which the mapping
 * needs.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/run_process.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

// Builds a folder tree with mixed letter case for the lookups and points VORLAN_DRIVES into the
// test folder, so that C: and D: map there. TearDown unsets the variable because it belongs to the
// whole process and would reach later tests.
class GamePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTestFolder("game_paths");
    fs::create_directories(dir_ + "/Data/Levels");
    std::ofstream(dir_ + "/Data/Levels/One.TXT") << "x";
    setenv("VORLAN_DRIVES", (dir_ + "/drives").c_str(), 1);
  }
  void TearDown() override { unsetenv("VORLAN_DRIVES"); }
  std::string dir_;
};

// Existing parts take the letter case found on disk; parts that do not exist keep the case given.
// A drive letter becomes a lower-case folder, and a leading backslash without a drive means drive
// C.
TEST_F(GamePaths, MapsSeparatorsDrivesAndLetterCase) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {dir_ + "\\Data\\Levels\\One.TXT", dir_ + "/Data/Levels/One.TXT"},
      {dir_ + "/data/LEVELS/one.txt", dir_ + "/Data/Levels/One.TXT"},
      {dir_ + "/data/levels/new.txt", dir_ + "/Data/Levels/new.txt"},  // new file, existing folders
      {dir_ + "/nope/x.txt", dir_ + "/nope/x.txt"},
      {"C:\\Games\\save.dat", dir_ + "/drives/c/Games/save.dat"},
      {"d:/x", dir_ + "/drives/d/x"},
      {"\\Windows\\win.ini", dir_ + "/drives/c/Windows/win.ini"},
      {"plain.txt", "plain.txt"},
      {"sub\\file.txt", "sub/file.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.in), c.out) << c.in;
}

// Two dots count only as a whole path part, so a..b.txt stays. sub/../../a goes down once and up
// twice, which ends outside.
TEST(GamePathsEscape, NamesThatCouldLeaveTheirFolder) {
  struct Case {
    const char* name;
    bool escapes;
  } cases[] = {
      {"a.txt", false},    {"sub\\a.txt", false}, {"..\\a.txt", true}, {"sub/../../a", true},
      {"C:\\a.txt", true}, {"/etc/passwd", true}, {"\\a.txt", true},   {"a..b.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapesFolder(c.name), c.escapes) << c.name;
}

// Stricter than EscapesFolder: even a subfolder leaves the current folder, and so does a drive
// prefix without a slash. The empty name does not.
TEST_F(GamePaths, SecureModeJudgesNamesAfterMapping) {
  struct Case {
    const char* name;
    bool leaves;
  } cases[] = {
      {"save.txt", false}, {"", false},          {"C:victim.txt", true}, {"c:", true},
      {"sub\\a.txt", true}, {"sub/a.txt", true}, {"..", true},           {".", true},
      {"a..b", false},     {"d:x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LeavesCurrentFolder(c.name), c.leaves) << c.name;
}

// Each replaced byte becomes one underscore, be it a separator, colon, space, control character or
// byte above ASCII; dots stay. The length is cut at the given maximum, so .abcdefgh with 4 gives
// .abc.
TEST(SafeNamePart, KeepsOnlyCharactersSafeInOnePathPart) {
  struct Case {
    const char* in;
    size_t max;
    const char* out;
  } cases[] = {
      {".wav", 32, ".wav"},
      {"/../../x.txt", 32, "_.._.._x.txt"},
      {"C:\\a b\x01", 32, "C__a_b_"},
      {"\xE9t\xE9.mid", 32, "_t_.mid"},
      {".abcdefgh", 4, ".abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeNamePart(c.in, c.max), c.out) << c.in;
}

}  // namespace
}  // namespace vorlan
