// Time lines, objects and rooms in project folders: what a hand-written
// project builds into, the faults it is refused for, and records from
// other tools surviving unpack and build.
#include <gtest/gtest.h>

#include "build/game_file_io.h"
#include "build/project.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// Loads a folder that must give neither an error nor a warning. The streamed warnings.front() is
// evaluated only when the check fails, so it is never called on an empty list. A failed load is
// reported and the game still returned, since a function with a result cannot use ASSERT.
GameData ReadOk(const fs::path& dir) {
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(builder::ReadProject(dir, game, error, warnings)) << error;
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return game;
}

// Keys are paths relative to the folder, with forward slashes. An empty map writes nothing, which
// the error cases use to leave a referenced file missing.
void WriteFiles(const fs::path& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [path, content] : files) WriteTextTo(dir / path, content);
}

// Builds a project that leaves out as much as it can, then checks the decoded game. The names in
// it have to become indices and the omitted fields have to become defaults, both in memory and in
// the stored bytes.
TEST(ResourceProject, HandWrittenProjectTakesDefaultsAndNames) {
  fs::path dir = MakeTestFolder("resource_project_hand");
  // Some entries are there for one rule each: obj_wall and the room "empty" have no file, the time
  // line lists step 20 before step 5, and only the second of three instances has an id.
  WriteFiles(dir, {
      {"game.json", R"({"format": 1,
        "time_lines": [{"name": "tl", "file": "tl/time_line.json"}],
        "objects": [{"name": "obj_wall"}, {"name": "obj_ball", "file": "ball/object.json"}],
        "rooms": [{"name": "r", "file": "r/room.json"}, {"name": "empty"}],
        "last_instance_id": 100010,
        "room_order": ["r", "empty"]})"},
      {"ball/object.json", R"({"parent": "obj_wall", "depth": -5, "sprite": 3, "events": [
        {"event": "create", "actions": [{"code": "ball/create.txt"}]},
        {"event": "collision", "number": "obj_wall", "actions": [
          {"action": 401, "function": "action_bounce", "applies_to": "obj_wall",
           "arguments": [{"kind": "expression", "text": "0"}, {"kind": 0, "text": "1"}]}]},
        {"event": "step", "number": 2, "actions": []}]})"},
      {"ball/create.txt", "speed = 4;\r\n"},
      {"tl/time_line.json", R"({"moments": [{"step": 20, "actions": [{"code": "tl/b.txt"}]}, {"step": 5}]})"},
      {"tl/b.txt", "instance_destroy();"},
      {"r/room.json", R"({"width": 320, "creation_code": "r/code.txt",
        "backgrounds": [{}, {"visible": true, "stretch": true}],
        "views": [{"visible": true, "object": "obj_ball"}],
        "instances": [{"object": "obj_ball", "x": 4, "y": 8}, {"id": 100050, "object": 0},
                      {"object": "obj_wall", "code": "r/wall.txt"}],
        "tiles": [{"background": null, "width": 8, "height": 8, "depth": -2}]})"},
      {"r/code.txt", "global.level = 1;"},
      {"r/wall.txt", "solid = 1;"},
  });
  GameData game = DecodeGameData(builder::EncodeGameData(ReadOk(dir)));

  // Indices follow the order in the manifest: obj_wall is 0 and obj_ball is 1. The parent below is
  // therefore 0.
  const CObject& ball = *game.Objects.Get(1);
  EXPECT_EQ(ball.ParentIndex, 0);
  EXPECT_EQ(ball.Depth, -5);
  // A sprite given as a number is kept although this project has no sprites. A sprite given by an
  // unknown name is refused, as the case unknown_sprite shows.
  EXPECT_EQ(ball.SpriteIndex, 3);
  EXPECT_EQ(ball.MaskIndex, -1);
  EXPECT_TRUE(ball.Visible);
  const CEvent* create = ball.GetActiveEvent(event_kind::kCreate, 0);
  ASSERT_NE(create, nullptr);
  const CAction& code = *create->Actions[0];
  // The file gives nothing but "code" for this action. The reader fills in the rest of a code
  // action: its kinds, one string argument that holds the text of the code file, and -1 for what
  // it applies to.
  EXPECT_EQ(code.Kind, action_kind::kCode);
  EXPECT_EQ(code.ExecuteKind, execute_kind::kCode);
  EXPECT_EQ(code.ArgumentTexts[0], "speed = 4;\r\n");
  EXPECT_EQ(code.ArgumentCount, 1);
  EXPECT_EQ(code.ArgumentKinds[0], argument_kind::kString);
  EXPECT_TRUE(code.UsesAppliesTo);
  EXPECT_EQ(code.AppliesTo, -1);
  // The number of a collision event is the index of the other object, so "obj_wall" in the file is
  // looked up here as 0.
  const CEvent* hit = FindEvent(game.Objects, 1, event_kind::kCollision, 0);
  ASSERT_NE(hit, nullptr);
  const CAction& bounce = *hit->Actions[0];
  // The library is not named in the file; 1 is the default.
  EXPECT_EQ(bounce.LibraryId, 1);
  EXPECT_EQ(bounce.ActionId, 401);
  EXPECT_EQ(bounce.ExecuteKind, execute_kind::kFunction) << "naming a function means calling it";
  EXPECT_EQ(bounce.FunctionName, "action_bounce");
  EXPECT_EQ(bounce.AppliesTo, 0);
  // The count comes from the length of the argument list when "argument_count" is left out. One
  // kind is given by name and the other by number, and both forms are accepted.
  EXPECT_EQ(bounce.ArgumentCount, 2);
  EXPECT_EQ(bounce.ArgumentTexts[1], "1");
  // A step event with an empty action list is still an event of the object and must not be
  // dropped.
  EXPECT_EQ(ball.Events[event_kind::kStep].count(2), 1u);
  EXPECT_EQ(game.Objects.Get(0)->Events[event_kind::kCreate].size(), 0u);

  const CTimeLine& tl = *game.TimeLines.Get(0);
  // Moments are sorted by step whatever their order in the file, so the code listed first for step
  // 20 is at index 1. Step 5 has no actions and is kept as an empty moment.
  EXPECT_EQ(tl.Times, (std::vector<int32_t>{5, 20}));
  EXPECT_EQ(tl.Moments[1]->Actions[0]->ArgumentTexts[0], "instance_destroy();");

  const CRoom& r = *game.Rooms.Get(0);
  EXPECT_EQ(r.Width, 320);
  EXPECT_EQ(r.Height, 480);
  EXPECT_EQ(r.CreationCode, "global.level = 1;");
  // The position in the list is the layer number. The empty entry before this one leaves layer 0
  // at its defaults and makes this layer 1.
  EXPECT_TRUE(r.Backgrounds[1].Visible && r.Backgrounds[1].Stretch);
  EXPECT_EQ(r.Views[0].Object, 1);
  // A view that gives no size keeps its own default and does not follow the room, which is 320
  // wide here.
  EXPECT_EQ(r.Views[0].WView, 640);
  ASSERT_EQ(r.Instances.size(), 3u);
  // Ids that are not given follow the highest one in the game.
  EXPECT_EQ(r.Instances[0].Id, 100051);
  EXPECT_EQ(r.Instances[1].Id, 100050);
  EXPECT_EQ(r.Instances[2].Id, 100052);
  EXPECT_EQ(r.Instances[0].X, 4);
  EXPECT_EQ(r.Instances[2].CreationCode, "solid = 1;");
  // The manifest says 100010, but the second instance brings 100050, so numbering goes on from
  // there: the first instance gets 100051 and the third 100052. The list keeps the order of the
  // file, and the counter ends at the last id handed out.
  EXPECT_EQ(game.LastInstanceId, 100052);
  ASSERT_EQ(r.Tiles.size(), 1u);
  EXPECT_EQ(r.Tiles[0].Id, 10000001);
  // A tile may say null for its background, which is stored as -1. Leaving the field out is
  // refused, as the case tile_without_background shows.
  EXPECT_EQ(r.Tiles[0].Background, -1);
  EXPECT_EQ(r.Tiles[0].Depth, -2);
  EXPECT_EQ(game.LastTileId, 10000001);
  // A room with only a name is the same as a newly made one.
  EXPECT_EQ(*game.Rooms.Get(1), CRoom());
}

