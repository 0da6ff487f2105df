/*
 * Turns an ExtensionGame into a project folder, builds it with the real builder and plays the
 * result headless with the real player. Everything lies under one test folder: the project, the
 * data file, the folder the game plays in and the base for its temporary files. The play folder
 * also holds the user store, so settings must be written there before the player starts. The
 * result keeps the folder paths, through which a test later reads what the game wrote.
 */
#include "extensions/extension_games.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/registry.h"
#include "platform/user_store.h"

namespace vorlan::test {

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, as a stream cannot create them. Binary mode keeps the \r\n of
// script sources unchanged.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

// A file that cannot be opened gives "", so use Exists to tell a missing file from an empty one.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string PlayedExtensionGame::Read(const std::string& name) const { return FileBytes(folder + "/" + name); }
bool PlayedExtensionGame::Exists(const std::string& name) const { return fs::exists(folder + "/" + name); }

// The expressions are pasted in as they are and share a scope with f_, so they must not use that
// name themselves.
std::string WriteLines(const std::vector<std::string>& expressions) {
  std::string code = "var f_; f_ = file_text_open_write(\"out.txt\");\n";
  for (const std::string& e : expressions)
    code += "file_text_write_string(f_, string(" + e + ")); file_text_writeln(f_);\n";
  return code + "file_text_close(f_);\n";
}

PlayedExtensionGame PlayExtensionGame(const std::string& name, const ExtensionGame& game) {
  const fs::path root = MakeTestFolder("ext_" + name);
  const fs::path project = root / "project";
  for (const auto& [path, bytes] : game.files) Write(project / path, bytes);
  Json init = Json::array();
  // The list in the manifest, not the file names, carries the order of the code.
  for (size_t i = 0; i < game.initCode.size(); ++i) {
    const std::string file = "library_init/" + std::to_string(i) + ".txt";
    Write(project / file, game.initCode[i]);
    init.push_back(file);
  }
  Write(project / "objects/obj/create.txt", game.create);
  Write(project / "objects/obj/object.json",
        R"({"events": [{"event": "create", "actions": [{"code": "objects/obj/create.txt"}]}]})");
  Write(project / "rooms/room0/room.json", R"({"instances": [{"object": "obj"}]})");
  Json manifest{{"format", 1},
                {"settings", {{"WriteErrors", true}}},
                {"extension_packages", game.packages},
                {"objects", Json::array({{{"name", "obj"}, {"file", "objects/obj/object.json"}}})},
                {"rooms", Json::array({{{"name", "room0"}, {"file", "rooms/room0/room.json"}}})},
                {"library_init_code", init},
                {"room_order", Json::array({"room0"})}};
  Write(project / "game.json", manifest.dump(2));

  PlayedExtensionGame played;
  const std::string file = (root / "game.dat").string();
  // Some of these games carry broken code on purpose: the player is tested.
  ProcessResult built =
      RunProcess(VORLAN_BUILDER_PATH, {project.string(), "--data-only", "--no-check", "-o", file});
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(built.ExitStatus, 0) << built.Stderr;
  const fs::path folder = root / "play";
  const fs::path temp = root / "tmp";
  fs::create_directories(folder);
  fs::create_directories(temp);
  // Secure mode is a stored preference, not a player option. The block closes the store before the
  // player opens it.
  if (game.secure) {
    UserStore prefs((folder / "user_store.db").string());
    EXPECT_TRUE(prefs.Write(StoreRoot::CurrentUser, kPreferencesKey, "Warning", StoreValue::Number(1)));
  }
  played.folder = folder.string();
  played.tempBase = temp.string();
  played.result = RunProcess(VORLAN_PLAYER_PATH,
                             {"--headless", "--fast", "--steps", std::to_string(game.steps), "--cwd",
                              folder.string(), file},
                             {"VORLAN_DATA_HOME=" + folder.string(), "TMPDIR=" + temp.string()}, folder.string());
  return played;
}

}  // namespace vorlan::test
