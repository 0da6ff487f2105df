// Project folders against game data: what a build stores, and that
// build, unpack, build gives the same bytes and unpack, build, unpack the
// same folder.
#include <gtest/gtest.h>

#include "build/game_file_io.h"
#include "build/project.h"
#include "build/project_files.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;
using builder::ReadProject;
using builder::WriteProject;

// Loads a project folder for the tests below. The check is an EXPECT because ASSERT needs a void
// function, so a failed load is reported and the game is still returned as far as it got. Warnings
// alone do not fail a test here; a caller that cares about them passes warnings_out.
GameData Read(const fs::path& folder, std::vector<std::string>* warnings_out = nullptr) {
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(ReadProject(folder, game, error, warnings)) << error;
  if (warnings_out) *warnings_out = warnings;
  return game;
}

// Unpacks a game into a folder. A failed ASSERT leaves only this function, so the calling test
// still goes on to its next step.
void Write(const GameData& game, const fs::path& folder) {
  std::string error;
  ASSERT_TRUE(WriteProject(game, folder, error)) << error;
}

// Goes round the loop twice: memory to folder a, build, folder b, build, folder c. Equal bytes
// show that unpacking loses nothing a build stores, and equal folders show that file names and
// texts come out the same each time.
TEST(ProjectRoundTrip, BuildUnpackBuildGivesTheSameBytes) {
  fs::path dir = MakeTestFolder("project_identity");
  Write(MakeRichGame(), dir / "a");
  std::vector<uint8_t> first = builder::EncodeGameData(Read(dir / "a"));
  Write(DecodeGameData(first), dir / "b");
  std::vector<uint8_t> second = builder::EncodeGameData(Read(dir / "b"));
  EXPECT_EQ(first, second);
  Write(DecodeGameData(second), dir / "c");
  EXPECT_EQ(ReadTree(dir / "b"), ReadTree(dir / "c"));
  // The rich game was written straight from memory; its folder must equal
  // the one unpacked from its build too.
  EXPECT_EQ(ReadTree(dir / "a"), ReadTree(dir / "b"));
}