// One faulty project and the message it must give. The rows below fill the fields by position, so
// a new field belongs at the end and needs a default, as prefix_only has.
struct BadResource {
  // Used for the test name and for the folder, so it must be unique and made of letters, digits
  // and underscores.
  const char* name;
  // Pasted between the format field and the closing brace, so it must hold at least one field and
  // have no comma at the end.
  std::string manifest_fields;  // besides "format"
  std::map<std::string, std::string> files;
  const char* error;
  // Set where the message ends in text from the JSON parser; then only the part before that is
  // compared.
  bool prefix_only = false;
};

// Empty on purpose: it only ties the parameter type to the test.
class ResourceProjectErrors : public ::testing::TestWithParam<BadResource> {};

// Writes the files of one case, expects the load to fail and compares the message in full. Full
// text matters because the author of a project finds the fault by the file and field it names.
TEST_P(ResourceProjectErrors, NameTheFileAndField) {
  const BadResource& c = GetParam();
  fs::path dir = MakeTestFolder(std::string("resource_project_error_") + c.name);
  WriteFiles(dir, c.files);
  WriteTextTo(dir / "game.json", "{\"format\": 1, " + c.manifest_fields + "}");
  GameData game;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_FALSE(builder::ReadProject(dir, game, error, warnings));
  // An error shorter than the prefix is no problem for substr from 0; it gives the whole error,
  // which then fails the comparison.
  if (c.prefix_only)
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
  else
    EXPECT_EQ(error, c.error);
}

