// Sprites, backgrounds, paths and fonts in project folders: what a build
// stores, what unpacking writes, identical bytes through build, unpack and
// build, and the faults a hand-written project can have.
#include <gtest/gtest.h>

#include <limits>

#include "build/game_file_io.h"
#include "build/project.h"
#include "build/sprite_project.h"
#include "graphics/png_io.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// The warnings are handed over only to a caller that asks for them; they replace what its list
// held.
GameData Read(const fs::path& folder, std::vector<std::string>* warnings_out = nullptr) {
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(builder::ReadProject(folder, game, error, warnings)) << error;
  if (warnings_out) *warnings_out = warnings;
  return game;
}

void Write(const GameData& game, const fs::path& folder) {
  std::string error;
  ASSERT_TRUE(builder::WriteProject(game, folder, error)) << error;
}

// Pixels from a linear congruential sequence that wraps at 32 bits. The same size and seed give
// the same picture on each call, so tests can call Noise again for the expected image instead of
// keeping it. The whole 32-bit value is stored, so alpha varies as well as colour.
TBitmap32 Noise(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 image(w, h);
  uint32_t v = seed * 2654435761u + 1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      v = v * 1664525u + 1013904223u;
      image.At(x, y) = v;
    }
  return image;
}

// Appends: the old count becomes the new index, so the order of the calls in GraphicGame fixes the
// indexes the tests use.
template <typename T>
void Put(ResourceTable<T>& table, std::string name, T value) {
  int32_t i = table.Count();
  table.Resize(size_t(i) + 1);
  table.Set(size_t(i), std::move(name), std::make_unique<T>(std::move(value)));
}

// CreateMasks gets no pictures of its own, so the images must be in place before it is called.
CSprite Sprite(std::vector<TBitmap32> images, bool separate, MaskParams params) {
  CSprite s;
  s.Images = std::move(images);
  s.XOrigin = 3;
  s.YOrigin = -2;
  s.CreateMasks(separate, params);
  return s;
}

// One resource for each form unpacking can choose. Whatever is added or moved here changes the
// indexes and the manifest text that the tests below expect.
GameData GraphicGame() {
  GameData g;
  // Three frames of one size can share a strip picture.
  Put(g.Sprites, "spr_strip", Sprite({Noise(5, 4, 1), Noise(5, 4, 2), Noise(5, 4, 3)}, true,
                                     MaskParams{kBoxAutomatic, kShapeEllipse, 0, {}}));
  // Frames of different sizes, one of them empty, cannot form a strip; they become a list of files
  // with null for the empty one.
  Put(g.Sprites, "spr_sizes", Sprite({Noise(2, 3, 4), TBitmap32(), Noise(6, 1, 5)}, false, MaskParams()));
  Put(g.Sprites, "spr_manual", Sprite({Noise(8, 8, 6)}, false, MaskParams{kBoxManual, kShapeDiamond, 0, {1, 2, 6, 5}}));
  // For these pixels 199 and 200 give the same masks, so the unpacked project says 199 although
  // 200 was asked for.
  Put(g.Sprites, "spr_tolerance", Sprite({Noise(9, 9, 7)}, true, MaskParams{kBoxAutomatic, kShapePrecise, 200, {}}));
  CSprite edited = Sprite({Noise(4, 4, 8), Noise(4, 4, 9)}, true, MaskParams());
  edited.Masks[0].Set(0, 0, !edited.Masks[0].Solid(0, 0));  // no setting makes this
  // A mask of zero width and height 5 has no pixels to put in a picture, so only its size and box
  // can carry it. The box is odd on purpose: its left edge is negative and its top, 4, lies below
  // its bottom, 0.
  edited.Masks[1].Resize(0, 5);
  edited.Masks[1].SetBox({-3, 4, 99, 0});
  // The masks were changed by hand after CreateMasks, so the box of the whole sprite has to be
  // worked out again from them.
  edited.ComputeSpriteBox();
  Put(g.Sprites, "spr_edited", std::move(edited));
  Put(g.Sprites, "spr_none", CSprite());
  g.Sprites.Resize(size_t(g.Sprites.Count()) + 1);  // an empty slot

  CBackground bg;
  bg.Image = Noise(7, 3, 10);
  Put(g.Backgrounds, "bg_sky", std::move(bg));
  Put(g.Backgrounds, "bg_empty", CBackground());

  CPath path;
  // JSON has no number for infinity, so the project writes it as the text "inf"; 1e300 checks that
  // large finite values stay numbers.
  path.SetStored(1, false, 6, {{0, 0, 100}, {0.1, -1e300, 55.5}, {std::numeric_limits<double>::infinity(), 2, 0}});
  Put(g.Paths, "path_smooth", std::move(path));
  CPath odd;
  // Kind 9 has no name and must stay a number. NaN and negative zero are values that a careless
  // text form would lose.
  odd.SetStored(9, true, -4, {{std::numeric_limits<double>::quiet_NaN(), 1, -0.0}});
  Put(g.Paths, "path_odd", std::move(odd));

  CFont font;
  font.FontName = "Blocky";
  font.First = 0;
  font.Last = 255;
  // Only one field is set for character 200 and one for character 7, which makes each glyph row in
  // the manifest easy to predict.
  font.GlyphX[200] = 3;
  font.Advance[7] = -1;
  font.AtlasWidth = 4;
  font.AtlasHeight = 2;
  // One byte for each atlas pixel: 4 x 2 gives 8.
  font.Atlas = {0, 1, 2, 3, 250, 251, 252, 253};
  Put(g.Fonts, "fnt_stored", std::move(font));
  CFont bare;
  // An atlas of width 0 has no pixels to save, yet its height of 6 must survive; the project holds
  // it as "atlas_size".
  bare.AtlasWidth = 0;
  bare.AtlasHeight = 6;
  Put(g.Fonts, "fnt_bare", std::move(bare));

  g.Rooms.Resize(1);
  g.Rooms.Set(0, "r", std::make_unique<CRoom>());
  g.RoomOrder = {0};
  return g;
}

