// Objects in the project: their properties, with the sprite, mask and
// parent by name, and their events, each with its action list.
#include "build/project_actions.h"
#include "build/project_resource_kinds.h"

namespace vorlan::builder {

namespace {

// Event kinds as the project names them, by kind number.
const char* const kEventKinds[] = {"create",  "destroy", "alarm", "step",      "collision",   "keyboard",
                                   "mouse",   "other",   "draw",  "key_press", "key_release", "trigger"};
// The table is indexed by kind number up to kCount, so a kind added without a name here must stop
// the build.
static_assert(std::size(kEventKinds) == event_kind::kCount);

// Kinds that have only event number 0, which then need not be written.
bool SingleEventKind(int32_t kind) {
  // Reader and writer both depend on this: the writer leaves out number 0 for these kinds, and the
  // reader takes a missing number as 0.
  return kind == event_kind::kCreate || kind == event_kind::kDestroy || kind == event_kind::kDraw;
}

// The position of the matching name in kEventKinds is the kind number, so reordering that table
// would change what project files mean. Matching is exact, including case.
int32_t EventKind(ResourceFileReader& r, const Json& value, const std::string& path) {
  if (value.is_string())
    for (int32_t k = 0; k < event_kind::kCount; ++k)
      if (value.get<std::string>() == kEventKinds[k]) return k;
  r.Fail(path,
         "expected \"create\", \"destroy\", \"alarm\", \"step\", \"collision\", \"keyboard\", \"mouse\", \"other\", "
         "\"draw\", \"key_press\", \"key_release\" or \"trigger\"");
}

// A collision event's number is an object, a trigger event's a trigger;
// both may be given by name.
int32_t EventNumber(ResourceFileReader& r, int32_t kind, const Json& value, const std::string& path) {
  int32_t number = 0;
  if (kind == event_kind::kCollision && value.is_string()) {
    // This works for objects later in the list too, because all object names are entered in the
    // table before any object file is read.
    number = r.Reference(r.Game().Objects, "object", value, path);
  } else if (kind == event_kind::kTrigger && value.is_string()) {
    std::string name = r.GameString(value, path);
    // The value -1 means not found yet and also keeps the loop running, so the first trigger with
    // the name wins. Empty trigger slots are skipped.
    number = -1;
    for (size_t i = 0; i < r.Game().Triggers.size() && number < 0; ++i)
      if (r.Game().Triggers[i] && r.Game().Triggers[i]->Name == name) number = static_cast<int32_t>(i);
    // The message quotes the name as the file spells it, not the converted game string used for
    // the comparison.
    if (number < 0) r.Fail(path, "no trigger is named \"" + value.get<std::string>() + "\"");
  } else {
    number = AsInt32(value, path);
  }
  // Covers every branch above, so a negative number written directly is refused as well as one
  // returned by a lookup.
  if (number < 0) r.Fail(path, "event numbers are 0 or more");
  return number;
}

// The reverse of EventNumber. A trigger is written by name only if that name leads back to the
// same index: if triggers 2 and 5 are both called "tick", 2 is written as "tick" and 5 as the
// number 5, because reading "tick" gives 2.
Json EventNumberJson(const GameData& game, int32_t kind, int32_t number) {
  if (kind == event_kind::kCollision) return ResourceFileWriter::Reference(game.Objects, number);
  if (kind == event_kind::kTrigger && number >= 0 && static_cast<size_t>(number) < game.Triggers.size()) {
    const auto& trigger = game.Triggers[static_cast<size_t>(number)];
    bool first = true;
    // An empty trigger slot ends the search at once, and the event then keeps its plain number.
    for (int32_t i = 0; i < number && trigger; ++i)
      if (game.Triggers[static_cast<size_t>(i)] && game.Triggers[static_cast<size_t>(i)]->Name == trigger->Name)
        first = false;
    if (trigger && first) return Cp1252ToUtf8(trigger->Name);
  }
  return number;
}

// A file stem for the code of an event: "create", "alarm_3", "collision_obj_wall".
std::string EventStem(const GameData& game, int32_t kind, int32_t number) {
  std::string stem = kEventKinds[kind];
  // Uses the same condition as the omitted "number" field, so a create event gets the stem
  // "create" without a suffix.
  if (SingleEventKind(kind) && number == 0) return stem;
  Json n = EventNumberJson(game, kind, number);
  return stem + "_" + (n.is_string() ? n.get<std::string>() : std::to_string(number));
}

}  // namespace

// Fields missing from the file keep the value the object already has, which for a freshly made
// object is its default. The sprite table and all object names must be filled before this runs,
// since the references are resolved on the spot.
void ReadObjectFile(ResourceFileReader& r, const Json& file, CObject& o) {
  ExpectObject(file, "");
  ExpectKnownKeys(file, {"sprite", "solid", "visible", "depth", "persistent", "parent", "mask", "events"}, "");
  const GameData& game = r.Game();
  if (const Json* v = Member(file, "sprite")) o.SpriteIndex = r.Reference(game.Sprites, "sprite", *v, "sprite");
  if (const Json* v = Member(file, "solid")) o.Solid = AsBool(*v, "solid");
  if (const Json* v = Member(file, "visible")) o.Visible = AsBool(*v, "visible");
  if (const Json* v = Member(file, "depth")) o.Depth = AsInt32(*v, "depth");
  if (const Json* v = Member(file, "persistent")) o.Persistent = AsBool(*v, "persistent");
  if (const Json* v = Member(file, "parent")) o.ParentIndex = r.Reference(game.Objects, "object", *v, "parent");
  if (const Json* v = Member(file, "mask")) o.MaskIndex = r.Reference(game.Sprites, "sprite", *v, "mask");
  const Json* events = Member(file, "events");
  if (!events) return;
  const Json& list = ExpectArray(*events, "events");
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = ElementPath("events", i);
    ExpectObject(list[i], at);
    ExpectKnownKeys(list[i], {"event", "number", "actions"}, at);
    int32_t kind = EventKind(r, Required(list[i], "event", at), FieldPath(at, "event"));
    int32_t number = 0;
    if (const Json* n = Member(list[i], "number")) number = EventNumber(r, kind, *n, FieldPath(at, "number"));
    // Compared after names are resolved, so a collision given once by object name and once by that
    // object's index counts as the same event. The test has to come before GetEvent, so that two
    // entries cannot fill one event.
    if (o.Events[static_cast<size_t>(kind)].count(number))
      r.Fail(at, std::string("the ") + kEventKinds[kind] + " event " + std::to_string(number) + " is given twice");
    // The event is fetched even when the entry has no "actions", so an event without actions still
    // goes through GetEvent.
    CEvent& event = *o.GetEvent(kind, number);
    if (const Json* actions = Member(list[i], "actions"))
      ReadActionList(r, *actions, FieldPath(at, "actions"), event);
  }
}