// The three manifests are complete apart from the file they point to, so the fault in that file is
// the only one to report. This one points to an object, the next to a room and the last to a time
// line.
const char* const kObjectO = R"("objects": [{"name": "o", "file": "o.json"}], "rooms": [{"name": "r"}], "room_order": ["r"])";
// The object "o" has index 0 and is the only one, which makes index 4 and the name "x" unknown in
// the instance cases.
const char* const kRoomR = R"("objects": [{"name": "o"}], "rooms": [{"name": "r", "file": "r.json"}], "room_order": ["r"])";
const char* const kTimeLineT = R"("time_lines": [{"name": "t", "file": "t.json"}], "rooms": [{"name": "r"}], "room_order": ["r"])";

// Puts the action first in the first event, so messages about it begin with events[0].actions[0].
std::string ActionIn(const std::string& action) {
  return R"({"events": [{"event": "create", "actions": [)" + action + "]}]}";
}

// A message is the file, the path of the field and the reason. If a referenced file cannot be
// opened, that file comes first and the place that refers to it follows in brackets. Lists count
// from 0, so the second of two equal moments is moments[1]. For the cycle of a and b the message
// names a, the first object in the manifest.
const BadResource kBadResources[] = {
    {"object_file_missing", kObjectO, {}, "o.json (game.json: objects[0].file): cannot open the file"},
    {"object_file_not_json", kObjectO, {{"o.json", "{"}}, "o.json: not valid JSON: ", true},
    {"object_file_outside", R"("objects": [{"name": "o", "file": "../o.json"}], "rooms": [{"name": "r"}], "room_order": ["r"])",
     {}, "game.json: objects[0].file: \"../o.json\" must not leave the project folder"},
    {"object_unknown_field", kObjectO, {{"o.json", R"({"colour": 1})"}}, "o.json: colour: unknown field"},
    {"object_depth_text", kObjectO, {{"o.json", R"({"depth": "deep"})"}},
     "o.json: depth: expected a whole number, found a text"},
    {"unknown_sprite", kObjectO, {{"o.json", R"({"sprite": "spr_x"})"}}, "o.json: sprite: no sprite is named \"spr_x\""},
    {"parent_true", kObjectO, {{"o.json", R"({"parent": true})"}},
     "o.json: parent: expected an object name in quotes, a number or null"},
    {"unknown_event", kObjectO, {{"o.json", R"({"events": [{"event": "jump"}]})"}},
     "o.json: events[0].event: expected \"create\", \"destroy\", \"alarm\", \"step\", \"collision\", \"keyboard\", "
     "\"mouse\", \"other\", \"draw\", \"key_press\", \"key_release\" or \"trigger\""},
    {"event_twice", kObjectO, {{"o.json", R"({"events": [{"event": "alarm", "number": 2}, {"event": "alarm", "number": 2}]})"}},
     "o.json: events[1]: the alarm event 2 is given twice"},
    {"negative_event_number", kObjectO, {{"o.json", R"({"events": [{"event": "other", "number": -1}]})"}},
     "o.json: events[0].number: event numbers are 0 or more"},
    {"collision_unknown_object", kObjectO, {{"o.json", R"({"events": [{"event": "collision", "number": "wall"}]})"}},
     "o.json: events[0].number: no object is named \"wall\""},
    {"trigger_unknown", kObjectO, {{"o.json", R"({"events": [{"event": "trigger", "number": "t"}]})"}},
     "o.json: events[0].number: no trigger is named \"t\""},
    {"action_unknown_field", kObjectO, {{"o.json", ActionIn(R"({"colour": 1})")}},
     "o.json: events[0].actions[0].colour: unknown field"},
    {"action_kind", kObjectO, {{"o.json", ActionIn(R"({"kind": "jump"})")}},
     "o.json: events[0].actions[0].kind: expected \"normal\", \"begin_block\", \"end_block\", \"else\", \"exit\", "
     "\"repeat\", \"variable\", \"code\" or a number"},
    {"action_code_missing", kObjectO, {{"o.json", ActionIn(R"({"code": "o/c.txt"})")}},
     "o/c.txt (o.json: events[0].actions[0].code): cannot open the file"},
    {"applies_to_null", kObjectO, {{"o.json", ActionIn(R"({"applies_to": null})")}},
     "o.json: events[0].actions[0].applies_to: expected \"self\", \"other\", an object name or a number"},
    {"nine_arguments", kObjectO,
     {{"o.json", ActionIn(R"({"arguments": [{}, {}, {}, {}, {}, {}, {}, {}, {}]})")}},
     "o.json: events[0].actions[0].arguments: an action has at most 8 arguments"},
    {"argument_kind", kObjectO, {{"o.json", ActionIn(R"({"arguments": [{"kind": "colour"}]})")}},
     "o.json: events[0].actions[0].arguments[0].kind: expected \"expression\", \"string\", \"string_or_expression\", "
     "\"font_string\" or a number"},
    {"argument_count_alone", kObjectO, {{"o.json", ActionIn(R"({"argument_count": 1})")}},
     "o.json: events[0].actions[0].argument_count: needs \"arguments\" beside it"},
    {"argument_count_nine", kObjectO, {{"o.json", ActionIn(R"({"arguments": [], "argument_count": 9})")}},
     "o.json: events[0].actions[0].argument_count: expected a number from 0 to 8"},
    {"slots_below_arguments", kObjectO, {{"o.json", ActionIn(R"({"arguments": [{}, {}], "slots": 1})")}},
     "o.json: events[0].actions[0].slots: fewer slots than arguments"},
    {"code_text_in_arguments", kObjectO,
     {{"o.json", ActionIn(R"({"code": "c.txt", "arguments": [{"text": "x"}]})")}, {"c.txt", ""}},
     "o.json: events[0].actions[0].arguments[0].text: the text of a code action is its code file"},
    {"code_without_text_slot", kObjectO,
     {{"o.json", ActionIn(R"({"code": "c.txt", "arguments": [], "argument_count": 0})")}, {"c.txt", ""}},
     "o.json: events[0].actions[0].arguments: a code action keeps its code in the first argument; it needs at least "
     "one"},
    {"parent_cycle",
     R"("objects": [{"name": "a", "file": "a.json"}, {"name": "b", "file": "b.json"}], "rooms": [{"name": "r"}], "room_order": ["r"])",
     {{"a.json", R"({"parent": "b"})"}, {"b.json", R"({"parent": "a"})"}},
     "a.json: parent: the chain of parents of \"a\" comes back to it"},
    {"own_parent", kObjectO, {{"o.json", R"({"parent": "o"})"}}, "o.json: parent: the chain of parents of \"o\" comes back to it"},
    {"moment_twice", kTimeLineT, {{"t.json", R"({"moments": [{"step": 5}, {"step": 5}]})"}},
     "t.json: moments[1].step: another moment has step 5 already"},
    {"moment_without_step", kTimeLineT, {{"t.json", R"({"moments": [{"actions": []}]})"}},
     "t.json: moments[0].step: missing"},
    {"instance_object_index", kRoomR, {{"r.json", R"({"instances": [{"object": 4}]})"}},
     "r.json: instances[0].object: no object has index 4"},
    {"instance_object_name", kRoomR, {{"r.json", R"({"instances": [{"object": "x"}]})"}},
     "r.json: instances[0].object: no object is named \"x\""},
    {"instance_without_object", kRoomR, {{"r.json", R"({"instances": [{"x": 1}]})"}},
     "r.json: instances[0].object: missing"},
    {"instance_object_null", kRoomR, {{"r.json", R"({"instances": [{"object": null}]})"}},
     "r.json: instances[0].object: an instance needs an object"},
    {"nine_layers", kRoomR, {{"r.json", R"({"backgrounds": [{}, {}, {}, {}, {}, {}, {}, {}, {}]})"}},
     "r.json: backgrounds: a room has 8 of them"},
    {"nine_views", kRoomR, {{"r.json", R"({"views": [{}, {}, {}, {}, {}, {}, {}, {}, {}]})"}},
     "r.json: views: a room has 8 of them"},
    {"layer_fraction", kRoomR, {{"r.json", R"({"backgrounds": [{"x": 1.5}]})"}},
     "r.json: backgrounds[0].x: expected a whole number, found a number with a fraction or exponent"},
    {"tile_without_background", kRoomR, {{"r.json", R"({"tiles": [{"x": 1}]})"}},
     "r.json: tiles[0].background: missing"},
    {"room_order_missing_index", R"("rooms": [{"name": "r"}], "room_order": ["r", 3])", {},
     "game.json: room_order[1]: no room has index 3"},
    {"resource_without_name", R"("rooms": [{"file": "r.json"}], "room_order": [0])", {},
     "game.json: rooms[0].name: missing"},
};