// The game goes from memory to folder a, to bytes, to folder b and to bytes again. Here a can be
// compared with b, because WriteProject made both.
TEST(GraphicKinds, BuildUnpackBuildGivesTheSameBytes) {
  fs::path dir = MakeTestFolder("graphic_identity");
  const GameData want = GraphicGame();
  Write(want, dir / "a");
  std::vector<uint8_t> first = builder::EncodeGameData(Read(dir / "a"));
  const GameData got = DecodeGameData(first);
  Write(got, dir / "b");
  EXPECT_EQ(builder::EncodeGameData(Read(dir / "b")), first);
  EXPECT_EQ(ReadTree(dir / "a"), ReadTree(dir / "b"));

  // The loop reads both tables with the same index, so a different count has to end the test
  // first.
  ASSERT_EQ(got.Sprites.Count(), want.Sprites.Count());
  for (int32_t i = 0; i < want.Sprites.Count(); ++i) {
    SCOPED_TRACE(want.Sprites.Name(i));
    // The last slot holds no sprite, so there is nothing to compare except that it is still empty
    // after the trip.
    if (!want.Sprites.Exists(i)) {
      EXPECT_FALSE(got.Sprites.Exists(i));
      continue;
    }
    EXPECT_TRUE(got.Sprites.Get(i)->SameContent(*want.Sprites.Get(i)));
  }
  EXPECT_EQ(got.Backgrounds.Get(0)->Image, want.Backgrounds.Get(0)->Image);
  EXPECT_TRUE(got.Backgrounds.Get(1)->Image.Empty());
  // The infinity in this path equals itself, so the whole list can be compared at once. That would
  // fail for the NaN in the next path.
  EXPECT_EQ(got.Paths.Get(0)->Points(), want.Paths.Get(0)->Points());
  EXPECT_EQ(got.Paths.Get(1)->PathKind(), 9);
  EXPECT_EQ(got.Paths.Get(1)->Precision(), -4);
  EXPECT_TRUE(std::isnan(got.Paths.Get(1)->Points()[0].X));
  // Negative zero compares equal to zero, so only the sign bit shows that it was kept.
  EXPECT_TRUE(std::signbit(got.Paths.Get(1)->Points()[0].Speed));
  EXPECT_TRUE(got.Fonts.Get(0)->SameContent(*want.Fonts.Get(0)));
  EXPECT_TRUE(got.Fonts.Get(1)->SameContent(*want.Fonts.Get(1)));
}