Json WriteObjectFile(ResourceFileWriter& w, const CObject& o, const std::string& folder) {
  const GameData& game = w.Game();
  Json out = Json::object();
  out["sprite"] = ResourceFileWriter::Reference(game.Sprites, o.SpriteIndex);
  out["solid"] = o.Solid;
  out["visible"] = o.Visible;
  out["depth"] = o.Depth;
  out["persistent"] = o.Persistent;
  out["parent"] = ResourceFileWriter::Reference(game.Objects, o.ParentIndex);
  out["mask"] = ResourceFileWriter::Reference(game.Sprites, o.MaskIndex);
  // One allocator serves all events of the object, because their code files share one folder.
  FileNameAllocator names;
  Json events = Json::array();
  for (int32_t kind = 0; kind < event_kind::kCount; ++kind) {
    for (const auto& [number, event] : o.Events[static_cast<size_t>(kind)]) {
      Json e{{"event", kEventKinds[kind]}};
      // Must match the reader's default of 0: leaving the number out in any other case would
      // change the event when the project is read back.
      if (!(SingleEventKind(kind) && number == 0)) e["number"] = EventNumberJson(game, kind, number);
      e["actions"] = WriteActionList(w, event, folder, EventStem(game, kind, number), names);
      events.push_back(e);
    }
  }
  out["events"] = events;
  return out;
}

}  // namespace vorlan::builder
