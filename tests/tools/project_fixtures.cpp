/*
 * Builds one game in memory that is full of awkward but storable values, and supplies the helpers
 * that turn builds and folders back into something tests can compare. MakeRichGame puts the game
 * together from the timeline, object and room makers, which share FillActions and CodeAction. Its
 * tables refer to each other by index, so empty slots, repeated names and the order of entries are
 * part of the data: moving one resource changes what another refers to. DecodeGameData reads built
 * bytes back into a GameData, while ReadTree turns a folder into a map that can be compared with
 * ==.
 */
#include "tools/project_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vorlan::test {

namespace fs = std::filesystem;

namespace {

// Each pixel follows from the seed and its position alone, so equal arguments give equal pictures.
// Shifting x into the top byte makes alpha change from column to column.
TBitmap32 Pattern(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 image(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      image.At(x, y) = (seed * 2654435761u) ^ static_cast<uint32_t>(x * 40503 + y * 9973) ^ (uint32_t(x) << 24);
  return image;
}


// Stores at a fixed index and grows the table only when needed. Indexes that are passed over stay
// empty slots, which is how the gaps in the game below come about.
template <typename T>
void Put(ResourceTable<T>& table, size_t index, std::string name, T value) {
  if (static_cast<size_t>(table.Count()) <= index) table.Resize(index + 1);
  table.Set(index, std::move(name), std::make_unique<T>(std::move(value)));
}

// The event owns the action through a pointer, so the returned reference stays valid when more
// actions are added and the list moves its storage.
CAction& PlainAction(CEvent& event) {
  event.Actions.push_back(std::make_unique<CAction>());
  return *event.Actions.back();
}

// A code action as the project writes one without extra fields.
void CodeAction(CEvent& event, const std::string& code) {
  CAction& a = PlainAction(event);
  a.LibraryId = 1;
  a.ActionId = 603;
  a.Kind = action_kind::kCode;
  a.ExecuteKind = execute_kind::kCode;
  a.UsesAppliesTo = true;
  a.ArgumentCount = a.StoredKindCount = a.StoredTextCount = 1;
  a.ArgumentKinds[0] = argument_kind::kString;
  a.ArgumentTexts[0] = code;
}

// Actions of every form the project knows: code with CR LF and Windows-1252
// text, a function action with arguments and an object to apply to, a
// variable action, a block, and an action as an editor stores it (eight
// argument slots, only two used).
void FillActions(CEvent& event) {
  AddCodeAction(event, "x += 1;\r\n// \x80\r\n");
  CAction& move = PlainAction(event);
  move.LibraryId = 1;
  move.ActionId = 101;
  move.FunctionName = "action_move";
  move.ExecuteKind = execute_kind::kFunction;
  move.MayBeRelative = true;
  move.UsesAppliesTo = true;
  move.AppliesTo = 1;  // obj_parent
  move.Relative = true;
  move.ArgumentCount = move.StoredKindCount = move.StoredTextCount = 2;
  move.ArgumentKinds = {argument_kind::kString, argument_kind::kExpression};
  move.ArgumentTexts[0] = "000010000";
  move.ArgumentTexts[1] = "4 + 1";
  CAction& var = PlainAction(event);
  var.Kind = action_kind::kVariable;
  var.ExecuteKind = execute_kind::kCode;
  var.AppliesTo = -2;
  // All three counts are first set to 8; ArgumentCount is then lowered to 2 below, while the
  // stored counts stay at 8.
  var.ArgumentCount = var.StoredKindCount = var.StoredTextCount = 8;
  var.ArgumentTexts[0] = "score";
  var.ArgumentTexts[1] = "10";
  var.ArgumentCount = 2;
  PlainAction(event).Kind = action_kind::kBeginBlock;
  CAction& question = PlainAction(event);
  question.IsQuestion = true;
  question.Not = true;
  question.ExecuteKind = execute_kind::kFunction;
  question.FunctionName = "action_if_dice";
  question.AppliesTo = 3;  // the second object named "obj": kept as a number
  question.ArgumentCount = 1;
  // Three kinds but only one text and one argument: the counts differ, so none of them can be
  // worked out from another.
  question.StoredKindCount = 3;
  question.StoredTextCount = 1;
  question.ArgumentKinds = {0, 2, 5};
  question.ArgumentTexts[0] = "'six'";
  PlainAction(event).Kind = action_kind::kEndBlock;
}

// The moments are added out of order, one at a negative time and one, 7, without actions.
// AddMoment gives the index of the new moment, which is used at once, before the next call can
// change the list.
CTimeLine RichTimeLine() {
  CTimeLine t;
  FillActions(*t.Moments[static_cast<size_t>(t.AddMoment(30))]);
  CodeAction(*t.Moments[static_cast<size_t>(t.AddMoment(-5))], "a = 1;");
  t.AddMoment(7);
  return t;
}

// The indexes refer to the tables MakeRichGame fills: sprite 1, objects 1 and 3, and triggers 0
// and 1. Some point at empty slots or at a repeated name, where a name cannot identify the target
// and the number has to be kept.
CObject RichObject() {
  CObject o;
  o.SpriteIndex = 1;  // spr_player
  o.MaskIndex = 0;    // an empty sprite slot: kept as a number
  o.Solid = true;
  o.Visible = false;
  o.Depth = -40;
  o.Persistent = true;
  o.ParentIndex = 1;
  FillActions(*o.GetEvent(event_kind::kCreate, 0));
  CodeAction(*o.GetEvent(event_kind::kAlarm, 11), "instance_destroy();");
  CodeAction(*o.GetEvent(event_kind::kCollision, 1), "");     // with obj_parent, by name
  CodeAction(*o.GetEvent(event_kind::kCollision, 3), "b=2");  // with the second "obj", by number
  // The call alone makes the event, so its result is not needed.
  o.GetEvent(event_kind::kKeyPress, 65);                          // kept although empty
  CodeAction(*o.GetEvent(event_kind::kTrigger, 0), "c=3");     // "t\xFCrm", by name
  CodeAction(*o.GetEvent(event_kind::kTrigger, 1), "d=4");     // an empty trigger slot
  CodeAction(*o.GetEvent(event_kind::kOther, 2000000000), "e=5");
  return o;
}

// Mixes references that resolve with one that does not, and sets single fields in otherwise
// untouched backgrounds and views, so that a writer that skips default values still has to keep
// these.
CRoom RichRoom() {
  CRoom r;
  r.Caption = "Level \x80 1";
  r.Width = 1024;
  r.Height = 768;
  r.Speed = 60;
  r.Persistent = true;
  r.BackColor = 0x102030;
  r.DrawBackColor = false;
  r.CreationCode = "global.level = 1;\r\n";
  r.Backgrounds[0].Visible = true;
  r.Backgrounds[0].BackgroundIndex = 0;  // "bg"
  r.Backgrounds[0].X = -16;
  r.Backgrounds[0].HSpeed = 2;
  r.Backgrounds[0].VTiled = false;
  r.Backgrounds[0].Stretch = true;
  r.Backgrounds[2].Foreground = true;
  r.Backgrounds[2].BackgroundIndex = 5;  // no such background
  r.ViewsEnabled = true;
  r.Views[0].Visible = true;
  r.Views[0].WView = 320;
  r.Views[0].HPort = 240;
  r.Views[0].Object = 0;
  // This view is not made visible, yet its changed speed must not be lost.
  r.Views[1].HSpeed = 4;
  // The ids 100001, 100042 and 100002 are not in ascending order, so sorting by id would show. The
  // highest, 100042, is also the game's LastInstanceId; the tiles and LastTileId agree in the same
  // way.
  r.Instances.push_back({32, 48, 0, 100001, "speed = 3;\r\n"});
  r.Instances.push_back({-8, 0, 3, 100042, ""});
  r.Instances.push_back({5, 6, 1, 100002, "\xE9"});
  r.Tiles.push_back({0, 16, 0, 0, 0, 16, 16, 1000000, 10000001});
  r.Tiles.push_back({16, 16, -1, 4, 8, 32, 32, -5, 10000007});
  return r;
}

}  // namespace

// Each call builds a new game, so a test may change its own. The fixed indexes below must stay in
// step with those in RichObject, RichRoom and FillActions.
GameData MakeRichGame() {
  GameData g;
  g.DebugMode = true;
  g.GameId = -123456;
  // Gives 240, 233 and so on down to 135: sixteen different bytes, so a swapped or dropped one
  // shows.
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
  // These contents match no seed and blocks, so the package takes the raw form in a project
  // folder.
  g.ExtensionPackages.push_back(package);

  auto trigger = std::make_unique<TriggerRecord>();
  trigger->Name = "t\xFCrm";  // ü
  trigger->Condition = "return x > 3;\r\n// \x80 sign\r\n";
  trigger->Moment = 2;
  trigger->ConstantName = "trig_turm";
  g.Triggers.push_back(std::move(trigger));
  // The empty slot keeps its place, so that the trigger after it stays number 2.
  g.Triggers.push_back(nullptr);
  auto odd = std::make_unique<TriggerRecord>();
  odd->Name = "odd moment";
  // A moment that has no name in the project form and so has to be written as a number.
  odd->Moment = 7;
  g.Triggers.push_back(std::move(odd));

  g.Constants.push_back({"MAX_LIVES", "3"});
  g.Constants.push_back({"GR\xDC\xDF", "\"caf\xE9\""});  // GRÜß, "café"

  CSound jump;
  jump.Kind = sound_kind::kMultimedia;
  jump.FileType = ".WAV";
  jump.FileName = "jump \xE9.wav";  // é
  jump.Data = std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2, 3};
  jump.Effects = 17;
  jump.Volume = 0.25;
  jump.Pan = -0.5;
  jump.Preload = false;
  Put(g.Sounds, 0, "snd_jump", std::move(jump));
  CSound silent;  // a cleared sound: no kind, no data
  silent.Kind = sound_kind::kNone;
  // Index 2 leaves slot 1 empty between two sounds.
  Put(g.Sounds, 2, "snd_none", std::move(silent));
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
  // The two glyphs lie side by side in the atlas: character 65 at x = 0 and 66 at x = 4, each 3
  // wide. The atlas needs 8 x 2 = 16 bytes.
  font.GlyphWidth[65] = font.GlyphWidth[66] = 3;
  font.Advance[65] = 4;
  font.Advance[66] = 5;
  font.GlyphX[66] = 4;
  font.AtlasWidth = 8;
  font.AtlasHeight = 2;
  font.Atlas = {0, 255, 128, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Put(g.Fonts, 0, "fnt", std::move(font));
  Put(g.TimeLines, 0, "tl", RichTimeLine());
  Put(g.TimeLines, 1, "tl_empty", CTimeLine());
  Put(g.Objects, 0, "obj", RichObject());
  Put(g.Objects, 1, "obj_parent", CObject());
  Put(g.Objects, 3, "obj", CObject());  // a second object of that name
  Put(g.Rooms, 0, "room_start", CRoom());
  Put(g.Rooms, 1, "room_start", RichRoom());  // a second room of that name
  CRoom plain;
  plain.Caption = "r\xF6om";
  Put(g.Rooms, 3, "r\xF6om", std::move(plain));
  g.LastInstanceId = 100042;
  g.LastTileId = 10000007;
  CDataFile carried;
  carried.FileName = "d\xE9mo.dat";
  carried.Stored = carried.StoreInGame = true;
  carried.Data = {'a', 'b', 0};
  carried.ExportKind = 1;
  carried.RemoveAtEnd = false;
  g.IncludedFiles.push_back(carried);
  CDataFile left_out;
  left_out.FileName = "readme.txt";
  left_out.Stored = true;  // held by the maker's tool, but not carried in the game
  left_out.SourcePath = "C:\\src\\readme.txt";
  left_out.SourceSize = 77;
  left_out.ExportKind = 3;
  left_out.ExportFolder = "C:\\out";
  g.IncludedFiles.push_back(left_out);
  g.GameInformation = {1, 2, 3, 4};
  g.LibraryInitCode = {"global.a = 1;\r\n", ""};
  // Differs from the order in the table and names both rooms called "room_start", so a name alone
  // cannot tell them apart.
  g.RoomOrder = {0, 3, 1};
  return g;
}

// The magic number is read first because ReadGameHeader begins after it. Messages from the loader
// are collected, and the text of an exception replaces them. A failure is reported through EXPECT,
// so the caller still gets the part that was read.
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

// The keys are paths below the folder with forward slashes on each platform, and the files are
// read as binary. Only regular files are entered, so an empty folder makes no difference to a
// comparison.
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

// Binary mode keeps CR LF and zero bytes as given. The stream is a temporary and closes at the end
// of the statement, so the file is complete when the function returns.
void WriteTextTo(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty list, the same as an empty file.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vorlan::test
