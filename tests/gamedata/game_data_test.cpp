/*
 * Builds one game in memory, writes it to a stream, reads it back and compares the fields, so
 * writer and reader are tested against each other and not against a stored file. SampleGame
 * supplies the input, and Load reads the stream while recording what the reader reports through
 * its observer. A stream has to be rewound between writing and loading, because both work at its
 * current position. The last two tests need no file: they pin down how resource tables number,
 * name and find their slots.
 */
#include "gamedata/game_data.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

// Gives the fields values that should show a loss, such as a negative id, gaps in tables and a
// null trigger. Each call builds a new game, so a test can change its own without affecting
// another.
GameData SampleGame() {
  GameData g;
  g.DebugMode = true;
  g.GameId = -77;
  g.Guid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  g.Settings.Scaling = 0;
  g.Settings.WindowColor = 0x123456;
  g.Settings.Priority = 2;
  g.Settings.ShowProgressBar = false;
  g.Settings.TreatUninitializedAsZero = true;
  // Width and height differ and the one coloured pixel sits in the last corner, so swapped
  // dimensions or a lost row would show in the comparison.
  TBitmap32 image(3, 2);
  image.At(2, 1) = 0xFF00FF00;
  g.Settings.LoadingImage = image;
  CExtensionPackage p;
  p.Name = "pkg";
  p.FolderName = "dir";
  CExtensionFile f;
  f.Loaded = true;
  f.FileName = "a.txt";
  f.Kind = 2;
  CExtensionFunction fn;
  fn.Loaded = true;
  fn.Name = "ext_f";
  fn.Id = 3;
  // Sets a late entry of the argument types, so a reader or writer that handles only the first few
  // is caught.
  fn.ArgTypes[16] = 1;
  f.Functions.push_back(fn);
  f.Constants.push_back({true, "EXT_C", "5"});
  p.Files.push_back(f);
  p.Contents = {9, 8, 7};
  g.ExtensionPackages.push_back(p);
  // The empty slot comes first, so the real trigger must come back at index 1 and not move down to
  // 0.
  g.Triggers.push_back(nullptr);
  g.Triggers.push_back(std::make_unique<TriggerRecord>(TriggerRecord{"t", "return 1", 2, "trig_c"}));
  g.Constants = {{"c1", "1+1"}, {"c2", "\"x\""}};
  // Slot 1 stays empty between two scripts; after loading, the count must still be 3 and scr_c
  // must still be found at 2.
  g.Scripts.Resize(3);
  g.Scripts.Set(0, "scr_a", std::make_unique<ScriptRecord>(ScriptRecord{"a = 1;\r\nb = 2;"}));
  g.Scripts.Set(2, "scr_c", std::make_unique<ScriptRecord>(ScriptRecord{"\xE9"}));
  g.Rooms.Resize(2);
  g.Rooms.Set(1, "room1", std::make_unique<CRoom>());
  g.Rooms.Get(1)->Caption = "first";
  g.LastInstanceId = 100123;
  g.LastTileId = 10000456;
  CDataFile file;
  file.FileName = "data.txt";
  file.Stored = file.StoreInGame = true;
  file.Data = {1, 2, 3};
  file.ExportKind = 3;
  file.ExportFolder = "C:\\x";
  g.IncludedFiles.push_back(file);
  // Marked as stored but given no data, so the flag must survive on its own while HasData() is
  // false after loading.
  CDataFile not_carried;
  not_carried.FileName = "big.bin";
  not_carried.Stored = true;
  g.IncludedFiles.push_back(not_carried);
  g.GameInformation = {1, 2};
  g.LibraryInitCode = {"", "x = 1"};
  g.RoomOrder = {1};
  return g;
}

struct Loaded {
  GameData game;
  std::vector<std::pair<int, std::string>> progress;
  std::vector<std::string> messages;
  bool ok = false;
};

