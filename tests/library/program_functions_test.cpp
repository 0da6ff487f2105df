/*
 * Checks script functions that start programs, split arguments, read the command line and
 * environment, measure disks, use the clipboard and pass text to the host. Most tests call a
 * function by its script name through the LibraryFixture helpers, then look at the files, hooks or
 * queued errors it leaves. Launches are watched through two shell scripts written in SetUp, so the
 * arguments a program received can be compared exactly. Environment changes go through ScopedEnv
 * objects, which undo them in reverse order when the test's scope closes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "library_test_support.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::ReadWholeFile;
using testing::S;
using testing::WriteWholeFile;

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // A null value removes the variable. The old text is copied before the change, because setenv
  // may invalidate the pointer from getenv. The name is kept as a bare pointer and must outlive
  // the object, which literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // had_ tells a variable that was set to empty text from one that was absent: the first is set
  // again, the second removed.
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

// Looks up to 200 times, 25 ms apart, so for about 5 seconds. An empty file counts as not ready,
// since the shell's >> creates the file before printf fills it.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(path) && !ReadWholeFile(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

class ProgramFunctions : public LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // Writes each argument after the first in brackets to the file the
    // first names.
    WriteWholeFile("record.sh",
                   "#!/bin/sh\nout=\"$1\"; shift\nsleep 0.2\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> \"$out\"; "
                   "done\necho >> \"$out\"\n");
    // The tests start the script directly by name, which needs the execute bit.
    chmod("record.sh", 0755);
    // Writes no newline and appends, so two openings would run together in opened.txt unless the
    // test removes it in between.
    WriteWholeFile("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> opened.txt; done\n");
    chmod("opener.sh", 0755);
  }
};

TEST_F(ProgramFunctions, ArgumentsReachTheProgramUntouched) {
  int ticks = 0;
  lib().ProcessMessages = [&] { ++ticks; };
  // The 1.0 asks to wait. Quotes group b and c into one argument, while ; $( ) ` | & arrive as
  // plain text; a shell reading this line would have run touch.
  Call("execute_program", {S("record.sh"), S("out.txt a \"b c\" ;touch pwned $(id) `id` | &"), 1.0});
  EXPECT_TRUE(TakeErrors().empty());
  // With waiting, the program has finished when the call returns.
  EXPECT_EQ("[a][b c][;touch][pwned][$(id)][`id`][|][&]\n", ReadWholeFile("out.txt"));
  // The hook runs while the call waits, and the script's 0.2 second sleep gives it time to.
  EXPECT_GT(ticks, 0);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ProgramFunctions, WithoutWaiting) {
  int ticks = 0;
  lib().ProcessMessages = [&] { ++ticks; };
  // A flag of 0.4 still means no waiting, so it is not a plain test for non-zero.
  Call("execute_program", {S("record.sh"), S("later.txt x"), 0.4});
  EXPECT_FALSE(std::filesystem::exists("later.txt"));
  EXPECT_TRUE(WaitForFile("later.txt"));
  EXPECT_EQ("[x]\n", ReadWholeFile("later.txt"));
  EXPECT_EQ(0, ticks);
}

TEST_F(ProgramFunctions, ProgramsOnThePath) {
  // The quoted part reaches sh as the single argument after -c, and that sh does the redirection.
  Call("execute_program", {S("sh"), S("-c \"echo hi > from_path.txt\""), 1.0});
  EXPECT_EQ("hi\n", ReadWholeFile("from_path.txt"));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ProgramFunctions, FailureToStart) {
  Call("execute_program", {S("no_such_program_vorlan"), S(""), 1.0});
  EXPECT_EQ(std::vector<std::string>{"Cannot execute no_such_program_vorlan"}, TakeErrors());
  Call("execute_program", {S("missing\\prog.exe"), S("x"), 0.0});
  EXPECT_EQ(std::vector<std::string>{"Cannot execute missing\\prog.exe"}, TakeErrors());
}

TEST_F(ProgramFunctions, ShellOpensDocumentsWithTheOpener) {
  ScopedEnv opener("VORLAN_OPENER", (dir_ + "/opener.sh").c_str());
  WriteWholeFile("My Doc;rm -rf.txt", "x");
  // The file is found despite the different letter case and handed over under its name on disk.
  // The parameters are dropped: only one bracket is written.
  Call("execute_shell", {S("my doc;rm -rf.txt"), S("ignored")});
  ASSERT_TRUE(WaitForFile("opened.txt"));
  EXPECT_EQ("[My Doc;rm -rf.txt]", ReadWholeFile("opened.txt"));
  std::filesystem::remove("opened.txt");
  Call("execute_shell", {S("http://example.org/?a=1&b=$(x)"), S("")});
  ASSERT_TRUE(WaitForFile("opened.txt"));
  EXPECT_EQ("[http://example.org/?a=1&b=$(x)]", ReadWholeFile("opened.txt"));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ProgramFunctions, ShellRunsProgramsWithTheirParameters) {
  ScopedEnv opener("VORLAN_OPENER", (dir_ + "/opener.sh").c_str());
  // The script runs itself with its parameters split into words. There is no wait argument here,
  // hence the polling.
  Call("execute_shell", {S("record.sh"), S("shell.txt p q")});
  ASSERT_TRUE(WaitForFile("shell.txt"));
  EXPECT_EQ("[p][q]\n", ReadWholeFile("shell.txt"));
  EXPECT_FALSE(std::filesystem::exists("opened.txt"));
}

TEST_F(ProgramFunctions, ShellWithoutOpener) {
  ScopedEnv opener("VORLAN_OPENER", "/nonexistent/opener");
  Call("execute_shell", {S("file.txt"), S("")});
  // The error names the document, not the opener that could not be started.
  EXPECT_EQ(std::vector<std::string>{"Cannot execute file.txt"}, TakeErrors());
}

// A quote switches grouping without ending the word, so x"y z"w becomes xy zw. An empty pair still
// makes an empty word, and an unclosed quote runs to the end.
TEST(CommandArguments, Splitting) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"\"", {""}},
      {"\"open", {"open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.words, SplitCommandArguments(c.text)) << c.text;
}

class SystemFunctions : public LibraryFixture {};

TEST_F(SystemFunctions, CommandLine) {
  lib().ProgramPath = "/games/mygame";
  lib().Parameters = {"-level", "3"};
  // The count leaves out the program path at index 0, so two parameters fill indexes 0 to 2.
  EXPECT_EQ(2.0, Real("parameter_count"));
  EXPECT_EQ("/games/mygame", Str("parameter_string", {0.0}));
  EXPECT_EQ("-level", Str("parameter_string", {1.0}));
  EXPECT_EQ("3", Str("parameter_string", {2.0}));
  EXPECT_EQ("", Str("parameter_string", {3.0}));
  EXPECT_EQ("", Str("parameter_string", {-1.0}));
}

TEST_F(SystemFunctions, Environment) {
  ScopedEnv mine("VORLAN_TEST_VARIABLE", "some value");
  // Removing TEMP, TMP and USERNAME forces the fallbacks to TMPDIR and USER, which values from the
  // surrounding environment would hide.
  ScopedEnv temp("TEMP", nullptr);
  ScopedEnv tmp("TMP", nullptr);
  ScopedEnv tmpdir("TMPDIR", "/var/tmp/x");
  ScopedEnv user("USERNAME", nullptr);
  ScopedEnv login("USER", "player");
  EXPECT_EQ("some value", Str("environment_get_variable", {S("VORLAN_TEST_VARIABLE")}));
  EXPECT_EQ("some value", Str("environment_get_variable", {S("vorlan_test_variable")}));
  EXPECT_EQ("/var/tmp/x", Str("environment_get_variable", {S("temp")}));
  EXPECT_EQ("/var/tmp/x", Str("environment_get_variable", {S("TMP")}));
  EXPECT_EQ("player", Str("environment_get_variable", {S("USERNAME")}));
  EXPECT_EQ("", Str("environment_get_variable", {S("VORLAN_NO_SUCH_VARIABLE")}));
  EXPECT_EQ("", Str("environment_get_variable", {S("")}));
  EXPECT_EQ("", Str("environment_get_variable", {S("A=B")}));
}

TEST_F(SystemFunctions, Disks) {
  ScopedEnv drives("VORLAN_DRIVES", (dir_ + "/drives").c_str());
  // A folder named d below VORLAN_DRIVES makes drive d known; q has none and gives -1.
  std::filesystem::create_directories(dir_ + "/drives/d");
  EXPECT_GT(Real("disk_size"), 0.0);
  EXPECT_GT(Real("disk_free", {S("")}), 0.0);
  EXPECT_GT(Real("disk_size", {S("c")}), 0.0);  // the system's disk, even with no folder yet
  EXPECT_GT(Real("disk_size", {S("d:\\")}), 0.0);
  EXPECT_GE(Real("disk_size", {S("D")}), Real("disk_free", {S("D")}));
  EXPECT_EQ(-1.0, Real("disk_size", {S("q")}));
  EXPECT_EQ(-1.0, Real("disk_free", {S("1")}));
}

TEST_F(SystemFunctions, Clipboard) {
  EXPECT_EQ(0.0, Real("clipboard_has_text"));
  EXPECT_EQ("", Str("clipboard_get_text"));
  Call("clipboard_set_text", {S("caf\xe9 \x80")});
  EXPECT_EQ(1.0, Real("clipboard_has_text"));
  // The clipboard speaks UTF-8; the game gets its own bytes back.
  EXPECT_EQ("caf\xc3\xa9 \xe2\x82\xac", lib().ClipboardText.Text());
  EXPECT_EQ("caf\xe9 \x80", Str("clipboard_get_text"));
}

TEST_F(SystemFunctions, DebugMessagesTitleAndWindow) {
  Call("show_debug_message", {S("ignored without debug mode")});
  std::vector<std::string> messages;
  lib().DebugMessage = [&](const std::string& m) { messages.push_back(m); };
  // Whole numbers print without decimals, others with two, so 2.5 gives 2.50. Negative zero loses
  // its sign, and 1e12 is written out without an exponent.
  for (const RValue& v : {S("text #1"), RValue(3.0), RValue(2.5), RValue(-1.0 / 3.0), RValue(-0.0), RValue(1e12)})
    Call("show_debug_message", {v});
  EXPECT_EQ((std::vector<std::string>{"text #1", "3", "2.50", "-0.33", "0", "1000000000000"}), messages);

  std::string shown;
  lib().SetTitle = [&](const std::string& t) { shown = t; };
  Call("set_application_title", {S("My Game")});
  EXPECT_EQ("My Game", shown);
  EXPECT_EQ("My Game", lib().Title);

  EXPECT_EQ(0.0, Real("window_handle"));
  lib().WindowHandle = [] { return 4242.0; };
  EXPECT_EQ(4242.0, Real("window_handle"));
}

}  // namespace
}  // namespace vorlan
