// Loading time lines, objects and rooms as part of a game file: what a
// whole game refuses with "Error: Error in resource data.".
#include <gtest/gtest.h>

#include <functional>

#include "gamedata/game_data.h"

namespace vorlan {
namespace {

// The smallest game with something to break in each reference the loader checks: a parent, an
// instance's object and a room order. Tests take a new copy and alter it.
GameData SmallGame() {
  GameData g;
  g.Objects.Add();
  g.Objects.Add();
  g.Objects.Get(1)->ParentIndex = 0;
  AddCodeAction(*g.Objects.Get(0)->GetEvent(event_kind::kCreate, 0), "x = 1;");
  g.TimeLines.Add();
  g.TimeLines.Get(0)->AddMoment(4);
  g.Rooms.Add();
  g.Rooms.Add();
  // The fields are x, y, object, id and creation code, so this places object 1, the child, under
  // id 100001.
  g.Rooms.Get(1)->Instances.push_back({1, 2, 1, 100001, ""});
  // Runs against the table order, so a loader that rebuilt the order from the room indices would
  // be noticed.
  g.RoomOrder = {1, 0};
  return g;
}

struct Outcome {
  bool ok = false;
  std::vector<std::string> messages;
  GameData game;
};

// Writes the game to memory, rewinds and reads it back, so a broken reference has to get past the
// writer and be refused by the reader.
Outcome Load(const GameData& g) {
  CStream file;
  WriteGameFile(file, g, 3);
  file.SetPosition(0);
  Outcome out;
  LoadObserver observer;
  observer.Message = [&](const std::string& m) { out.messages.push_back(m); };
  // Reading the magic number moves the stream to where ReadGameHeader begins. Without this read
  // the header would start too early.
  EXPECT_EQ(file.ReadInteger(), kGameMagic);
  out.ok = ReadGameHeader(file, out.game, observer);
  return out;
}

TEST(ResourceLoading, BrokenReferencesFailTheLoad) {
  struct Case {
    const char* what;
    std::function<void(GameData&)> change;
    bool ok;
  };
  // The room order names slots 0 and 1, so deleting room 0 leaves it pointing at an empty slot.
  // Object 1 already has parent 0, and giving object 0 the parent 1 closes the circle. Parent 40
  // does not exist and is still accepted, unlike a missing object in a room.
  const Case cases[] = {
      {"unchanged", [](GameData&) {}, true},
      {"room order names a missing room", [](GameData& g) { g.RoomOrder = {0, 2}; }, false},
      {"room order names a deleted room", [](GameData& g) { g.Rooms.Delete(0); }, false},
      {"room order names room -1", [](GameData& g) { g.RoomOrder = {-1}; }, false},
      {"instance of a missing object", [](GameData& g) { g.Rooms.Get(0)->Instances.push_back({0, 0, 2, 7, ""}); },
       false},
      {"instance of a deleted object", [](GameData& g) { g.Objects.Delete(1); }, false},
      {"parent cycle", [](GameData& g) { g.Objects.Get(0)->ParentIndex = 1; }, false},
      {"own parent", [](GameData& g) { g.Objects.Get(1)->ParentIndex = 1; }, false},
      {"parent that does not exist", [](GameData& g) { g.Objects.Get(1)->ParentIndex = 40; }, true},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so one change cannot carry over into the next.
    GameData g = SmallGame();
    c.change(g);
    Outcome out = Load(g);
    EXPECT_EQ(out.ok, c.ok) << c.what;
    if (c.ok)
      EXPECT_TRUE(out.messages.empty()) << c.what;
    else
      EXPECT_EQ(out.messages, std::vector<std::string>{"Error: Error in resource data."}) << c.what;
  }
}

TEST(ResourceLoading, ResourcesArriveWhole) {
  Outcome out = Load(SmallGame());
  ASSERT_TRUE(out.ok);
  const GameData& g = out.game;
  ASSERT_EQ(g.Objects.Count(), 2);
  EXPECT_EQ(g.Objects.Get(1)->ParentIndex, 0);
  // The event was added to object 0 only. Finding it from object 1 shows that the parent link
  // works after loading.
  EXPECT_NE(FindEvent(g.Objects, 1, event_kind::kCreate, 0), nullptr);
  ASSERT_TRUE(g.TimeLines.Exists(0));
  // The result is the place of the moment in the list, 0, and not its step, 4.
  EXPECT_EQ(g.TimeLines.Get(0)->FindMoment(4), 0);
  ASSERT_EQ(g.Rooms.Get(1)->Instances.size(), 1u);
  EXPECT_EQ(g.Rooms.Get(1)->Instances[0].Id, 100001);
  EXPECT_EQ(g.RoomOrder, (std::vector<int32_t>{1, 0}));
}

TEST(ResourceLoading, StretchedLayersScaleToTheirBackground) {
  GameData g = SmallGame();
  g.Backgrounds.Add();
  g.Backgrounds.Get(0)->Image = TBitmap32(100, 40);
  CRoom& room = *g.Rooms.Get(0);
  room.Width = 800;
  room.Height = 200;
  room.Backgrounds[1].BackgroundIndex = 0;
  room.Backgrounds[1].Stretch = true;
  room.Backgrounds[2].BackgroundIndex = 1;  // no such background: scale 1
  room.Backgrounds[2].Stretch = true;
  Outcome out = Load(g);
  ASSERT_TRUE(out.ok);
  const CRoom& loaded = *out.game.Rooms.Get(0);
  // The scale is room size over picture size: 800 / 100 is 8 across and 200 / 40 is 5 down.
  EXPECT_EQ(loaded.Backgrounds[1].XScale, 8);
  EXPECT_EQ(loaded.Backgrounds[1].YScale, 5);
  EXPECT_EQ(loaded.Backgrounds[2].XScale, 1);
  EXPECT_EQ(loaded.Backgrounds[2].YScale, 1);
}

}  // namespace
}  // namespace vorlan