// Compares single fields after the whole trip through folder, encoder and decoder. Comparing two
// builds is not enough for this, since a field dropped in the same way on both trips would still
// give equal bytes.
TEST(ProjectRoundTrip, BuiltGameHoldsWhatTheProjectSays) {
  fs::path dir = MakeTestFolder("project_fields");
  const GameData want = MakeRichGame();
  Write(want, dir);
  const GameData got = DecodeGameData(builder::EncodeGameData(Read(dir)));

  EXPECT_EQ(got.DebugMode, want.DebugMode);
  EXPECT_EQ(got.GameId, want.GameId);
  EXPECT_EQ(got.Guid, want.Guid);
  const GameSettings &ws = want.Settings, &gs = got.Settings;
  EXPECT_EQ(gs.FullScreen, ws.FullScreen);
  EXPECT_EQ(gs.Scaling, ws.Scaling);
  EXPECT_EQ(gs.WindowColor, ws.WindowColor);
  EXPECT_EQ(gs.ColorDepth, ws.ColorDepth);
  EXPECT_EQ(gs.Resolution, ws.Resolution);
  EXPECT_EQ(gs.Frequency, ws.Frequency);
  EXPECT_EQ(gs.Priority, ws.Priority);
  EXPECT_EQ(gs.LetEscEndGame, ws.LetEscEndGame);
  EXPECT_EQ(gs.LoadAlpha, ws.LoadAlpha);
  EXPECT_EQ(gs.TreatUninitializedAsZero, ws.TreatUninitializedAsZero);
  EXPECT_EQ(gs.BarBackImage, ws.BarBackImage);
  EXPECT_EQ(gs.BarFrontImage, ws.BarFrontImage);
  EXPECT_EQ(gs.LoadingImage, ws.LoadingImage);

  // The size is asserted first because a shorter list would make the indexing below invalid. Slot
  // 1 is empty and has to stay in place, or trigger 2 would move down and references by index
  // would hit the wrong one.
  ASSERT_EQ(got.Triggers.size(), 3u);
  ASSERT_TRUE(got.Triggers[0]);
  EXPECT_EQ(got.Triggers[0]->Name, want.Triggers[0]->Name);
  EXPECT_EQ(got.Triggers[0]->Condition, want.Triggers[0]->Condition);
  EXPECT_EQ(got.Triggers[0]->Moment, 2);
  EXPECT_EQ(got.Triggers[0]->ConstantName, "trig_turm");
  EXPECT_FALSE(got.Triggers[1]);
  ASSERT_TRUE(got.Triggers[2]);
  EXPECT_EQ(got.Triggers[2]->Moment, 7);

  ASSERT_EQ(got.Constants.size(), 2u);
  // Names in memory are Windows-1252 with one byte a letter: DC DF here is C3 9C C3 9F in the
  // UTF-8 manifest. The value keeps its own quotes as part of the text.
  EXPECT_EQ(got.Constants[1].Name, "GR\xDC\xDF");
  EXPECT_EQ(got.Constants[1].ValueText, "\"caf\xE9\"");

  ASSERT_EQ(got.Scripts.Count(), 4);
  EXPECT_FALSE(got.Scripts.Exists(1));
  // The space survives although the code file is called scr_move_2.txt, so the name has to come
  // from the manifest and not from the file name.
  EXPECT_EQ(got.Scripts.Name(2), "scr move");
  // Code is stored with CR LF whatever line ends its file has.
  EXPECT_EQ(got.Scripts.Get(2)->Source, "// d\xE9j\xE0 vu \x80\r\nreturn argument0;");
  EXPECT_EQ(got.Scripts.Get(0)->Source, "x += 1;\r\ny += 1;\r\n");
  EXPECT_EQ(got.Scripts.Get(3)->Source, "");

  EXPECT_FALSE(got.Sprites.Exists(0));
  EXPECT_TRUE(got.Sprites.Get(1)->SameContent(*want.Sprites.Get(1)));
  EXPECT_EQ(got.Backgrounds.Get(0)->Image, want.Backgrounds.Get(0)->Image);
  EXPECT_EQ(got.Paths.Get(0)->Points(), want.Paths.Get(0)->Points());
  EXPECT_TRUE(got.Fonts.Get(0)->SameContent(*want.Fonts.Get(0)));
  EXPECT_EQ(got.Rooms.Count(), 4);
  EXPECT_EQ(got.Rooms.Name(3), "r\xF6om");
  EXPECT_EQ(got.RoomOrder, want.RoomOrder);
  EXPECT_EQ(got.LastInstanceId, want.LastInstanceId);
  EXPECT_EQ(got.LastTileId, want.LastTileId);
  EXPECT_EQ(got.IncludedFiles, want.IncludedFiles);
  EXPECT_EQ(got.GameInformation, want.GameInformation);
  EXPECT_EQ(got.LibraryInitCode, want.LibraryInitCode);
  ASSERT_EQ(got.ExtensionPackages.size(), 1u);
  EXPECT_EQ(got.ExtensionPackages[0].Name, want.ExtensionPackages[0].Name);
  EXPECT_EQ(got.ExtensionPackages[0].Contents, want.ExtensionPackages[0].Contents);
  ASSERT_EQ(got.ExtensionPackages[0].Files.size(), 1u);
  EXPECT_EQ(got.ExtensionPackages[0].Files[0].Functions.at(0).Name, "ext_go");
}

