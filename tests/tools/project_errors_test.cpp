// A broken project ends the build with a message that names the file and
// the field, never with a crash.
#include <gtest/gtest.h>

#include "build/project.h"
#include "graphics/png_io.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// The smallest valid room part. Without it a manifest would fail for its missing room order and
// hide the fault a case is about.
constexpr const char* kRooms = R"("rooms": [{"name": "r"}], "room_order": ["r"])";

// Puts the fields between the format and the rooms: "colour": 3 gives {"format": 1, "colour": 3,
// "rooms": ...}. Empty fields add no comma, since a double one would not be valid JSON.
std::string Manifest(const std::string& fields) {
  return std::string("{\"format\": 1, ") + fields + (fields.empty() ? "" : ", ") + kRooms + "}";
}

// The name serves both as part of the test folder's name and as the name of the test, so it must
// be unique and hold only letters, digits and underscores.
struct BadProject {
  const char* name;
  std::string manifest;  // empty: no game.json at all
  std::map<std::string, std::string> files;
  const char* error;         // the whole message
  bool prefix_only = false;  // the JSON library words the rest
};

class ProjectErrors : public ::testing::TestWithParam<BadProject> {};

// Runs once for each entry of kBadProjects. Reading has to return false and fill in the message;
// an exception that escapes fails the test as well.
TEST_P(ProjectErrors, NameTheFileAndField) {
  const BadProject& c = GetParam();
  fs::path dir = MakeTestFolder(std::string("project_error_") + c.name);
  if (!c.manifest.empty()) WriteTextTo(dir / "game.json", c.manifest);
  // WriteTextTo makes the parent folders, and one case depends on it: writing "sub/x.txt" is what
  // turns "sub" into a folder.
  for (const auto& [path, content] : c.files) WriteTextTo(dir / path, content);
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_FALSE(builder::ReadProject(dir, game, error, warnings));
  // Cuts the message to the length of the expected text before comparing. A message that is too
  // short is left whole and so still differs.
  if (c.prefix_only)
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
  else
    EXPECT_EQ(error, c.error);
}