// Expects the stream at the start of the file. The magic number is consumed here because
// ReadGameHeader carries on after it. The observer's callbacks hold references to the local
// result, so they are valid only during this call.
Loaded Load(CStream& file) {
  Loaded l;
  LoadObserver obs;
  obs.Progress = [&](int p, const std::string& t) { l.progress.emplace_back(p, t); };
  obs.Message = [&](const std::string& m) { l.messages.push_back(m); };
  EXPECT_EQ(file.ReadInteger(), kGameMagic);
  l.ok = ReadGameHeader(file, l.game, obs);
  return l;
}

TEST(GameDataFile, WriteThenReadKeepsEverything) {
  GameData g = SampleGame();
  CStream file;
  WriteGameFile(file, g, 5);
  file.SetPosition(0);
  Loaded l = Load(file);
  ASSERT_TRUE(l.ok);
  EXPECT_TRUE(l.messages.empty());
  const GameData& r = l.game;
  EXPECT_TRUE(r.DebugMode);
  EXPECT_EQ(r.GameId, -77);
  EXPECT_EQ(r.Guid, g.Guid);
  EXPECT_EQ(r.Settings.Scaling, 0);
  EXPECT_EQ(r.Settings.WindowColor, 0x123456);
  EXPECT_EQ(r.Settings.Priority, 2);
  EXPECT_TRUE(r.Settings.TreatUninitializedAsZero);
  EXPECT_FALSE(r.Settings.BarBackImage.has_value());
  ASSERT_TRUE(r.Settings.LoadingImage.has_value());
  EXPECT_EQ(*r.Settings.LoadingImage, *g.Settings.LoadingImage);
  ASSERT_EQ(r.ExtensionPackages.size(), 1u);
  EXPECT_EQ(r.ExtensionPackages[0].Files[0].Functions[0].Name, "ext_f");
  EXPECT_EQ(r.ExtensionPackages[0].Files[0].Functions[0].ArgTypes[16], 1);
  EXPECT_EQ(r.ExtensionPackages[0].Files[0].Constants[0].ValueText, "5");
  EXPECT_EQ(r.ExtensionPackages[0].Contents, (std::vector<uint8_t>{9, 8, 7}));
  ASSERT_EQ(r.Triggers.size(), 2u);
  EXPECT_EQ(r.Triggers[0], nullptr);
  EXPECT_EQ(r.Triggers[1]->ConstantName, "trig_c");
  EXPECT_EQ(r.Triggers[1]->Moment, 2);
  EXPECT_EQ(r.Constants[1].ValueText, "\"x\"");
  EXPECT_EQ(r.Scripts.Count(), 3);
  EXPECT_FALSE(r.Scripts.Exists(1));
  EXPECT_EQ(r.Scripts.Get(0)->Source, "a = 1;\r\nb = 2;");
  EXPECT_EQ(r.Scripts.Find("scr_c"), 2);
  EXPECT_EQ(r.Rooms.Name(1), "room1");
  EXPECT_EQ(r.Rooms.Get(1)->Caption, "first");
  EXPECT_EQ(r.LastInstanceId, 100123);
  EXPECT_EQ(r.LastTileId, 10000456);
  ASSERT_EQ(r.IncludedFiles.size(), 2u);
  EXPECT_EQ(r.IncludedFiles[0].Data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(r.IncludedFiles[0].ExportFolder, "C:\\x");
  EXPECT_EQ(r.IncludedFiles[0].ExportKind, 3);
  EXPECT_TRUE(r.IncludedFiles[1].Stored);
  EXPECT_FALSE(r.IncludedFiles[1].HasData());
  EXPECT_EQ(r.GameInformation, g.GameInformation);
  EXPECT_EQ(r.LibraryInitCode, g.LibraryInitCode);
  EXPECT_EQ(r.RoomOrder, g.RoomOrder);
  // The reader must use up exactly what the writer produced; a field written but not read would
  // leave bytes here.
  EXPECT_EQ(file.Remaining(), 0u);
}

// Compares the whole list, so adding, dropping or moving a report fails the test. Sections the
// sample never fills, such as sounds, are reported too, and the numbers start with 1 before 0.
TEST(GameDataFile, ProgressFollowsTheSectionOrder) {
  CStream file;
  WriteGameFile(file, SampleGame(), 1);
  file.SetPosition(0);
  Loaded l = Load(file);
  ASSERT_TRUE(l.ok);
  std::vector<std::pair<int, std::string>> expected = {
      {1, "Reading data"},           {0, "Loading extension packages"}, {5, "Loading triggers"},
      {6, "Loading constants"},      {7, "Loading sounds"},             {10, "Loading sprites"},
      {23, "Loading backgrounds"},   {30, "Loading paths"},             {32, "Loading scripts"},
      {34, "Loading fonts"},         {36, "Loading time lines"},        {38, "Loading objects"},
      {40, "Loading rooms"},         {43, "Loading included files"},    {45, "Loading help"},
      {47, "Loading library init code"}, {49, "Loading room order"},
  };
  EXPECT_EQ(l.progress, expected);
}

TEST(GameDataFile, SameInputGivesSameBytes) {
  CStream a, b, c;
  WriteGameFile(a, SampleGame(), 9);
  WriteGameFile(b, SampleGame(), 9);
  // Only the last argument differs, so that number alone must change the bytes.
  WriteGameFile(c, SampleGame(), 10);
  EXPECT_EQ(a.Bytes(), b.Bytes());
  EXPECT_NE(a.Bytes(), c.Bytes());
}

// Both bar images are set in each round, so their absence after loading comes from the flag alone;
// the loading image does not depend on it.
TEST(GameDataFile, ProgressBarImagesOnlyWithTheBar) {
  for (bool bar : {false, true}) {
    GameData g = SampleGame();
    g.Settings.ShowProgressBar = bar;
    g.Settings.BarBackImage = TBitmap32(4, 1);
    g.Settings.BarFrontImage = TBitmap32(1, 4);
    CStream file;
    WriteGameFile(file, g, 1);
    file.SetPosition(0);
    Loaded l = Load(file);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.game.Settings.BarBackImage.has_value(), bar);
    EXPECT_EQ(l.game.Settings.BarFrontImage.has_value(), bar);
    EXPECT_TRUE(l.game.Settings.LoadingImage.has_value());
  }
}

