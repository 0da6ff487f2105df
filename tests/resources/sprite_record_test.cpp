// Sprite records of game data and sprite files: round trips, and records
// that must be refused before anything is allocated.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gamedata/stream.h"
#include "resources/sprite.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan {
namespace {

// Writes sprite records and sprite files, reads them back, and checks the result, where the stream
// stands afterwards and what is left after a refused read. A record stores the finished masks,
// while a sprite file stores the settings from which loading builds them. TwoFrames supplies both
// the content to write and the old content that a failed read has to leave alone. For broken
// input, Record writes a small valid record field by field from a RecordParts in which each case
// changes one thing.
CSprite TwoFrames(bool separate) {
  CSprite s;
  TBitmap32 a(3, 2), b(3, 2);
  // The frames are solid in different places, so separate and shared masks differ, and the
  // distinct colour bytes make a swapped channel show.
  a.At(0, 0) = 0xFF112233;
  a.At(2, 1) = 0x80445566;
  b.At(1, 1) = 0xFF778899;
  s.Images = {a, b};
  s.XOrigin = -4;
  s.YOrigin = 7;
  s.CreateMasks(separate, MaskParams{kBoxAutomatic, kShapePrecise, 0, {}});
  return s;
}

TEST(SpriteRecord, RoundTrips) {
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate);
    CSprite want = TwoFrames(separate);
    CStream s;
    WriteSprite(s, want);
    s.WriteInteger(12345);  // what follows stays in step
    // Writing leaves the position at the end, so it has to go back before reading.
    s.SetPosition(0);
    CSprite got;
    ASSERT_TRUE(ReadSprite(s, got));
    EXPECT_TRUE(got.SameContent(want));
    // A record carries no texture ids; each image read gets -1.
    EXPECT_EQ(got.Textures, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(s.ReadInteger(), 12345);
  }
  CStream s;
  WriteSprite(s, CSprite());
  s.SetPosition(0);
  // Starting from a filled sprite shows that reading an empty record clears the old images and
  // masks.
  CSprite empty = TwoFrames(false);
  ASSERT_TRUE(ReadSprite(s, empty));
  EXPECT_EQ(empty.ImageCount(), 0);
  EXPECT_TRUE(empty.Masks.empty());
  EXPECT_EQ(empty.BBox(), (TBox{0, 0, 0, 0}));
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST(SpriteRecord, BoxComesFromTheStoredMasks) {
  // Masks are taken as stored, never rebuilt from the images.
  CStream s;
  s.WriteInteger(800);
  s.WriteInteger(0);
  s.WriteInteger(0);
  s.WriteInteger(1);
  TBitmap32(2, 2).WriteTo(s);  // fully transparent
  // False means that one shared mask follows; true would call for one mask for each image.
  s.WriteBoolean(false);
  TMask mask;
  mask.Resize(2, 2);
  mask.Set(1, 0, true);
  // The stored box is taller than the single solid pixel needs, and the transparent image would
  // give an empty box, so (1, 0, 1, 1) can only come from the record.
  mask.SetBox({1, 0, 1, 1});
  mask.WriteTo(s);
  s.SetPosition(0);
  CSprite got;
  ASSERT_TRUE(ReadSprite(s, got));
  EXPECT_TRUE(got.Masks[0].Solid(1, 0));
  EXPECT_EQ(got.BBox(), (TBox{1, 0, 1, 1}));
}

// A sprite record written field by field, with a hook to break it.
struct RecordParts {
  int32_t version = 800;
  int32_t count = 1;
  // The default image and mask are both 2 x 1, so the unchanged parts make a readable record.
  std::function<void(CStream&)> image = [](CStream& s) { TBitmap32(2, 1).WriteTo(s); };
  bool separate = false;
  std::function<void(CStream&)> mask = [](CStream& s) {
    TMask m;
    m.Resize(2, 1);
    m.WriteTo(s);
  };
  // When false, the record ends right after the images, with neither the flag nor a mask.
  bool write_flag = true;
};

CStream Record(const RecordParts& p) {
  CStream s;
  s.WriteInteger(p.version);
  s.WriteInteger(3);
  s.WriteInteger(4);
  s.WriteInteger(p.count);
  // The cap lets a case declare 100000000 images without writing them; a negative count writes
  // none.
  for (int32_t i = 0; i < std::min(p.count, 4); ++i) p.image(s);
  if (p.write_flag) s.WriteBoolean(p.separate);
  // One mask is written even when separate masks are announced for two images, which is what the
  // "separate masks missing" case relies on.
  if (p.count >= 1 && p.write_flag) p.mask(s);
  s.SetPosition(0);
  return s;
}

// Writes version, sizes, four integers for the box and then one boolean per bit. The number of
// bits is given apart from the sizes, so the header can claim more than follows.
void RawMask(CStream& s, int32_t version, int32_t w, int32_t h, size_t bits) {
  s.WriteInteger(version);
  s.WriteInteger(w);
  s.WriteInteger(h);
  for (int i = 0; i < 4; ++i) s.WriteInteger(0);
  for (size_t i = 0; i < bits; ++i) s.WriteBoolean(true);
}

TEST(SpriteRecord, BrokenRecordsAreRefusedAndLeaveTheSprite) {
  struct Case {
    const char* name;
    std::function<void(RecordParts&)> change;
  };
  const std::vector<Case> cases = {
      {"record version", [](RecordParts& p) { p.version = 799; }},
      {"negative image count", [](RecordParts& p) { p.count = -1; }},
      {"image count past the end", [](RecordParts& p) { p.count = 100000000; }},
      {"image version", [](RecordParts& p) {
         p.image = [](CStream& s) {
           s.WriteInteger(700);
           s.WriteInteger(0);
           s.WriteInteger(0);
         };
       }},
      {"image with two negative sides", [](RecordParts& p) {
         p.image = [](CStream& s) {
           s.WriteInteger(800);
           // Multiplied, -2 and -3 give 6 pixels, and the 24 bytes below match that at four bytes
           // each. Checking the product alone would accept the image, so the signs must be checked
           // too.
           s.WriteInteger(-2);
           s.WriteInteger(-3);
           s.WriteBlock(CStream(std::vector<uint8_t>(24, 0)));
         };
       }},
      {"image pixels cut short", [](RecordParts& p) {
         p.image = [](CStream& s) {
           s.WriteInteger(800);
           // 100 x 100 pixels need 40000 bytes, far more than the rest of the record holds.
           s.WriteInteger(100);
           s.WriteInteger(100);
           s.WriteBlock(CStream(std::vector<uint8_t>(12, 0)));
         };
       }},
      {"mask version", [](RecordParts& p) { p.mask = [](CStream& s) { RawMask(s, 700, 2, 1, 2); }; }},
      {"negative mask width", [](RecordParts& p) { p.mask = [](CStream& s) { RawMask(s, 800, -2, -1, 2); }; }},
      {"mask bits past the end", [](RecordParts& p) {
         // 60000 x 60000 is 3600000000, more than a 32-bit signed integer holds, so the size has
         // to be computed wider and compared with what remains in the stream.
         p.mask = [](CStream& s) { RawMask(s, 800, 60000, 60000, 3); };
       }},
      {"separate masks missing", [](RecordParts& p) {
         p.count = 2;
         p.separate = true;
       }},
      {"record cut short before the flag", [](RecordParts& p) { p.write_flag = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordParts parts;
    c.change(parts);
    CStream s = Record(parts);
    // The target starts with content, so a partly finished read would show up in the comparison
    // below.
    CSprite sprite = TwoFrames(true);
    EXPECT_FALSE(ReadSprite(s, sprite));
    EXPECT_TRUE(sprite.SameContent(TwoFrames(true)));
  }
  // The unbroken record reads, so each case above fails for its own fault.
  CStream s = Record(RecordParts());
  CSprite sprite;
  EXPECT_TRUE(ReadSprite(s, sprite));
}

// When the product of the sides is zero or negative, no pixel data follows and the image is empty,
// even for -1 x 3. This differs from two negative sides, whose product is positive and which are
// refused above.
TEST(SpriteRecord, ImagesWithoutPixelsAreEmpty) {
  for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{7, 0}, std::pair{-1, 3}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    RecordParts parts;
    // The sizes are copied into the lambda under their own names because structured bindings
    // cannot be captured directly before C++20.
    parts.image = [w = w, h = h](CStream& s) {
      s.WriteInteger(800);
      s.WriteInteger(w);
      s.WriteInteger(h);
    };
    parts.mask = [](CStream& s) { RawMask(s, 800, 0, 0, 0); };
    CStream s = Record(parts);
    CSprite sprite;
    ASSERT_TRUE(ReadSprite(s, sprite));
    EXPECT_TRUE(sprite.Images[0].Empty());
  }
}

TEST(SpriteFile, LoadsImagesAndBuildsMasks) {
  std::string dir = test::MakeTestFolder("sprite_file");
  CSprite source;
  TBitmap32 image(3, 1);
  image.At(0, 0) = 0x00000000;  // transparent, next to an opaque red pixel
  image.At(1, 0) = 0xFFFF0000;
  image.At(2, 0) = 0x40FF0000;
  source.Images = {image, image};
  source.XOrigin = 1;
  CStream file;
  // The manual box reaches past the 3 x 1 image on three sides and is cut to (1, 0, 2, 0). The
  // source has no masks of its own, so those checked below must have been built from these
  // settings.
  SpriteFileMasks masks{true, MaskParams{kBoxManual, kShapeRectangle, 0, {1, -5, 9, 9}}};
  WriteSpriteFile(file, source, masks);
  ASSERT_TRUE(file.SaveToFile(dir + "/a.spr"));

  CSprite sprite;
  sprite.Textures = {7};
  ASSERT_TRUE(LoadSpriteFile(dir + "/a.spr", sprite));
  ASSERT_EQ(sprite.ImageCount(), 2);
  EXPECT_EQ(sprite.XOrigin, 1);
  // Only the colour is taken over; alpha stays 0, so the pixel remains transparent.
  EXPECT_EQ(sprite.Images[0].At(0, 0), 0x00FF0000u) << "the transparent pixel takes its neighbour's colour";
  ASSERT_EQ(sprite.Masks.size(), 2u);
  EXPECT_EQ(sprite.Masks[1].Box(), (TBox{1, 0, 2, 0}));
  EXPECT_FALSE(sprite.Masks[1].Solid(0, 0));
  EXPECT_TRUE(sprite.Masks[1].Solid(2, 0));
  EXPECT_EQ(sprite.Textures, std::vector<int32_t>{7}) << "texture ids stay for the graphics to release";
}

TEST(SpriteFile, FailedLoadsLeaveTheSprite) {
  std::string dir = test::MakeTestFolder("sprite_file_bad");
  CStream good;
  WriteSpriteFile(good, TwoFrames(false), SpriteFileMasks());
  std::vector<uint8_t> bytes = good.Bytes();
  // The leading number is the right one and the body unpacks, so the refusal has to come from
  // reading the body, which holds nothing but the version.
  auto broken_version = [&] {
    CStream body;
    body.WriteInteger(710);
    CStream f;
    f.WriteInteger(1234321);
    f.WriteCompressedBlock(body);
    return f.Bytes();
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic", [&] { auto b = bytes; b[0] ^= 1; return b; }()},
      {"wrong version", broken_version()},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)},
      {"empty file", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Building the string from iterators keeps zero bytes, which a plain character pointer would
    // take as the end.
    test::WriteTextTo(dir + "/bad.spr", std::string(c.bytes.begin(), c.bytes.end()));
    CSprite sprite = TwoFrames(true);
    EXPECT_FALSE(LoadSpriteFile(dir + "/bad.spr", sprite));
    EXPECT_TRUE(sprite.SameContent(TwoFrames(true)));
  }
  CSprite sprite = TwoFrames(true);
  // A file that cannot be opened has to behave like a broken one: false, and the sprite as before.
  EXPECT_FALSE(LoadSpriteFile(dir + "/missing.spr", sprite));
  EXPECT_TRUE(sprite.SameContent(TwoFrames(true)));
}

}  // namespace
}  // namespace vorlan
