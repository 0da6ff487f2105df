// Games played by the real player that use the library functions and write
// what they see to a text file: what the start-up tells them (arguments,
// folders, secure mode), and files, INI, registry and data structures
// working together in one run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/registry.h"
#include "platform/user_store.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

struct Played {
  ProcessResult result;
  std::string out;  // what the game wrote to out.txt
};

// Builds a game whose only instance runs `code` in its create event and
// ends the game, plays it in a fresh folder with its own user store and
// returns what it wrote to out.txt.
Played PlayOnce(const std::string& name, const std::string& code, const std::vector<std::string>& gameArgs = {},
                bool secure = false, std::string* gameFile = nullptr) {
  GameDef def;
  def.objects = {{"obj", {{"create", 0, code + "\ngame_end();"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  const std::string file = BuildGameFile(def, "lib_" + name);
  if (gameFile != nullptr) *gameFile = file;
  const fs::path folder = MakeTestFolder("lib_play_" + name);
  const std::string store = (folder / "user_store.db").string();
  if (secure) {
    UserStore prefs(store);
    EXPECT_TRUE(prefs.Write(StoreRoot::CurrentUser, kPreferencesKey, "Warning", StoreValue::Number(1)));
  }
  std::vector<std::string> args = {"--headless", "--fast", "--steps", "5", "--cwd", folder.string(), file};
  if (!gameArgs.empty()) {
    args.push_back("--");
    args.insert(args.end(), gameArgs.begin(), gameArgs.end());
  }
  Played p;
  p.result = RunProcess(VORLAN_PLAYER_PATH, args, {"VORLAN_DATA_HOME=" + folder.string()}, folder.string());
  p.out = ReadWholeFile(folder / "out.txt");
  return p;
}

// Writes each value on its own line.
std::string WriteLines(const std::vector<std::string>& values) {
  std::string code = "var f; f = file_text_open_write(\"out.txt\");\n";
  for (const std::string& v : values) code += "file_text_write_string(f, string(" + v + ")); file_text_writeln(f);\n";
  return code + "file_text_close(f);\n";
}

TEST(GameLibrary, StartUpTellsTheGameAboutItself) {
  std::string file;
  Played p = PlayOnce("about",
                      WriteLines({"parameter_count()", "parameter_string(1)", "parameter_string(2)",
                                  "parameter_string(0)", "program_directory", "directory_exists(temp_directory)",
                                  "secure_mode"}),
                      {"first", "two words"}, false, &file);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  // The game file lies in its build folder; program_directory is that
  // folder, not the player's nor the working folder.
  const std::string folder = fs::path(file).parent_path().string();
  EXPECT_EQ(p.out, "2\r\nfirst\r\ntwo words\r\n" + file + "\r\n" + folder + "\r\n1\r\n0\r\n") << p.result.Stderr;
}

TEST(GameLibrary, SecureModeComesFromTheUserStore) {
  fs::remove("/tmp/vorlan_secure_refused.txt");
  Played p = PlayOnce("secure",
                      "var g; g = file_text_open_write(\"/tmp/vorlan_secure_refused.txt\");\n" +
                          WriteLines({"secure_mode", "g"}),
                      {}, true);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.out, "1\r\n-1\r\n");
  EXPECT_NE(p.result.Stderr.find("In secure mode you cannot write file /tmp/vorlan_secure_refused.txt"),
            std::string::npos)
      << p.result.Stderr;
  EXPECT_FALSE(fs::exists("/tmp/vorlan_secure_refused.txt"));
}

// One run that keeps its data the ways games do: an INI file, the
// registry, a data structure saved as text and read back.
TEST(GameLibrary, KeepsDataAcrossFilesIniRegistryAndStructures) {
  const std::string code =
      "ini_open(\"save.ini\"); ini_write_real(\"player\", \"level\", 7); ini_write_string(\"player\", \"name\", \"Ada\");"
      "ini_close();\n"
      "ini_open(\"save.ini\"); lvl = ini_read_real(\"player\", \"level\", 0); nm = ini_read_string(\"player\", \"name\", \"\");"
      "ini_close();\n"
      "registry_write_real(\"best\", 1250); best = registry_read_real(\"best\");\n"
      "l = ds_list_create(); ds_list_add(l, 3); ds_list_add(l, \"b\"); ds_list_add(l, 1); txt = ds_list_write(l);"
      "m = ds_list_create(); ds_list_read(m, txt); ds_list_sort(l, true);\n" +
      WriteLines({"lvl", "nm", "best", "ds_list_size(m)", "ds_list_find_value(m, 1)", "ds_list_find_value(l, 0)"});
  Played p = PlayOnce("data", code);
  ASSERT_EQ(p.result.ExitStatus, 0) << p.result.Stderr;
  EXPECT_EQ(p.out, "7\r\nAda\r\n1250\r\n3\r\nb\r\n1\r\n") << p.result.Stderr;
}

}  // namespace
}  // namespace vorlan::test
