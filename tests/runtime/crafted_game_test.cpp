// Crafted games played by the real player, each aiming at one way a game
// could reach past its limits: file names that leave the game's folder in
// secure mode, names from the game data that become paths, counts and sizes
// that would exhaust memory, reals far outside the integer range, precise
// collision tests over enormous regions. Each must end promptly with the
// stated result and write nothing outside its folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "library/registry.h"
#include "platform/user_store.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A baseline grey JPEG of w x h whose scan data is `data_bytes` zero bytes:
// one-bit Huffman codes for "no change" and "end of block" make every two
// zero bits a whole 8x8 block, so w x h / 256 bytes complete the picture.
// Without the end marker the file simply stops after the data.
std::string TinyJpeg(int w, int h, size_t data_bytes, bool end_marker = true) {
  std::string j = "\xFF\xD8";
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC0\x00\x0B\x08", 5);
  j += {char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF)};
  j += std::string("\x01\x01\x11\x00", 4);
  for (char table : {'\x00', '\x10'})  // DC 0 and AC 0: one code of one bit for symbol 0
    j += std::string("\xFF\xC4\x00\x14", 4) + table + '\x01' + std::string(15, '\0') + '\0';
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  j += std::string(data_bytes, '\0');
  if (end_marker) j += "\xFF\xD9";
  return j;
}

// A 16 x 16 picture that is transparent but for its top-left and
// bottom-right pixels.
std::string CornersPng() {
  TBitmap32 image(16, 16);
  image.At(0, 0) = 0xFFFFFFFFu;
  image.At(15, 15) = 0xFFFFFFFFu;
  const std::vector<uint8_t> png = EncodePng(image);
  return std::string(png.begin(), png.end());
}

struct CraftedCase {
  const char* name;
  bool secure;
  std::string create;                    // create event of the one instance
  std::string draw;                      // its draw event (ends the game when set)
  std::map<std::string, std::string> files;  // put in the game's folder first
  std::vector<SoundDef> sounds;
  std::vector<SpriteDef> sprites;
  std::string sprite;                    // of the object
  std::string out;                       // what the game writes to out.txt
  std::vector<std::string> messages;     // each somewhere in its error output
};

// Writes each value on its own line to out.txt.
std::string WriteLines(const std::vector<std::string>& values) {
  std::string code = "var f; f = file_text_open_write(\"out.txt\");\n";
  for (const std::string& v : values) code += "file_text_write_string(f, string(" + v + ")); file_text_writeln(f);\n";
  return code + "file_text_close(f);\n";
}

// Every regular file below root, relative to it, except below the skipped
// top-level folders.
std::vector<std::string> FilesBelow(const fs::path& root, const std::vector<std::string>& skip) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    const std::string top = rel.substr(0, rel.find('/'));
    if (std::find(skip.begin(), skip.end(), top) != skip.end()) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) found.push_back(rel);
  }
  return found;
}

class CraftedGame : public testing::TestWithParam<CraftedCase> {};

TEST_P(CraftedGame, EndsWithItsResultAndStaysInItsFolder) {
  const CraftedCase& c = GetParam();
  GameDef def;
  def.sounds = c.sounds;
  def.sprites = c.sprites;
  ObjectDef obj{"obj", {{"create", 0, c.create + (c.draw.empty() ? "\ngame_end();" : "")}}};
  if (!c.draw.empty()) obj.events.push_back({"draw", 0, c.draw + "\ngame_end();"});
  obj.sprite = c.sprite;
  def.objects = {obj};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  const std::string file = BuildGameFile(def, std::string("crafted_") + c.name);

  // The test folder holds the game's folder, the drive folders, the
  // temporary folder's base and the user store; only the game's folder and
  // the user store may change.
  const fs::path root = MakeTestFolder(std::string("crafted_") + c.name);
  const fs::path game = root / "game", drives = root / "drives", temp = root / "tmp", data = root / "data";
  for (const fs::path& p : {game, drives / "c", temp, data}) fs::create_directories(p);
  WriteBytes(drives / "c" / "keep.txt", "kept");
  for (const auto& [name, bytes] : c.files) WriteBytes(game / name, bytes);
  if (c.secure) {
    UserStore prefs((data / "user_store.db").string());
    ASSERT_TRUE(prefs.Write(StoreRoot::CurrentUser, kPreferencesKey, "Warning", StoreValue::Number(1)));
  }
  // A bound far above what any case needs: a fault shows as a kill, not a
  // test that never ends.
  ProcessResult r = RunProcess("timeout", {"-s", "KILL", "120", VORLAN_PLAYER_PATH, "--headless", "--fast",
                                           "--steps", "5", "--cwd", game.string(), file},
                               {"VORLAN_DATA_HOME=" + data.string(), "VORLAN_DRIVES=" + drives.string(),
                                "TMPDIR=" + temp.string()},
                               game.string());
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  const std::string out = ReadWholeFile(game / "out.txt");
  if (c.out.front() == '^')
    EXPECT_TRUE(std::regex_match(out, std::regex(c.out))) << out;
  else
    EXPECT_EQ(out, c.out) << r.Stderr;
  for (const std::string& m : c.messages) EXPECT_NE(r.Stderr.find(m), std::string::npos) << m << "\n" << r.Stderr;
  EXPECT_EQ(FilesBelow(root, {"game", "data"}), std::vector<std::string>{"drives/c/keep.txt"});
  EXPECT_EQ(ReadWholeFile(drives / "c" / "keep.txt"), "kept");
}