TEST(GraphicKinds, UnpackedFormsAreReadable) {
  fs::path dir = MakeTestFolder("graphic_forms");
  Write(GraphicGame(), dir);
  auto tree = ReadTree(dir);
  // A reference into a std::map stays valid when entries are added, so the later uses of tree[...]
  // do not disturb it.
  const std::string& manifest = tree["game.json"];
  // Looks for an exact piece of the text, so spacing, field order and the commas in the pattern
  // are part of what is checked.
  auto has = [&](const std::string& text) {
    EXPECT_NE(manifest.find(text), std::string::npos) << text << "\n" << manifest;
  };
  has(R"("strip": "sprites/spr_strip.png",)");
  has(R"("frames": 3,)");
  has(R"("mask": {"separate": true, "bbox": "automatic", "shape": "ellipse", "tolerance": 0})");
  has(R"("images": ["sprites/spr_sizes_0.png", null, "sprites/spr_sizes_2.png"])");
  has(R"("bbox": [1, 2, 6, 5],)");
  has(R"("shape": "diamond",)");
  // The smallest tolerance that gives the same masks.
  has(R"("shape": "precise", "tolerance": 199})");
  has(R"("size": [0, 5],)");
  has(R"("box": [-3, 4, 99, 0])");
  has(R"("file": "sprites/spr_edited_mask0.png")");
  has(R"("images": [],)");
  has(R"({"name": "bg_sky", "image": "backgrounds/bg_sky.png"})");
  has(R"({"name": "bg_empty", "image": null})");
  has(R"("kind": "smooth",)");
  has(R"("precision": 6,)");
  // Shows how numbers are written: 1e300 becomes 1e+300, and a whole value such as 2 becomes 2.0.
  has(R"([0.1, -1e+300, 55.5])");
  has(R"(["inf", 2.0, 0.0])");
  has(R"(["nan", 1.0, -0.0])");
  has(R"("kind": 9)");
  // The first number is the character code, the second its GlyphX; the sixth is its Advance, as
  // the row for character 7 shows.
  has(R"([200, 3, 0, 0, 0, 0, 0])");
  has(R"([7, 0, 0, 0, 0, -1, 0])");
  has(R"("atlas": "fonts/fnt_stored.png")");
  has(R"("atlas_size": [0, 6])");
  // Has to come before tree[...] is used with this name, since that would add an empty entry and
  // make the count 1.
  EXPECT_EQ(tree.count("sprites/spr_strip.png"), 1u);
  TBitmap32 strip;
  ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(tree["sprites/spr_strip.png"].data()),
                        tree["sprites/spr_strip.png"].size(), strip));
  // Three frames of width 5 side by side give 15, so x = 5 is the first column of the second
  // frame, which was made with seed 2.
  EXPECT_EQ(strip.Width(), 15);
  EXPECT_EQ(strip.At(5, 0), Noise(5, 4, 2).At(0, 0));
}