TEST(ResourceTables, SlotsKeepTheirIndices) {
  ResourceTable<RawResource> t("sprite");
  EXPECT_EQ(t.Name(0), "<undefined>");
  EXPECT_EQ(t.Get(-1), nullptr);
  EXPECT_EQ(t.Add(), 0);
  EXPECT_EQ(t.Add(), 1);
  EXPECT_EQ(t.Add(), 2);
  EXPECT_EQ(t.Name(1), "__newsprite1");
  EXPECT_EQ(t.Find("__newsprite2"), 2);
  EXPECT_TRUE(t.Delete(1));
  // Deleting an already empty slot or an index past the end reports false and leaves the count at
  // 3.
  EXPECT_FALSE(t.Delete(1));
  EXPECT_FALSE(t.Delete(7));
  EXPECT_EQ(t.Count(), 3);
  EXPECT_FALSE(t.Exists(1));
  EXPECT_EQ(t.Name(1), "<undefined>");
  EXPECT_EQ(t.Find(""), -1);  // an empty slot is never found, not even by its empty name
  EXPECT_EQ(t.Add(), 3);      // indices never shift or get reused
  EXPECT_EQ(t.Name(3), "__newsprite3");
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
}

TEST(ResourceTables, FindIsExactAndTakesTheLowestIndex) {
  ResourceTable<RawResource> t("object");
  t.Resize(3);
  // A slot with a name but no resource counts as empty. Were it matched, or were case ignored, the
  // lookups below would give 0 instead of -1 and 1.
  t.Set(0, "obj", nullptr);
  t.Set(1, "Obj", std::make_unique<RawResource>());
  t.Set(2, "Obj", std::make_unique<RawResource>());
  EXPECT_EQ(t.Find("Obj"), 1);
  EXPECT_EQ(t.Find("obj"), -1);
}

}  // namespace
}  // namespace vorlan
