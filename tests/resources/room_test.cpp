// Rooms: the game-file record (with stretched layers and checks), the
// saved-game record, copies between table slots and the room order.
#include <gtest/gtest.h>

#include <functional>

#include "resources/room.h"
#include "resources/room_order.h"

namespace vorlan {
namespace {

// Fills fields with values that differ from each other and uses layers 0 and 7 and view 3, so a
// field that is dropped, swapped or stored under the wrong index makes the comparison of whole
// rooms fail.
CRoom SampleRoom() {
  CRoom r;
  // The last character is a single byte above 127, which is not valid UTF-8 by itself. It has to
  // come back as the same byte, without any conversion.
  r.Caption = "Caption \x80";
  r.Width = 800;
  r.Height = 200;
  r.Speed = 60;
  r.Persistent = true;
  r.BackColor = 0x0000FF;
  r.DrawBackColor = false;
  r.CreationCode = "a = 1;\r\n";
  r.Backgrounds[0].Visible = true;
  r.Backgrounds[0].BackgroundIndex = 1;
  r.Backgrounds[0].X = -4;
  r.Backgrounds[0].VSpeed = 3;
  r.Backgrounds[7].Foreground = true;
  r.Backgrounds[7].HTiled = false;
  r.ViewsEnabled = true;
  r.Views[3].Visible = true;
  r.Views[3].XView = 10;
  r.Views[3].HPort = 100;
  r.Views[3].Object = 2;
  r.Views[3].VSpeed = 8;
  // Object 2 is the highest index that ThreeObjectsOneBackground accepts, so the sample room stays
  // readable with that context.
  r.Instances.push_back({16, -32, 2, 100005, "speed = 1;"});
  r.Instances.push_back({0, 0, 0, 100006, ""});
  RTile tile;
  tile.X = 32;
  tile.Y = 64;
  tile.Background = 1;
  tile.Left = 16;
  tile.Width = tile.Height = 16;
  tile.Depth = 1000000;
  tile.Id = 10000001;
  r.Tiles.push_back(tile);
  return r;
}

// Stands in for the game's tables while a room is read: objects 0 to 2 exist, and the size
// callback answers for backgrounds 1 and 2.
RoomReadContext ThreeObjectsOneBackground() {
  RoomReadContext c;
  c.ObjectExists = [](int32_t i) { return i >= 0 && i < 3; };
  c.BackgroundSize = [](int32_t i, int32_t& w, int32_t& h) {
    if (i == 1) {
      w = 100, h = 40;
      return true;
    }
    if (i == 2) {
      w = 0, h = 50;  // a background without an image width
      return true;
    }
    // False means there is no such background. The width and height are left untouched then, so
    // the caller must not use them.
    return false;
  };
  return c;
}

TEST(RoomRecord, WriteThenReadGivesTheRoomBack) {
  CRoom room = SampleRoom();
  CStream s;
  WriteRoom(s, room);
  s.SetPosition(0);
  CRoom back;
  back.Tiles.resize(3);  // the reader starts from a new room
  ASSERT_TRUE(ReadRoom(s, back, ThreeObjectsOneBackground()));
  // The reader has to stop exactly where the writer did. In a game file the next record follows
  // directly, so a byte too many or too few would spoil it.
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(back, room);
}

TEST(RoomRecord, StretchedLayersScaleToTheRoom) {
  struct Case {
    const char* what;
    int32_t background;
    bool stretch;
    double xscale, yscale;
  };
  // With a room of 800 x 200, the 100 x 40 picture gives 8 and 5. Each direction is handled by
  // itself: the picture 0 wide and 50 high keeps 1 across, where a division by zero would arise,
  // and still gets 200 / 50 = 4 down.
  const Case cases[] = {
      {"stretched", 1, true, 8, 5},
      {"not stretched", 1, false, 1, 1},
      {"stretched, background missing", 9, true, 1, 1},
      {"stretched, no background", -1, true, 1, 1},
      {"stretched, image width 0", 2, true, 1, 4},
  };
  for (const Case& c : cases) {
    CRoom room;
    room.Width = 800;
    room.Height = 200;
    room.Backgrounds[2].BackgroundIndex = c.background;
    room.Backgrounds[2].Stretch = c.stretch;
    CStream s;
    WriteRoom(s, room);
    s.SetPosition(0);
    CRoom back;
    ASSERT_TRUE(ReadRoom(s, back, ThreeObjectsOneBackground())) << c.what;
    EXPECT_EQ(back.Backgrounds[2].XScale, c.xscale) << c.what;
    EXPECT_EQ(back.Backgrounds[2].YScale, c.yscale) << c.what;
    // Stretching concerns the two scales only. Blend and alpha must keep the values of a new
    // layer.
    EXPECT_EQ(back.Backgrounds[2].Blend, kWhite) << c.what;
    EXPECT_EQ(back.Backgrounds[2].Alpha, 1) << c.what;
  }
}

// A room record written field by field, with knobs to break it.
struct RoomRecord {
  int32_t version = 541;
  int32_t layers = 8;
  int32_t views = 8;
  int32_t instances = 1;
  int32_t instance_object = 2;
  int32_t tiles = 1;