// Names the tests after their rows instead of numbering them, so a failure tells which case it
// was. GoogleTest refuses names that are repeated or hold other characters.
INSTANTIATE_TEST_SUITE_P(Builder, ResourceProjectErrors, ::testing::ValuesIn(kBadResources),
                         [](const auto& info) { return std::string(info.param.name); });

// Records as another tool may store them: booleans other than 1, events out
// of order and given twice, fewer layers and views, no moments.
GameData ForeignGame() {
  // The records are written number by number and then read back, because the project's own writers
  // could not produce these odd forms. Their layout has to match what ReadObject, ReadRoom and
  // ReadTimeLine expect.
  GameData g;
  CStream object;
  object.WriteInteger(430);
  for (int32_t v : {-1, 7, 1, 10, 0, -1, -1}) object.WriteInteger(v);  // "solid" stored as 7
  // The highest event kind, so four event lists follow. Each is a row of numbered events closed by
  // -1; kinds 0 and 1 are closed at once and hold nothing.
  object.WriteInteger(3);                                               // only kinds 0..3
  object.WriteInteger(-1);
  object.WriteInteger(-1);
  // The number goes in front of its event. The list gives 2, 0, 2, so after reading alarm 2 has
  // two actions and alarm 0 has one.
  for (int32_t number : {2, 0, 2}) {  // alarm 2 twice: the actions add up
    object.WriteInteger(number);
    CEvent event;
    AddCodeAction(event, "a" + std::to_string(number));
    WriteEvent(object, event);
  }
  object.WriteInteger(-1);
  object.WriteInteger(-1);
  // Writing leaves the position at the end; reading has to start from the beginning.
  object.SetPosition(0);
  g.Objects.Resize(1);
  auto o = std::make_unique<CObject>();
  EXPECT_TRUE(ReadObject(object, *o));
  g.Objects.Set(0, "obj", std::move(o));

  CStream room;
  room.WriteInteger(541);
  room.WriteString("c");
  for (int32_t v : {100, 100, 5, 2, 77, 0}) room.WriteInteger(v);
  room.WriteString("");
  room.WriteInteger(2);  // two layers
  // The fourth number is the layer's own index, so the second layer gets X 1. Had the fields been
  // shifted or the layers swapped, the check on Backgrounds[1] would show it.
  for (int layer = 0; layer < 2; ++layer)
    for (int32_t v : {1, 0, -1, layer, 0, 0, 1, 0, 3, 0}) room.WriteInteger(v);
  room.WriteInteger(1);
  room.WriteInteger(0);  // no views
  room.WriteInteger(1);
  for (int32_t v : {1, 2, 0, 100001}) room.WriteInteger(v);
  room.WriteString("");
  room.WriteInteger(0);
  room.SetPosition(0);
  g.Rooms.Resize(1);
  auto r = std::make_unique<CRoom>();
  RoomReadContext context;
  EXPECT_TRUE(ReadRoom(room, *r, context));
  g.Rooms.Set(0, "room", std::move(r));

  CStream time_line;
  time_line.WriteInteger(500);
  // No moments at all, which must come back as an empty time line and not as an error.
  time_line.WriteInteger(0);
  time_line.SetPosition(0);
  g.TimeLines.Resize(1);
  auto t = std::make_unique<CTimeLine>();
  EXPECT_TRUE(ReadTimeLine(time_line, *t));
  g.TimeLines.Set(0, "tl", std::move(t));
  g.RoomOrder = {0};
  return g;
}