TEST(ProjectRoundTrip, UnpackedFolderIsReadableText) {
  fs::path dir = MakeTestFolder("project_text");
  Write(MakeRichGame(), dir);
  // Not const, because operator[] is used for the lookups. A file that is missing reads as an
  // empty string, which fails the text comparisons below.
  auto tree = ReadTree(dir);
  // Code files are UTF-8 with LF line ends (a text that holds a bare LF is
  // written as it is); names in the manifest are UTF-8 too.
  EXPECT_EQ(tree["scripts/scr_move.txt"], "x += 1;\ny += 1;\n");
  // Byte 80 is the euro sign in Windows-1252, U+20AC, which UTF-8 writes as E2 82 AC. The CR LF of
  // the stored code is a single LF in the file.
  EXPECT_EQ(tree["scripts/scr_move_2.txt"], "// d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC\nreturn argument0;");
  // This script has no code, so its text would look the same as a missing file. Counting the path
  // tells the two apart.
  EXPECT_EQ(tree.count("scripts/SCR_MOVE_3.txt"), 1u);
  EXPECT_EQ(tree["triggers/t_rm.txt"], "return x > 3;\n// \xE2\x82\xAC sign\n");
  EXPECT_EQ(tree.count("images/loading.png"), 1u);
  EXPECT_EQ(tree.count("rooms/room_start/room.json"), 1u) << "room 1; room 0 is new and named alone";
  EXPECT_EQ(tree.count("rooms/room_start_2/room.json"), 0u);
  const std::string& manifest = tree["game.json"];
  EXPECT_NE(manifest.find("{\"name\": \"GR\xC3\x9C\xC3\x9F\", \"value\": \"\\\"caf\xC3\xA9\\\"\"}"),
            std::string::npos)
      << manifest;
  // Names and plain indices may stand side by side in the order; the last room is given by its
  // index.
  EXPECT_NE(manifest.find("\"room_order\": [\"room_start\", \"r\xC3\xB6om\", 1]"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"moment\": \"end_step\""), std::string::npos);
  // The 16 bytes are written as 32 hex digits with no dashes or braces.
  EXPECT_NE(manifest.find("\"guid\": \"f0e9e2dbd4cdc6bfb8b1aaa39c958e87\""), std::string::npos);
}

TEST(ProjectRoundTrip, UnpackRefusesAFolderThatIsNotEmpty) {
  fs::path dir = MakeTestFolder("project_not_empty");
  WriteTextTo(dir / "notes.txt", "mine");
  std::string error;
  EXPECT_FALSE(WriteProject(MakeRichGame(), dir, error));
  EXPECT_NE(error.find("the folder is not empty"), std::string::npos) << error;
  // The one file left is the note put there before, so the refusal came before anything was
  // written.
  EXPECT_EQ(ReadTree(dir).size(), 1u);
}

// Only the format, one room name and the room order are given. Everything else must come from
// defaults, and most settings are compared with a fresh GameData so that the test follows a change
// of those defaults.
TEST(ProjectRoundTrip, MinimalHandWrittenProjectTakesDefaults) {
  fs::path dir = MakeTestFolder("project_minimal");
  WriteTextTo(dir / "game.json", R"({"format": 1, "rooms": [{"name": "room_start"}], "room_order": ["room_start"]})");
  GameData got = DecodeGameData(builder::EncodeGameData(Read(dir)));
  GameData defaults;
  EXPECT_EQ(got.GameId, 0);
  EXPECT_EQ(got.Settings.ShowCursor, defaults.Settings.ShowCursor);
  EXPECT_EQ(got.Settings.Scaling, defaults.Settings.Scaling);
  EXPECT_EQ(got.Settings.LoadAlpha, defaults.Settings.LoadAlpha);
  EXPECT_EQ(got.Settings.DisableScreensaver, defaults.Settings.DisableScreensaver);
  EXPECT_FALSE(got.Settings.LoadingImage);
  ASSERT_EQ(got.Rooms.Count(), 1);
  EXPECT_EQ(got.Rooms.Name(0), "room_start");
  EXPECT_EQ(got.Rooms.Get(0)->Width, 640);
  EXPECT_EQ(got.Rooms.Get(0)->Speed, 30);
  EXPECT_TRUE(got.Rooms.Get(0)->Instances.empty());
  // The order is written with a name but held as indices, so "room_start" becomes 0.
  EXPECT_EQ(got.RoomOrder, std::vector<int32_t>{0});
  EXPECT_EQ(got.LastInstanceId, defaults.LastInstanceId);
  EXPECT_EQ(got.Scripts.Count(), 0);
}

