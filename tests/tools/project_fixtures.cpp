#include "tools/project_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vorlan::test {

namespace fs = std::filesystem;

namespace {

TBitmap32 Pattern(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 image(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      image.At(x, y) = (seed * 2654435761u) ^ static_cast<uint32_t>(x * 40503 + y * 9973) ^ (uint32_t(x) << 24);
  return image;
}

RawResource Raw(std::initializer_list<uint8_t> bytes) { return RawResource{std::vector<uint8_t>(bytes)}; }

template <typename T>
void Put(ResourceTable<T>& table, size_t index, std::string name, T value) {
  if (static_cast<size_t>(table.Count()) <= index) table.Resize(index + 1);
  table.Set(index, std::move(name), std::make_unique<T>(std::move(value)));
}

}  // namespace

GameData MakeRichGame() {
  GameData g;
  g.DebugMode = true;
  g.GameId = -123456;
  for (size_t i = 0; i < 16; ++i) g.Guid[i] = static_cast<uint8_t>(0xF0 - i * 7);

  GameSettings& s = g.Settings;
  s.FullScreen = true;
  s.Scaling = -1;
  s.WindowColor = 0x123456;
  s.ColorDepth = 2;
  s.Resolution = 4;
  s.Frequency = 3;
  s.Priority = 2;
  s.VSync = true;
  s.LetEscEndGame = false;
  s.ShowProgressBar = true;
  s.BarBackImage = Pattern(7, 3, 1);
  s.BarFrontImage = Pattern(5, 2, 2);
  s.LoadingImage = Pattern(9, 6, 3);
  s.LoadAlpha = 200;
  s.TreatUninitializedAsZero = true;

  CExtensionPackage package;
  package.Name = "Ext\xE9 pack";
  package.FolderName = "ext";
  CExtensionFile file;
  file.Loaded = true;
  file.FileName = "ext.dll";
  file.Kind = 1;
  CExtensionFunction fn;
  fn.Loaded = true;
  fn.Name = "ext_go";
  fn.ExternalName = "go";
  fn.ArgCount = 2;
  file.Functions.push_back(fn);
  CExtensionConstant ec;
  ec.Loaded = true;
  ec.Name = "EXT_MAX";
  ec.ValueText = "99";
  file.Constants.push_back(ec);
  package.Files.push_back(file);
  package.Contents = {1, 2, 3, 0, 255};
  g.ExtensionPackages.push_back(package);

  auto trigger = std::make_unique<TriggerRecord>();
  trigger->Name = "t\xFCrm";  // ü
  trigger->Condition = "return x > 3;\r\n// \x80 sign\r\n";
  trigger->Moment = 2;
  trigger->ConstantName = "trig_turm";
  g.Triggers.push_back(std::move(trigger));
  g.Triggers.push_back(nullptr);
  auto odd = std::make_unique<TriggerRecord>();
  odd->Name = "odd moment";
  odd->Moment = 7;
  g.Triggers.push_back(std::move(odd));

  g.Constants.push_back({"MAX_LIVES", "3"});
  g.Constants.push_back({"GR\xDC\xDF", "\"caf\xE9\""});  // GRÜß, "café"

  Put(g.Sounds, 0, "snd_jump", Raw({1, 2, 3}));
  CSprite sprite;
  sprite.Images = {Pattern(4, 3, 4), Pattern(4, 3, 5)};
  sprite.XOrigin = 2;
  sprite.YOrigin = -1;
  sprite.CreateMasks(true, MaskParams{kBoxAutomatic, kShapeEllipse, 100, {}});
  Put(g.Sprites, 1, "spr_player", std::move(sprite));  // index 0 stays empty
  CBackground background;
  background.Image = Pattern(6, 5, 6);
  Put(g.Backgrounds, 0, "bg", std::move(background));
  CPath path;
  path.SetStored(kPathSmooth, false, 3, {{0, 0, 100}, {50.5, -20, 80}, {100, 0, 1e-3}});
  Put(g.Paths, 0, "path", std::move(path));
  Put(g.Scripts, 0, "scr_move", ScriptRecord{"x += 1;\r\ny += 1;\r\n"});
  Put(g.Scripts, 2, "scr move", ScriptRecord{"// d\xE9j\xE0 vu \x80\nreturn argument0;"});
  Put(g.Scripts, 3, "SCR_MOVE", ScriptRecord{""});  // same file name but for case
  CFont font;
  font.FontName = "Caf\xE9 Sans";
  font.First = 65;
  font.Last = 66;
  font.GlyphWidth[65] = font.GlyphWidth[66] = 3;
  font.Advance[65] = 4;
  font.Advance[66] = 5;
  font.GlyphX[66] = 4;
  font.AtlasWidth = 8;
  font.AtlasHeight = 2;
  font.Atlas = {0, 255, 128, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Put(g.Fonts, 0, "fnt", std::move(font));
  Put(g.TimeLines, 0, "tl", Raw({6}));
  Put(g.Objects, 0, "obj", Raw({7, 7}));
  Put(g.Rooms, 0, "room_start", Raw({}));
  Put(g.Rooms, 1, "room_start", Raw({1, 1}));  // a second room of that name
  Put(g.Rooms, 3, "r\xF6om", Raw({4}));
  g.LastInstanceId = 100042;
  g.LastTileId = 10000007;
  g.IncludedFiles.push_back({0x20, 0x03, 0, 0, 'a', 'b'});
  g.GameInformation = {1, 2, 3, 4};
  g.LibraryInitCode = {"global.a = 1;\r\n", ""};
  g.RoomOrder = {0, 3, 1};
  return g;
}

GameData DecodeGameData(const std::vector<uint8_t>& bytes) {
  GameData game;
  CStream stream(bytes);
  std::string message;
  LoadObserver observer;
  observer.Message = [&](const std::string& m) { message += m; };
  bool ok = false;
  try {
    EXPECT_EQ(stream.ReadInteger(), kGameMagic);
    ok = ReadGameHeader(stream, game, observer);
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_TRUE(ok) << message;
  return game;
}

std::map<std::string, std::string> ReadTree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    tree[fs::relative(entry.path(), folder).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return tree;
}

void WriteTextTo(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vorlan::test