// Most entries wrap their fault with Manifest; those about the format, the rooms or the JSON
// itself spell out the whole text. In bad_json the second comma is character 14, the column in the
// message. 4294967296 is 2 to the power 32, the first whole number that needs more than 32 bits.
// The extension records start with a little-endian version: BC 02 is 700, which is accepted, and
// 20 03 is 800, which is not. Their lengths are given because the bytes include zeros.
const BadProject kBadProjects[] = {
    {"no_manifest", "", {}, "game.json: missing; a project folder holds its game.json"},
    {"bad_json", "{\"format\": 1,,}", {},
     "game.json: not valid JSON: parse error at line 1, column 14", true},
    {"not_an_object", "[1]", {}, "game.json: expected an object { ... }, found a list"},
    {"no_format", std::string("{") + kRooms + "}", {}, "game.json: format: missing"},
    {"future_format", R"({"format": 2})", {}, "game.json: format: version 2 is not supported (this builder reads 1)"},
    {"unknown_field", Manifest(R"("colour": 3)"), {}, "game.json: colour: unknown field"},
    {"unknown_setting", Manifest(R"("settings": {"FullScreeen": true})"), {},
     "game.json: settings.FullScreeen: unknown setting"},
    {"setting_type", Manifest(R"("settings": {"FullScreen": 1})"), {},
     "game.json: settings.FullScreen: expected true or false, found a number"},
    {"setting_fraction", Manifest(R"("settings": {"Scaling": 1.5})"), {},
     "game.json: settings.Scaling: expected a whole number, found a number with a fraction or exponent"},
    {"setting_too_big", Manifest(R"("settings": {"WindowColor": 4294967296})"), {},
     "game.json: settings.WindowColor: the number does not fit in 32 bits"},
    {"game_id_text", Manifest(R"("game_id": "7")"), {}, "game.json: game_id: expected a whole number, found a text"},
    {"bad_guid", Manifest(R"("guid": "0123")"), {}, "game.json: guid: expected 32 hexadecimal digits"},
    {"missing_script_file", Manifest(R"("scripts": [{"name": "a", "file": "scripts/a.txt"}])"), {},
     "scripts/a.txt (game.json: scripts[0].file): cannot open the file"},
    {"script_without_name", Manifest(R"("scripts": [{"file": "a.txt"}])"), {{"a.txt", ""}},
     "game.json: scripts[0].name: missing"},
    {"script_not_object", Manifest(R"("scripts": ["a.txt"])"), {},
     "game.json: scripts[0]: expected an object { ... }, found a text"},
    {"path_leaves_folder", Manifest(R"("scripts": [{"name": "a", "file": "../a.txt"}])"), {},
     "game.json: scripts[0].file: \"../a.txt\" must not leave the project folder"},
    {"absolute_path", Manifest(R"("scripts": [{"name": "a", "file": "/etc/hostname"}])"), {},
     "game.json: scripts[0].file: \"/etc/hostname\" must be a path inside the project folder"},
    {"path_is_folder", Manifest(R"("scripts": [{"name": "a", "file": "sub"}])"), {{"sub/x.txt", ""}},
     "sub (game.json: scripts[0].file): is a folder, not a file"},
    {"sound_file_missing", Manifest(R"("sounds": [{"name": "snd", "file": "sounds/snd.wav"}])"), {},
     "sounds/snd.wav (game.json: sounds[0].file): cannot open the file"},
    {"sound_kind_unknown", Manifest(R"("sounds": [{"name": "snd", "kind": "loud"}])"), {},
     "game.json: sounds[0].kind: expected \"normal\", \"background\", \"3d\" or \"multimedia\" or a whole number"},
    {"trigger_moment", Manifest(R"("triggers": [{"name": "t", "moment": "later", "condition": "t.txt"}])"),
     {{"t.txt", ""}}, "game.json: triggers[0].moment: expected \"step\", \"begin_step\", \"end_step\" or a number"},
    {"constant_number", Manifest(R"("constants": [{"name": "A", "value": 3}])"), {},
     "game.json: constants[0].value: expected the value as a text in quotes, such as \"10\""},
    {"bad_png", Manifest(R"("settings": {"LoadingImage": "load.png"})"), {{"load.png", "not a png"}},
     "load.png (game.json: settings.LoadingImage): not a PNG image that can be read"},
    {"included_file_without_data", Manifest(R"("included_files": [{"name": "a", "store_in_game": true, "stored": true}])"),
     {}, "game.json: included_files[0].data: missing: a stored file needs its data"},
    {"included_file_unknown_key", Manifest(R"("included_files": [{"name": "a", "exprot": 1}])"), {},
     "game.json: included_files[0].exprot: unknown field"},
    {"extension_cut_short", Manifest(R"("extension_packages": [{"name": "e", "raw": "e.bin"}])"),
     {{"e.bin", std::string("\xBC\x02\x00\x00\x09\x00\x00\x00" "ab", 10)}},
     "e.bin (game.json: extension_packages[0].raw): the extension package record is cut short or damaged"},
    {"extension_version", Manifest(R"("extension_packages": [{"name": "e", "raw": "e.bin"}])"),
     {{"e.bin", std::string("\x20\x03\x00\x00", 4)}},
     "e.bin (game.json: extension_packages[0].raw): not an extension package record (version 700 expected)"},
    {"no_room_order", R"({"format": 1, "rooms": [{"name": "r"}]})", {}, "game.json: room_order: missing"},
    {"empty_room_order", R"({"format": 1, "rooms": [{"name": "r"}], "room_order": []})", {},
     "game.json: room_order: the game needs at least one room"},
    {"unknown_room", R"({"format": 1, "rooms": [{"name": "r"}], "room_order": ["r", "room_x"]})", {},
     "game.json: room_order[1]: no room is named \"room_x\""},
    {"room_order_bool", R"({"format": 1, "rooms": [null], "room_order": [true]})", {},
     "game.json: room_order[0]: expected a room name in quotes"},
};

// Without this function gtest would number the cases; with it a failure shows the name of the
// case. Names that repeat or hold other characters are refused when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Builder, ProjectErrors, ::testing::ValuesIn(kBadProjects),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs a suite name of its own: gtest does not let a plain TEST share a suite with the tests of
// the ProjectErrors fixture. Unlike the cases above, this project is read successfully and only
// draws a warning.
TEST(ProjectErrorsMisc, BarImagesWithoutTheBarWarn) {
  fs::path dir = MakeTestFolder("project_bar_warning");
  TBitmap32 image(2, 2);
  image.At(0, 0) = 0xFF102030;
  fs::create_directories(dir / "images");
  // A real picture is saved, so that the switched-off progress bar is the only thing left to
  // remark on.
  ASSERT_TRUE(SavePng((dir / "images/back.png").string(), image));
  WriteTextTo(dir / "game.json",
              Manifest(R"("settings": {"ShowProgressBar": false, "BarBackImage": "images/back.png"})"));
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(builder::ReadProject(dir, game, error, warnings)) << error;
  // Stops here when the count is wrong, because the next line reads warnings[0].
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "game.json: settings: the bar images are left out because ShowProgressBar is false");
}

}  // namespace
}  // namespace vorlan::test