TEST(ProjectRoundTrip, TextsOutsideTheCodePageWarn) {
  fs::path dir = MakeTestFolder("project_warnings");
  // The raw string leaves the escape as it is, so the JSON reader is what turns it into an arrow.
  WriteTextTo(dir / "game.json", R"({"format": 1, "scripts": [{"name": "a\u2192b", "file": "s.txt"}],
    "rooms": [{"name": "r"}], "room_order": ["r"]})");
  WriteTextTo(dir / "s.txt", "\xEF\xBB\xBFx = \"\xE2\x82\xAC\xE2\x86\x92\";");  // BOM, then € and an arrow
  std::vector<std::string> warnings;
  GameData game = Read(dir, &warnings);
  EXPECT_EQ(game.Scripts.Name(0), "a?b");
  // The byte order mark is dropped, E2 82 AC becomes the single byte 80, and the arrow E2 86 92
  // has no Windows-1252 byte and becomes a question mark.
  EXPECT_EQ(game.Scripts.Get(0)->Source, "x = \"\x80?\";");
  // One warning for each text that lost a character, the manifest before the code file. The euro
  // sign converts and adds none.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("scripts[0].name"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("s.txt"), std::string::npos) << warnings[1];
}

TEST(ProjectRoundTrip, TransparentLoadingImageBuildsTheSameTwice) {
  // The player turns a stored picture with no alpha at all into an opaque
  // one, so the builder must too, or a rebuilt game would differ.
  fs::path dir = MakeTestFolder("project_transparent");
  GameData game;
  game.Rooms.Resize(1);
  game.Rooms.Set(0, "r", std::make_unique<CRoom>());
  game.RoomOrder = {0};
  game.Settings.LoadingImage = TBitmap32(3, 2);
  // The top byte is alpha, so this pixel has a colour but is fully transparent. After the build
  // the same colour must come back with alpha FF.
  game.Settings.LoadingImage->At(1, 1) = 0x00FF8040;
  Write(game, dir / "a");
  std::vector<uint8_t> first = builder::EncodeGameData(Read(dir / "a"));
  GameData decoded = DecodeGameData(first);
  ASSERT_TRUE(decoded.Settings.LoadingImage);
  EXPECT_EQ(decoded.Settings.LoadingImage->At(1, 1), 0xFFFF8040u);
  Write(decoded, dir / "b");
  // Folder a was written from the transparent picture and b from the opaque one, so the builds are
  // compared and not the folders.
  EXPECT_EQ(builder::EncodeGameData(Read(dir / "b")), first);
}

TEST(ProjectFileNames, AreSafeUniqueAndStable) {
  struct Case {
    const char* stem;
    const char* want;
  };
  // The order of the rows matters, as one allocator serves them all. "scr move" gets _2 only
  // because scr_move is taken, and SCR_MOVE gets _3 because names that differ in case alone would
  // collide on Windows. Device names such as con and com1 are reserved there even with an
  // extension, hence the added underscore, while com10 is an ordinary name. A stem with no usable
  // letter takes the fallback "item", and the next one item_2.
  const Case cases[] = {
      {"scr_move", "scr_move.txt"},   {"scr move", "scr_move_2.txt"}, {"SCR_MOVE", "SCR_MOVE_3.txt"},
      {"../etc/passwd", "_._etc_passwd.txt"}, {"con", "con_.txt"},        {"CON.x", "CON.x_.txt"},
      {"\xE9\xE8", "item.txt"},       {"", "item_2.txt"},             {"_", "_.txt"},
      {"a.", "a.txt"},                {"com1", "com1_.txt"},          {"com10", "com10.txt"},
  };
  builder::FileNameAllocator names;
  for (const Case& c : cases) EXPECT_EQ(names.Allocate(c.stem, "item", ".txt"), c.want) << c.stem;
}

}  // namespace
}  // namespace vorlan::test