// FindMaskParams may answer with other settings than those used, as long as they build the same
// masks. So the test rebuilds the masks and compares the sprites, not the parameters.
TEST(GraphicKinds, MaskSettingsAreFoundAgain) {
  // The last manual box reaches down to row 9 although the images have only 5 rows, which checks a
  // box larger than the picture.
  const struct {
    const char* name;
    bool separate;
    MaskParams params;
  } cases[] = {
      {"default", false, MaskParams()},
      {"full rectangle", true, {kBoxFull, kShapeRectangle, 0, {}}},
      {"tolerant ellipse", false, {kBoxAutomatic, kShapeEllipse, 90, {}}},
      {"manual precise", true, {kBoxManual, kShapePrecise, 30, {2, 1, 3, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSprite s = Sprite({Noise(6, 5, 11), Noise(6, 5, 12)}, c.separate, c.params);
    std::optional<MaskParams> found = builder::FindMaskParams(s);
    ASSERT_TRUE(found);
    // Starts from a copy, so that images and origin match already and only the rebuilt masks can
    // make a difference.
    CSprite again = s;
    again.CreateMasks(c.separate, *found);
    EXPECT_TRUE(again.SameContent(s));
  }
}

TEST(GraphicKinds, HandWrittenProject) {
  fs::path dir = MakeTestFolder("graphic_hand");
  TBitmap32 strip(8, 2);  // two 4 x 2 frames; magenta is the colour key
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 8; ++x) strip.At(x, y) = 0xFFFF00FF;
  // Each frame gets a single pixel that is not magenta: (1, 0) in the first, and (6, 1), which is
  // column 6 - 4 = 2 of the second.
  strip.At(1, 0) = 0xFF00FF00;
  strip.At(6, 1) = 0xFF0000FF;
  strip.At(0, 1) = 0xFFFF00FF;
  fs::create_directories(dir / "img");
  ASSERT_TRUE(SavePng((dir / "img/walk.png").string(), strip));
  ASSERT_TRUE(SavePng((dir / "img/sky.png").string(), Noise(3, 3, 1)));
  WriteTextTo(dir / "game.json", R"({"format": 1,
    "sprites": [{"name": "spr_walk", "strip": "img/walk.png", "frames": 2, "origin": [2, 1],
                 "transparent": true, "mask": {"separate": true, "shape": "rectangle"}},
                {"name": "spr_default", "images": ["img/sky.png"]}],
    "backgrounds": [{"name": "bg", "image": "img/sky.png"}, {"name": "bg_none"}],
    "paths": [{"name": "p", "points": [[0, 0], [10, 0, 50]]}, {"name": "p_empty"}],
    "fonts": [{"name": "fnt", "font": "Liberation Sans", "size": 10, "bold": true, "first": 48, "last": 57}],
    "rooms": [{"name": "r"}], "room_order": ["r"]})");
  std::vector<std::string> warnings;
  const GameData got = DecodeGameData(builder::EncodeGameData(Read(dir, &warnings)));
  // The streamed text is evaluated only when the check fails, so warnings[0] is not touched while
  // the list is empty. An empty list also means that the font named above must be installed where
  // the test runs; a missing one adds a warning.
  EXPECT_TRUE(warnings.empty()) << warnings[0];

  const CSprite* walk = got.Sprites.Get(0);
  ASSERT_TRUE(walk);
  ASSERT_EQ(walk->ImageCount(), 2);
  EXPECT_EQ(walk->XOrigin, 2);
  EXPECT_EQ(walk->Images[0].At(0, 0) >> 24, 0u) << "the colour key made magenta transparent";
  EXPECT_EQ(walk->Images[0].At(1, 0), 0xFF00FF00u);
  ASSERT_EQ(walk->Masks.size(), 2u);
  // Boxes are left, top, right, bottom with both ends included, so a single pixel has equal
  // corners. The sprite's own box joins the two: {1, 0, 1, 0} and {2, 1, 2, 1} give {1, 0, 2, 1}.
  EXPECT_EQ(walk->Masks[0].Box(), (TBox{1, 0, 1, 0}));
  EXPECT_EQ(walk->Masks[1].Box(), (TBox{2, 1, 2, 1}));
  EXPECT_EQ(walk->BBox(), (TBox{1, 0, 2, 1}));
  const CSprite* plain = got.Sprites.Get(1);
  ASSERT_TRUE(plain);
  // Without a "mask" field all images share one mask.
  EXPECT_FALSE(plain->SeparateMasks);
  EXPECT_EQ(plain->Masks.size(), 1u);

  EXPECT_EQ(got.Backgrounds.Get(0)->Image, Noise(3, 3, 1));
  EXPECT_TRUE(got.Backgrounds.Get(1)->Image.Empty());
  const CPath* p = got.Paths.Get(0);
  // The manifest gives only the points, so these are the defaults: straight, closed, precision 4.
  // The first point has no speed and gets 100.
  EXPECT_EQ(p->PathKind(), kPathStraight);
  EXPECT_TRUE(p->Closed());
  EXPECT_EQ(p->Precision(), 4);
  EXPECT_EQ(p->Points(), (std::vector<TPathPoint>{{0, 0, 100}, {10, 0, 50}}));
  EXPECT_EQ(got.Paths.Get(1)->PointCount(), 0);

  const CFont* f = got.Fonts.Get(0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FontName, "Liberation Sans");
  EXPECT_TRUE(f->Bold);
  EXPECT_EQ(f->First, 48);
  EXPECT_EQ(f->Last, 57);
  // Glyph sizes depend on the font files of the machine, so the test asks only that something was
  // measured.
  EXPECT_GT(f->AtlasWidth, 0);
  EXPECT_GT(f->Advance['5'], 0);
  EXPECT_EQ(f->Advance['A'], 0) << "outside the range nothing is measured";

  // The rendered font unpacks to its atlas and glyphs, which build the
  // same bytes again.
  std::vector<uint8_t> first = builder::EncodeGameData(got);
  Write(got, dir / "unpacked");
  // Reading the unpacked form must not render the font again: the glyphs and the atlas picture are
  // stored in the project.
  EXPECT_EQ(builder::EncodeGameData(Read(dir / "unpacked")), first);
}

// A font that is not installed does not stop the build, and the game keeps the name that was asked
// for.
TEST(GraphicKinds, MissingFontsWarn) {
  fs::path dir = MakeTestFolder("graphic_font_warning");
  WriteTextTo(dir / "game.json", R"({"format": 1,
    "fonts": [{"name": "f", "font": "Nonexistent Family Xq", "size": 8, "first": 65, "last": 66}],
    "rooms": [{"name": "r"}], "room_order": ["r"]})");
  std::vector<std::string> warnings;
  GameData game = Read(dir, &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 tests only the start of the message; the text after it may differ from
  // machine to machine.
  EXPECT_EQ(warnings[0].rfind("game.json: fonts[0].font: \"Nonexistent Family Xq\" is not installed; \"", 0), 0u)
      << warnings[0];
  EXPECT_EQ(game.Fonts.Get(0)->FontName, "Nonexistent Family Xq");
}

// One faulty manifest: the fields put into an otherwise valid game.json, and the whole message
// expected for them.
struct BadCase {
  const char* name;
  std::string fields;
  const char* error;
};

TEST(GraphicKinds, FaultsNameTheField) {
  // The messages rely on the files the loop makes: a.png is 4 x 2, hence "4 pixels wide" and "the
  // picture is 4 x 2"; junk.png exists but is no PNG; b.png is not made at all.
  const std::vector<BadCase> cases = {
      {"strip and images", R"("sprites": [{"name": "s", "strip": "a.png", "images": []}])",
       "game.json: sprites[0]: give either \"images\" or \"strip\", not both"},
      {"frames without strip", R"("sprites": [{"name": "s", "frames": 2}])",
       "game.json: sprites[0].frames: belongs to a \"strip\""},
      {"too many frames", R"("sprites": [{"name": "s", "strip": "a.png", "frames": 5}])",
       "game.json: sprites[0].strip: the strip is 4 pixels wide, too narrow for 5 frames"},
      {"zero frames", R"("sprites": [{"name": "s", "strip": "a.png", "frames": 0}])",
       "game.json: sprites[0].frames: expected a whole number from 1 to 1048576, found 0"},
      {"missing image", R"("sprites": [{"name": "s", "images": ["b.png"]}])",
       "b.png (game.json: sprites[0].images[0]): cannot open the file"},
      {"bad shape", R"("sprites": [{"name": "s", "mask": {"shape": "circle"}}])",
       "game.json: sprites[0].mask.shape: expected \"precise\", \"rectangle\", \"ellipse\" or \"diamond\""},
      {"bad box", R"("sprites": [{"name": "s", "mask": {"bbox": [1, 2, 3]}}])",
       "game.json: sprites[0].mask.bbox: expected a list of 4 whole numbers, found 3 items"},
      {"tolerance range", R"("sprites": [{"name": "s", "mask": {"tolerance": 256}}])",
       "game.json: sprites[0].mask.tolerance: expected a whole number from 0 to 255, found 256"},
      {"stored masks with settings", R"("sprites": [{"name": "s", "mask": {"stored": [], "shape": "precise"}}])",
       "game.json: sprites[0].mask.shape: stored masks are not built: leave this out"},
      {"stored mask count",
       R"("sprites": [{"name": "s", "strip": "a.png", "frames": 2, "mask": {"separate": true, "stored": []}}])",
       "game.json: sprites[0].mask.stored: expected 2 masks (one per image), found 0"},
      {"stored mask size",
       R"("sprites": [{"name": "s", "strip": "a.png", "mask": {"stored": [{"size": [3, 3], "box": [0, 0, 0, 0], "file": "a.png"}]}}])",
       "game.json: sprites[0].mask.stored[0].file: the picture is 4 x 2, the size says 3 x 3"},
      {"stored mask without picture",
       R"("sprites": [{"name": "s", "strip": "a.png", "mask": {"stored": [{"size": [4, 2], "box": [0, 0, 0, 0]}]}}])",
       "game.json: sprites[0].mask.stored[0].file: missing: the mask has pixels"},
      {"unknown sprite field", R"("sprites": [{"name": "s", "orign": [0, 0]}])",
       "game.json: sprites[0].orign: unknown field"},
      {"background picture", R"("backgrounds": [{"name": "b", "image": "junk.png"}])",
       "junk.png (game.json: backgrounds[0].image): not a PNG image that can be read"},
      {"path point", R"("paths": [{"name": "p", "points": [[1]]}])",
       "game.json: paths[0].points[0]: expected [x, y] or [x, y, speed]"},
      {"path number", R"("paths": [{"name": "p", "points": [[1, "x"]]}])",
       "game.json: paths[0].points[0][1]: expected a number (or \"inf\", \"-inf\", \"nan\")"},
      {"path kind", R"("paths": [{"name": "p", "kind": "curvy"}])",
       "game.json: paths[0].kind: expected \"straight\" or \"smooth\" or a whole number"},
      {"font without family", R"("fonts": [{"name": "f", "size": 10}])",
       "game.json: fonts[0].font: missing: the name of an installed font"},
      {"font range", R"("fonts": [{"name": "f", "font": "Arial", "last": 256}])",
       "game.json: fonts[0].last: expected a whole number from 0 to 255, found 256"},
      {"font empty range", R"("fonts": [{"name": "f", "font": "Arial", "first": 70, "last": 60}])",
       "game.json: fonts[0].first: the range is empty: first is above last"},
      {"font size", R"("fonts": [{"name": "f", "font": "Arial", "size": 0}])",
       "game.json: fonts[0].size: a font size is at least 1"},
      {"atlas without glyphs", R"("fonts": [{"name": "f", "font": "Arial", "atlas": "a.png"}])",
       "game.json: fonts[0].atlas: belongs to a font given by its \"glyphs\""},
      {"glyph code", R"("fonts": [{"name": "f", "glyphs": [[256, 0, 0, 0, 0, 0, 0]]}])",
       "game.json: fonts[0].glyphs[0][0]: a character code is 0 to 255"},
      {"glyph twice", R"("fonts": [{"name": "f", "glyphs": [[65, 0, 0, 0, 0, 0, 0], [65, 1, 0, 0, 0, 0, 0]]}])",
       "game.json: fonts[0].glyphs[1][0]: character 65 is given twice"},
      {"atlas size with pixels", R"("fonts": [{"name": "f", "glyphs": [], "atlas_size": [2, 2]}])",
       "game.json: fonts[0].atlas_size: only an atlas without pixels is given by its size"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case names hold spaces, so the folder is named by the position in the list. The
    // subtraction works because c is a reference into cases; a copy would have an unrelated
    // address.
    fs::path dir = MakeTestFolder(std::string("graphic_error_") + std::to_string(&c - cases.data()));
    ASSERT_TRUE(SavePng((dir / "a.png").string(), Noise(4, 2, 3)));
    WriteTextTo(dir / "junk.png", "junk");
    // The format and one room are added around the fields, so that the fault under test is the
    // only one to report.
    WriteTextTo(dir / "game.json",
                "{\"format\": 1, " + c.fields + ", \"rooms\": [{\"name\": \"r\"}], \"room_order\": [\"r\"]}");
    GameData game;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_FALSE(builder::ReadProject(dir, game, error, warnings));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace vorlan::test