// Gives the bytes a resource has when stored, using the writer passed in. Comparing those covers
// every field the writer stores without listing them.
template <typename T, typename Write>
std::vector<uint8_t> RecordOf(const T& resource, Write write) {
  CStream s;
  write(s, resource);
  return s.Bytes();
}

// Takes the foreign game through unpack, load, encode and decode. ReadOk also demands that no
// warning appears on the way.
TEST(ResourceProject, ForeignRecordsSurviveUnpackAndBuild) {
  fs::path dir = MakeTestFolder("resource_project_foreign");
  const GameData original = ForeignGame();
  std::string error;
  ASSERT_TRUE(builder::WriteProject(original, dir, error)) << error;
  GameData built = DecodeGameData(builder::EncodeGameData(ReadOk(dir)));
  const CObject& o = *built.Objects.Get(0);
  EXPECT_TRUE(o.Solid);
  EXPECT_EQ(o.GetActiveEvent(event_kind::kAlarm, 2)->ActionCount(), 2);
  // The other side is the original after it was read, not the raw numbers above. The 7 stored for
  // "solid" has become true by then, so the test asks for the same meaning and not for the same
  // odd bytes.
  EXPECT_EQ(RecordOf(o, WriteObject), RecordOf(*original.Objects.Get(0), WriteObject));
  EXPECT_EQ(*built.Rooms.Get(0), *original.Rooms.Get(0));
  EXPECT_EQ(built.Rooms.Get(0)->Backgrounds[1].X, 1);
  EXPECT_EQ(built.Rooms.Get(0)->Backgrounds[1].HSpeed, 0);
  EXPECT_EQ(built.TimeLines.Get(0)->MomentCount(), 0);
}

}  // namespace
}  // namespace vorlan::test