std::vector<CraftedCase> Cases() {
  std::vector<CraftedCase> cases;
  // Drive-relative names hold no slash but land in the drive's folder.
  cases.push_back(
      {"secure_drive_names", true,
       "var t, b, bg, s;\n"
       "t = file_text_open_write(\"C:victim.txt\"); b = file_bin_open(\"C:victim.bin\", 1);\n"
       "file_delete(\"C:keep.txt\"); file_rename(\"C:keep.txt\", \"moved.txt\");\n"
       "file_copy(\"C:keep.txt\", \"copied.txt\"); file_copy(\"out0.txt\", \"C:copied.txt\");\n"
       "directory_create(\"C:newdir\");\n"
       "ini_open(\"C:victim.ini\"); ini_write_string(\"a\", \"b\", \"c\"); ini_close();\n"
       "game_save(\"C:victim.sav\"); screen_save(\"C:victim.png\");\n"
       "s = surface_create(8, 8); surface_save(s, \"C:victim.bmp\");\n"
       "bg = background_create_color(4, 4, c_red); background_save(bg, \"C:bg.png\");\n" +
           WriteLines({"t", "b", "file_exists(\"moved.txt\")", "file_exists(\"copied.txt\")"}),
       "",
       {{"out0.txt", "x"}},
       {},
       {},
       "",
       "-1\r\n-1\r\n0\r\n0\r\n",
       {"In secure mode you cannot write file C:victim.txt", "In secure mode you cannot write file C:victim.bin",
        "In Secure mode you cannot delete file C:keep.txt",
        "In Secure mode you cannot rename file C:keep.txt into moved.txt",
        "In Secure mode you cannot copy file C:keep.txt to copied.txt",
        "In Secure mode you cannot copy file out0.txt to C:copied.txt",
        "In Secure mode you cannot create directory C:newdir",
        "INI files must be located in the same directory as the program",
        "In secure mode you cannot save game to file C:victim.sav",
        "In secure mode you cannot save screen to file C:victim.png",
        "In secure mode you cannot save surface to file C:victim.bmp",
        "In secure mode you cannot save background to file C:bg.png"}});
  // A stored file type that climbs out of the temporary folder: the sound's
  // file stays in that folder, under a name of safe characters.
  SoundDef sound;
  sound.name = "snd";
  sound.bytes = "not a sound the mixer knows";
  sound.kind = "multimedia";
  sound.file_type = "/../../../../escape_snd.txt";
  cases.push_back({"sound_file_type",
                   false,
                   "var n; n = file_find_first(temp_directory + \"\\*escape_snd.txt\", 0); file_find_close();\n" +
                       WriteLines({"n"}),
                   "",
                   {},
                   {sound},
                   {},
                   "",
                   "^a[0-9]+_\\.\\._\\.\\._\\.\\._\\.\\._escape_snd\\.txt\r\n$",
                   {}});
  // Image counts the picture cannot fill, and a JPEG header declaring far
  // more pixels than its data holds (or data that ends early).
  cases.push_back({"picture_sizes",
                   false,
                   "var b, s, t, big, cut, ok;\n"
                   "b = background_create_color(4, 4, c_red); background_save(b, \"pic.png\");\n"
                   "s = sprite_add(\"pic.png\", 2147483647, 0, 0, 0, 0); t = sprite_add(\"pic.png\", 2, 0, 0, 0, 0);\n"
                   "big = sprite_add(\"big.jpg\", 1, 0, 0, 0, 0); cut = sprite_add(\"cut.jpg\", 1, 0, 0, 0, 0);\n"
                   "ok = sprite_add(\"ok.jpg\", 1, 0, 0, 0, 0);\n" +
                       WriteLines({"s", "sprite_get_number(t)", "big", "cut", "sprite_get_width(ok)"}),
                   "",
                   {{"big.jpg", TinyJpeg(8000, 8000, 64)},
                    {"cut.jpg", TinyJpeg(256, 256, 200, false)},
                    {"ok.jpg", TinyJpeg(64, 48, 12)}},
                   {},
                   {},
                   "",
                   "-1\r\n2\r\n-1\r\n-1\r\n64\r\n",
                   {"Cannot split a picture 4 pixels wide into 2147483647 images."}});
  // Reals far outside the integer range where integers are meant.
  cases.push_back({"huge_reals",
                   false,
                   "image_index = power(10, 30);\n"
                   "display_mouse_set(2147483648, -2147483649); window_mouse_set(2147483648, -2147483649);\n"
                   "window_view_mouse_set(0, power(10, 30), -power(10, 30)); window_views_mouse_set(-power(10, 30), power(10, 30));\n"
                   "display_mouse_set(-2147483649, 2147483648); window_mouse_set(-power(2, 40), power(2, 40));\n"
                   "draw_sprite(sprite_index, -1, 0, 0);\n"
                   // A tiled background seen through a view far out.
                   "var b; b = background_create_color(2, 2, c_red); background_index[0] = b;\n"
                   "background_htiled[0] = true; background_vtiled[0] = true; background_visible[0] = true;\n"
                   "view_enabled = true; view_visible[0] = true;\n"
                   "view_xview[0] = power(10, 12); view_yview[0] = -power(10, 12);\n" +
                       WriteLines({"image_index > 0"}),
                   "",
                   {},
                   {},
                   {{"spr", 8, 8, 0, 0, ""}},
                   "spr",
                   "1\r\n",
                   {}});
  // A precise mask scaled a million times: its region holds 10^14 pixels
  // but only 16 x 16 mask cells.
  cases.push_back({"precise_scaled_mask",
                   false,
                   "var s, miss, hit, far;\n"
                   "s = sprite_add(\"corners.png\", 1, 0, 0, 0, 0);\n"
                   "sprite_index = s; image_xscale = 1000000; image_yscale = 1000000;\n"
                   "miss = collision_rectangle(1500000, 1500000, 14500000, 14500000, obj, true, false);\n"
                   "hit = collision_rectangle(1500000, 1500000, 15500000, 15500000, obj, true, false) == id;\n"
                   "x = 2132483647; y = 2132483647;\n"
                   "far = collision_rectangle(x + 1500000, y + 1500000, x + 14500000, y + 14500000, obj, true, false);\n" +
                       WriteLines({"miss", "hit", "far"}),
                   "",
                   {{"corners.png", CornersPng()}},
                   {},
                   {},
                   "",
                   "-4\r\n1\r\n-4\r\n",
                   {}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, CraftedGame, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CraftedCase>& info) { return std::string(info.param.name); });

// Plays a game with no step limit in the background, waits until it made
// the file "started", then sends it the given signals (a second after each)
// and reports "status N" (N its exit status, 128 + the signal when one
// ended it) and whether it still ran after the first.
struct Signalled {
  ProcessResult result;
  fs::path folder;
};
Signalled PlayAndSignal(const std::string& name, const std::string& step, int signals) {
  GameDef def;
  def.objects = {{"obj",
                  {{"step", 0, step},
                   {"other", 3, "var f; f = file_text_open_write(\"ended\"); file_text_close(f);"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  const std::string file = BuildGameFile(def, "crafted_" + name);
  Signalled s;
  s.folder = MakeTestFolder("crafted_" + name);
  std::string script =
      "\"$0\" --headless --cwd \"$1\" \"$2\" & p=$!; i=0;"
      " while [ ! -f \"$1/started\" ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done;"
      " kill -TERM $p; sleep 1; if kill -0 $p 2>/dev/null; then echo running; fi;";
  if (signals > 1) script += " kill -TERM $p;";
  script += " wait $p; echo \"status $?\"";
  s.result = RunProcess("timeout", {"-s", "KILL", "180", "sh", "-c", script, VORLAN_PLAYER_PATH,
                                    s.folder.string(), file},
                        {"VORLAN_DATA_HOME=" + s.folder.string()}, s.folder.string());
  return s;
}

constexpr const char* kMarkStarted =
    "if (!file_exists(\"started\")) { var f; f = file_text_open_write(\"started\"); file_text_close(f); }\n";

TEST(CraftedGameSignals, FirstTerminationEndsTheGameAfterTheStep) {
  Signalled s = PlayAndSignal("sigterm_once", kMarkStarted, 1);
  EXPECT_EQ(s.result.Stdout, "status 0\n") << s.result.Stderr;
  // The game ended as game_end ends it: its end event ran.
  EXPECT_TRUE(fs::exists(s.folder / "ended"));
}

TEST(CraftedGameSignals, SecondTerminationEndsAStepThatNeverEnds) {
  Signalled s = PlayAndSignal("sigterm_twice", std::string(kMarkStarted) + "while (true) { }", 2);
  // The first signal waits for the step, which never ends; the second ends
  // the process at once.
  EXPECT_EQ(s.result.Stdout, "running\nstatus 143\n") << s.result.Stderr;
  EXPECT_FALSE(fs::exists(s.folder / "ended"));
}

}  // namespace
}  // namespace vorlan::test
