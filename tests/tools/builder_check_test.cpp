// vorlan-build compiles a project's code before writing anything: each
// error names the project file, line and column; code travels with CR LF in
// the game and LF on disk.
#include <gtest/gtest.h>

#include "build/project_check.h"
#include "build/project_files.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// A small project whose code is all valid: a constant, a trigger, a
// script, an object with a code action, a room with creation code and an
// instance with its own.
std::map<std::string, std::string> GoodProject() {
  // The files lean on each other: step.txt calls scr_a and uses START, which is LIVES * 2 = 6.
  // Scripts and constants get their names from game.json, so breaking the text of scr_a.txt leaves
  // the call in step.txt valid and yields one error, not two.
  return {
      {"game.json", R"({"format": 1,
 "constants": [{"name": "LIVES", "value": "3"},
               {"name": "START", "value": "LIVES * 2"}],
 "triggers": [{"name": "t", "condition": "triggers/t.txt"}],
 "scripts": [{"name": "scr_a", "file": "scripts/scr_a.txt"}],
 "objects": [{"name": "obj", "file": "objects/obj/object.json"}],
 "rooms": [{"name": "r", "file": "rooms/r/room.json"}],
 "room_order": ["r"]}
)"},
      {"triggers/t.txt", "return x > LIVES;\n"},
      {"scripts/scr_a.txt", "// adds\nreturn argument0 + argument1;\n"},
      {"objects/obj/object.json",
       R"({"events": [{"event": "step", "actions": [{"code": "objects/obj/step.txt"}]}]})"},
      {"objects/obj/step.txt", "x += scr_a(1, START);\nif (x > room_width) {\n  x = 0;\n}\n"},
      {"rooms/r/room.json", R"({"creation_code": "rooms/r/code.txt",
 "instances": [{"object": "obj", "x": 1, "y": 2, "code": "rooms/r/inst.txt"}]})"},
      {"rooms/r/code.txt", "global.level = 1;\n"},
      {"rooms/r/inst.txt", "speed = obj;\n"},
  };
}

// The project sits one level below the test folder, so tests can put their output beside it
// through parent_path(). MakeTestFolder empties the folder first, so two projects in one test need
// different names.
fs::path WriteProject(const std::string& test, const std::map<std::string, std::string>& files) {
  fs::path dir = fs::path(MakeTestFolder(test)) / "proj";
  for (const auto& [path, text] : files) WriteTextTo(dir / path, text);
  return dir;
}

// One way to break the good project. Line and column count from 1 in the text as it is on disk,
// with LF line ends. The name becomes part of both the test name and the folder name, so it must
// be unique and hold only letters, digits and underscores.
struct BrokenCode {
  const char* name;
  const char* file;  // the file replaced, and the one the error names
  const char* text;
  int line;
  int column;
  const char* message;
};

// The column is that of the first token that does not fit, not of the place where something is
// missing. In "return argument0 +;" the plus is character 18 and the semicolon 19, so 19 is
// expected; in "if (x > 3 {" it is the brace at 11.
const BrokenCode kBrokenCode[] = {
    {"script_syntax", "scripts/scr_a.txt", "// adds\nreturn argument0 +;\n", 2, 19,
     "Unexpected symbol in expression."},
    {"unknown_function", "scripts/scr_a.txt", "x = 1;\n\n  y = no_such_thing(x);\n", 3, 7,
     "Unknown function or script: no_such_thing"},
    {"object_code_action", "objects/obj/step.txt", "x += 1;\nif (x > 3 {\n  x = 0;\n}\n", 2, 11,
     "Symbol ) expected."},
    {"room_creation_code", "rooms/r/code.txt", "global.level = ;\n", 1, 16, "Unexpected symbol in expression."},
    {"instance_creation_code", "rooms/r/inst.txt", "\n\nspeed = 3 3;\n", 3, 11, "Variable name expected."},
    {"trigger_condition", "triggers/t.txt", "return x >;\n", 1, 11, "Unexpected symbol in expression."},
};

class BuilderCheck : public ::testing::TestWithParam<BrokenCode> {};

// Runs the builder three times on one broken project: a plain build, check, and a build with
// --no-check. The order matters, as the last run creates the very file whose absence is tested
// after the first.
TEST_P(BuilderCheck, ReportsFileLineAndColumnAndWritesNothing) {
  const BrokenCode& c = GetParam();
  auto files = GoodProject();
  // The key must be a path that GoodProject already has. A mistyped one would add a file that
  // nothing refers to, and the project would still build.
  files[c.file] = c.text;
  fs::path project = WriteProject(std::string("check_") + c.name, files);
  fs::path out = project.parent_path() / "game";

  ProcessResult r = RunProcess(VORLAN_BUILDER_PATH, {project.string(), "-o", out.string()});
  EXPECT_EQ(r.ExitStatus, 1);
  const std::string where = (project / c.file).string() + ":" + std::to_string(c.line) + ":" +
                            std::to_string(c.column) + ": ";
  // rfind with position 0 can match only at the start, so this asks that the located error be the
  // first thing printed.
  EXPECT_EQ(r.Stderr.rfind(where + c.message + "\n", 0), 0u) << r.Stderr;
  EXPECT_NE(r.Stderr.find("1 error in the code of"), std::string::npos) << r.Stderr;
  EXPECT_FALSE(fs::exists(out));

  // check says the same and writes nothing either.
  ProcessResult checked = RunProcess(VORLAN_BUILDER_PATH, {"check", project.string()});
  EXPECT_EQ(checked.ExitStatus, 1);
  EXPECT_EQ(checked.Stderr.rfind(where, 0), 0u) << checked.Stderr;

  // --no-check builds it anyway: the player reports the error when it meets it.
  r = RunProcess(VORLAN_BUILDER_PATH, {project.string(), "--no-check", "-o", out.string()});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_TRUE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, BuilderCheck, ::testing::ValuesIn(kBrokenCode),
                         [](const auto& info) { return std::string(info.param.name); });