  // The counts are written as set, but the entries behind them are not always that many. That gap
  // lets a case claim more data than the record holds.
  std::vector<uint8_t> Bytes() const {
    CStream s;
    s.WriteInteger(version);
    s.WriteString("cap");
    for (int32_t v : {640, 480, 30, 0, 255, 1}) s.WriteInteger(v);
    s.WriteString("");
    s.WriteInteger(layers);
    // Up to nine layers are really written, so a count of nine is refused for being over eight and
    // not because the data ran out. A negative count writes none.
    for (int32_t i = 0; i < layers && i < 9; ++i)
      for (int32_t v : {1, 0, -1, 3, 4, 1, 1, 0, 0, 0}) s.WriteInteger(v);
    s.WriteBoolean(false);
    s.WriteInteger(views);
    for (int32_t i = 0; i < views && i < 9; ++i)
      for (int32_t v : {0, 0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1}) s.WriteInteger(v);
    s.WriteInteger(instances);
    // One instance is written whatever the count says. With a count of 1 << 29 the reader must
    // notice that the remaining bytes cannot hold so many.
    for (int32_t i = 0; i < 1; ++i) {
      for (int32_t v : {10, 20, instance_object, 100001}) s.WriteInteger(v);
      s.WriteString("");
    }
    s.WriteInteger(tiles);
    // One tile only, and it is the end of the record, so a count of 2 runs into the end of the
    // stream.
    for (int32_t v : {0, 0, 1, 0, 0, 16, 16, 0, 10000001}) s.WriteInteger(v);
    return s.Bytes();
  }
};

TEST(RoomRecord, RecordsThatCannotBeGenuineFail) {
  struct Case {
    const char* what;
    std::function<void(RoomRecord&)> change;
    bool ok;
  };
  // The limits are probed from both sides. Nine layers or views fail while fewer than eight, even
  // none, are fine, and object indices 3 and -1 lie just outside the accepted 0 to 2.
  const Case cases[] = {
      {"unchanged", [](RoomRecord&) {}, true},
      {"version", [](RoomRecord& r) { r.version = 540; }, false},
      {"nine layers", [](RoomRecord& r) { r.layers = 9; }, false},
      {"negative layer count", [](RoomRecord& r) { r.layers = -1; }, false},
      {"three layers", [](RoomRecord& r) { r.layers = 3; }, true},
      {"nine views", [](RoomRecord& r) { r.views = 9; }, false},
      {"no views", [](RoomRecord& r) { r.views = 0; }, true},
      {"instance count past the data", [](RoomRecord& r) { r.instances = 1 << 29; }, false},
      {"negative instance count", [](RoomRecord& r) { r.instances = -3; }, false},
      {"instance of a missing object", [](RoomRecord& r) { r.instance_object = 3; }, false},
      {"instance of object -1", [](RoomRecord& r) { r.instance_object = -1; }, false},
      {"tile count past the data", [](RoomRecord& r) { r.tiles = 2; }, false},
  };
  for (const Case& c : cases) {
    RoomRecord r;
    c.change(r);
    CStream s(r.Bytes());
    CRoom room;
    EXPECT_EQ(ReadRoom(s, room, ThreeObjectsOneBackground()), c.ok) << c.what;
  }
  RoomRecord three;
  three.layers = 3;
  CStream s(three.Bytes());
  CRoom room;
  // An empty context has no callbacks to ask, and the room is still read. The instance's object 2
  // is then taken over as stored.
  ASSERT_TRUE(ReadRoom(s, room, {}));
  EXPECT_TRUE(room.Backgrounds[2].Visible);
  // 3 is the fourth number that RoomRecord writes for each layer.
  EXPECT_EQ(room.Backgrounds[2].X, 3);
  EXPECT_FALSE(room.Backgrounds[3].Visible) << "layers past the stored count keep their new values";
  EXPECT_EQ(room.Instances[0].ObjectIndex, 2);
}

TEST(SavedRoom, KeepsRealsLayersViewsAndTiles) {
  CRoom room = SampleRoom();
  room.Backgrounds[0].X = 0.25;
  room.Backgrounds[0].XScale = 1.5;
  room.Backgrounds[0].Blend = 0x00FF00;
  room.Backgrounds[0].Alpha = 0.5;
  room.Views[3].Angle = 45.5;
  room.Tiles[0].Depth = -0.75;
  room.Tiles[0].Visible = false;
  room.Tiles[0].Alpha = 0.125;
  CStream s;
  // The instance data is left to the caller: this callback writes into the middle of the process,
  // and the one given to ReadSavedRoom must take out exactly the same values. Its result decides
  // whether the read goes on.
  WriteSavedRoom(s, room, [](CStream& out) {
    out.WriteInteger(1);  // one active instance record
    out.WriteString("inst");
    out.WriteInteger(0);  // no deactivated ones
  });
  s.SetPosition(0);
  CRoom back;
  std::string seen;
  ASSERT_TRUE(ReadSavedRoom(s, back, [&](CStream& in) {
    if (in.ReadInteger() != 1) return false;
    seen = in.ReadString();
    return in.ReadInteger() == 0;
  }));
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(seen, "inst");
  // The placed instances are not part of a saved room: the runtime saves
  // the live ones.
  room.Instances.clear();
  EXPECT_EQ(back, room);
}

TEST(SavedRoom, RefusesOtherVersionsAndLeavesTheRoomAlone) {
  CRoom room = SampleRoom();
  CStream s;
  WriteSavedRoom(s, room, nullptr);
  // The version is the first integer, lowest byte first. 541 is 0x21D, so the bytes become 0x1D
  // and 0x02. That is the version of the game-file record, and a saved room must not accept it.
  std::vector<uint8_t> bytes = s.Bytes();
  bytes[0] = 541 & 0xFF;
  bytes[1] = 541 >> 8;
  CStream wrong(bytes);
  CRoom target = SampleRoom();
  target.Caption = "untouched";
  EXPECT_FALSE(ReadSavedRoom(wrong, target, nullptr));
  EXPECT_EQ(target.Caption, "untouched");
  // This time the bytes are good and the callback refuses. The target must stay as it was even so,
  // which means a room may be handed over only once everything has been read.
  CStream failing(s.Bytes());
  EXPECT_FALSE(ReadSavedRoom(failing, target, [](CStream&) { return false; }));
  EXPECT_EQ(target.Caption, "untouched");
}

TEST(RoomTable, DuplicateAndAssign) {
  RoomTable rooms("room");
  rooms.Add();
  rooms.Add();
  rooms.Add();
  *rooms.Get(0) = SampleRoom();
  // Leaves slot 2 in the table but empty. Copying from it fails just as copying from index 7,
  // which was never there.
  rooms.Delete(2);

  EXPECT_EQ(DuplicateRoom(rooms, 2), -1);
  EXPECT_EQ(DuplicateRoom(rooms, 7), -1);
  int32_t copy = DuplicateRoom(rooms, 0);
  // The new room goes behind the three existing slots. The empty slot 2 is not used again, so an
  // index once given out does not come to mean another room.
  EXPECT_EQ(copy, 3);
  EXPECT_EQ(rooms.Name(3), "__newroom3");
  EXPECT_EQ(*rooms.Get(3), SampleRoom());
  rooms.Get(3)->Tiles.clear();
  EXPECT_EQ(rooms.Get(0)->Tiles.size(), 1u) << "a deep copy";

  // Four slots exist now, 0 to 3, so 4 is the first index past the table. Out-of-range indices are
  // refused, while empty slots within the table are handled below.
  EXPECT_FALSE(AssignRoom(rooms, 4, 0));
  EXPECT_FALSE(AssignRoom(rooms, 0, -1));
  EXPECT_TRUE(AssignRoom(rooms, 2, 0)) << "an empty destination slot is filled";
  ASSERT_TRUE(rooms.Exists(2));
  EXPECT_EQ(*rooms.Get(2), SampleRoom());
  rooms.Delete(3);
  EXPECT_TRUE(AssignRoom(rooms, 0, 3)) << "an empty source resets the destination";
  EXPECT_EQ(*rooms.Get(0), CRoom());
  // Assigning a room to itself is allowed and reports success.
  EXPECT_TRUE(AssignRoom(rooms, 1, 1));
}

TEST(RoomOrder, NeighboursFirstAndLast) {
  // Room 2 stands at places 1 and 3. Its previous room is looked up from the first of these, which
  // gives 4, and its next room from the last, which gives 9. Room 7 between them has 2 on both
  // sides.
  const std::vector<int32_t> order = {4, 2, 7, 2, 9};
  struct Case {
    int32_t room;
    int32_t previous, next;
  };
  const Case cases[] = {
      {4, -1, 2},  // the first room has no previous room
      {2, 4, 9},   // previous by its first place, next by its last
      {7, 2, 2},
      {9, 2, -1},  // the last room has no next room
      {5, -1, -1},  // not in the order: no neighbours
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreviousRoom(order, c.room), c.previous) << c.room;
    EXPECT_EQ(NextRoom(order, c.room), c.next) << c.room;
  }
  EXPECT_EQ(FirstRoom(order), 4);
  EXPECT_EQ(LastRoom(order), 9);
  // -1 is the answer for no room throughout, so an empty order needs no check by the caller
  // beforehand.
  EXPECT_EQ(FirstRoom({}), -1);
  EXPECT_EQ(NextRoom({3}, 3), -1);
  EXPECT_EQ(PreviousRoom({3}, 3), -1);
}

TEST(RoomOrder, EveryEntryMustNameARoom) {
  RoomTable rooms;
  rooms.Add();
  rooms.Add();
  // Keeps slot 1 in the table without a room, so the check has to ask whether the room exists and
  // not merely whether the index is in range.
  rooms.Delete(1);
  // A room may appear more than once in the order, as room 2 does in the test above.
  EXPECT_TRUE(ValidRoomOrder({0, 0}, rooms));
  EXPECT_FALSE(ValidRoomOrder({0, 1}, rooms));
  EXPECT_FALSE(ValidRoomOrder({2}, rooms));
  EXPECT_FALSE(ValidRoomOrder({-1}, rooms));
  // An order with no entries is refused too, although it names no wrong room.
  EXPECT_FALSE(ValidRoomOrder({}, rooms));
}

}  // namespace
}  // namespace vorlan