// Breaks three files of different kinds at once and expects one run to report them all, after
// making sure that the unbroken project passes in silence.
TEST(BuilderCheckMore, GoodProjectPassesAndEveryErrorIsListed) {
  fs::path good = WriteProject("check_good", GoodProject());
  ProcessResult r = RunProcess(VORLAN_BUILDER_PATH, {"check", good.string()});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");

  auto files = GoodProject();
  files["scripts/scr_a.txt"] = "return );\n";
  files["rooms/r/code.txt"] = "a = b c;\n";
  files["game.json"].replace(files["game.json"].find("\"LIVES * 2\""), 11, "\"LIVES *\"");
  fs::path bad = WriteProject("check_many", files);
  r = RunProcess(VORLAN_BUILDER_PATH, {"check", bad.string()});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_NE(r.Stderr.find((bad / "game.json").string() + ":3:"), std::string::npos) << r.Stderr;
  EXPECT_NE(r.Stderr.find("Value for constant START is not valid"), std::string::npos) << r.Stderr;
  EXPECT_NE(r.Stderr.find((bad / "scripts/scr_a.txt").string() + ":1:"), std::string::npos) << r.Stderr;
  EXPECT_NE(r.Stderr.find((bad / "rooms/r/code.txt").string() + ":1:"), std::string::npos) << r.Stderr;
  // The total also shows that the broken START causes no further error in step.txt, which uses it.
  EXPECT_NE(r.Stderr.find("3 errors in the code of"), std::string::npos) << r.Stderr;
}

TEST(BuilderCheckMore, LocatesErrorsInStoredCode) {
  // The compiler counts the LF of CR LF as a column; the file on disk has
  // no CR, and an editor counts from 1.
  struct Case {
    std::string stored;
    std::string error;
    int line, column;
  } cases[] = {
      {"abc", "Error in code at line 1:\r   abc\r  ^\rat position 1: m", 1, 1},
      {"a\r\nbc d", "Error in code at line 2:\r   \nbc d\r     ^\rat position 4: m", 2, 3},
      {"a\r\n\r\nxy", "Error in code at line 3:\r   \nxy\r    ^\rat position 3: m", 3, 2},
      {"ab\r\n", "Error in code at line 1:\r   ab\r    ^\rat position 2: m", 1, 2},
  };
  for (const Case& c : cases) {
    int line = 0, column = 0;
    std::string message;
    ASSERT_TRUE(builder::LocateCompileError(c.stored, c.error, line, column, message)) << c.error;
    EXPECT_EQ(line, c.line) << c.error;
    EXPECT_EQ(column, c.column) << c.error;
    EXPECT_EQ(message, "m");
  }
  int line, column;
  std::string message;
  // A report on a lone expression names no line, so there is nothing to locate and the call
  // returns false. The outputs are not looked at, which is why they start without values.
  EXPECT_FALSE(builder::LocateCompileError("x", "Error in expression:x\r position 1: m", line, column, message));
}

TEST(BuilderCheckMore, CodeIsStoredWithCrLfAndUnpackedWithLf) {
  // The CR LF already present must not grow a second CR.
  EXPECT_EQ(builder::ToStoredLineEnds("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(builder::ToDiskLineEnds("a\r\nb\r\n"), "a\nb\n");
  // A bare LF in stored code cannot come back from LF on disk: kept as is.
  EXPECT_EQ(builder::ToDiskLineEnds("a\r\nb\nc"), "a\r\nb\nc");
  // A CR without LF is not taken for a line end.
  EXPECT_EQ(builder::ToDiskLineEnds("a\rb"), "a\rb");

  fs::path project = WriteProject("check_line_ends", GoodProject());
  fs::path dir = project.parent_path();
  ASSERT_EQ(RunProcess(VORLAN_BUILDER_PATH, {project.string(), "--data-only", "-o", (dir / "a.dat").string()})
                .ExitStatus,
            0);
  GameData game = DecodeGameData(ReadBytes(dir / "a.dat"));
  EXPECT_EQ(game.Scripts.Get(0)->Source, "// adds\r\nreturn argument0 + argument1;\r\n");
  ASSERT_EQ(RunProcess(VORLAN_BUILDER_PATH, {"unpack", (dir / "a.dat").string(), "-o", (dir / "unpacked").string()})
                .ExitStatus,
            0);
  EXPECT_EQ(ReadTree(dir / "unpacked")["scripts/scr_a.txt"], "// adds\nreturn argument0 + argument1;\n");
  ASSERT_EQ(RunProcess(VORLAN_BUILDER_PATH,
                       {(dir / "unpacked").string(), "--data-only", "-o", (dir / "b.dat").string()})
                .ExitStatus,
            0);
  // Equal bytes mean that the trip through LF files lost nothing in any part of the game, not just
  // in the script looked at above.
  EXPECT_EQ(ReadBytes(dir / "a.dat"), ReadBytes(dir / "b.dat"));
}

}  // namespace
}  // namespace vorlan::test
