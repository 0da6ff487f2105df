/*
 * Keeps lists of the objects that have each event and uses them to find the instances an event
 * must run for. Dispatched, scripted and trigger events all end in PerformObjectEvent, which finds
 * the event through inheritance, sets the shared context, runs the actions and puts the context
 * back. Time-line moments take a shorter path, since their action list is handed in.
 * BuildEventLists has to run before a dispatch or trigger test can reach an object.
 */
#include "runtime/event_system.h"

#include "code/code.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// How many event numbers each kind has lists for; triggers have one per
// trigger and collisions none.
int32_t ListedNumbers(int32_t kind, int32_t triggerCount) {
  // These are counts, so 13 alarms means numbers 0 to 12. They limit only what the lists cover:
  // PerformObjectEvent searches the object itself and doesn't consult them.
  switch (kind) {
    case event_kind::kCreate:
    case event_kind::kDestroy:
    case event_kind::kDraw:
      return 1;
    case event_kind::kAlarm:
      return 13;
    case event_kind::kStep:
      return 17;
    case event_kind::kKeyboard:
    case event_kind::kMouse:
    case event_kind::kOther:
    case event_kind::kKeyPress:
    case event_kind::kKeyRelease:
      return 129;
    case event_kind::kTrigger:
      return triggerCount;
    default:
      return 0;
  }
}

// ObjectsWith returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<int32_t> kNoObjects;

}  // namespace

// The special members are defined here because the header only declares CCode, and unique_ptr
// needs the complete type to delete it.
RTriggerCondition::RTriggerCondition() = default;
RTriggerCondition::~RTriggerCondition() = default;
RTriggerCondition::RTriggerCondition(RTriggerCondition&&) noexcept = default;
RTriggerCondition& RTriggerCondition::operator=(RTriggerCondition&&) noexcept = default;

CEventSystem::CEventSystem(Runner& runner) : runner_(runner), actions_(runner) {}

void CEventSystem::BuildEventLists() {
  // The lists are emptied in place, never replaced: a dispatch that is
  // walking one of them when an event rebuilds them keeps a valid list.
  for (auto& kind : objectLists_)
    for (auto& list : kind) list.clear();
  collisionPairs_.clear();
  // Without a game the function stops here, with the inner lists and the pairs already emptied, so
  // no object of an earlier game stays listed.
  const GameData* game = runner_.Game();
  if (game == nullptr) return;
  const ObjectTable& objects = game->Objects;
  const int32_t triggers = static_cast<int32_t>(game->Triggers.size());
  for (int32_t kind = 0; kind < event_kind::kCount; ++kind) {
    auto& lists = objectLists_[static_cast<size_t>(kind)];
    lists.resize(static_cast<size_t>(ListedNumbers(kind, triggers)));
    // Kinds without numbered lists, collisions among them, end here. Collisions are stored as
    // pairs further down instead.
    if (lists.empty()) continue;
    for (int32_t o = 0; o < objects.Count(); ++o) {
      if (!objects.Exists(o) || !HasEventOfKindInherited(objects, o, kind)) continue;
      // Objects are visited by rising index, so each list comes out sorted. ForEachListed depends
      // on that order for its binary search.
      for (size_t n = 0; n < lists.size(); ++n)
        if (FindEvent(objects, o, kind, static_cast<int32_t>(n)) != nullptr) lists[n].push_back(o);
    }
  }
  std::vector<int32_t> colliders;
  for (int32_t o = 0; o < objects.Count(); ++o)
    if (objects.Exists(o) && HasEventOfKindInherited(objects, o, event_kind::kCollision)) colliders.push_back(o);
  // A pair needs a collision event on at least one side.
  std::vector<uint8_t> isCollider(static_cast<size_t>(objects.Count()), 0);
  for (int32_t o : colliders) isCollider[static_cast<size_t>(o)] = 1;
  for (int32_t a = 0; a < objects.Count(); ++a) {
    if (!objects.Exists(a)) continue;
    // Starting b at a records a pair once and still allows an object to collide with its own kind.
    // If only object 5 has a collision event with object 2, the pair is met as a = 2, b = 5, the
    // second half of the test matches, and (2, 5) is stored.
    for (int32_t b = a; b < objects.Count(); ++b) {
      if (!objects.Exists(b)) continue;
      if (!isCollider[static_cast<size_t>(a)] && !isCollider[static_cast<size_t>(b)]) continue;
      if ((isCollider[static_cast<size_t>(a)] && FindEvent(objects, a, event_kind::kCollision, b) != nullptr) ||
          (isCollider[static_cast<size_t>(b)] && FindEvent(objects, b, event_kind::kCollision, a) != nullptr))
        collisionPairs_.emplace_back(a, b);
    }
  }
}

const std::vector<int32_t>& CEventSystem::ObjectsWith(int32_t kind, int32_t number) const {
  if (kind < 0 || kind >= event_kind::kCount || number < 0) return kNoObjects;
  const auto& lists = objectLists_[static_cast<size_t>(kind)];
  if (static_cast<size_t>(number) >= lists.size()) return kNoObjects;
  return lists[static_cast<size_t>(number)];
}

void CEventSystem::PerformObjectEvent(CInstance* self, CInstance* other, int32_t object, int32_t kind,
                                      int32_t number) {
  // As soon as an event requests another room or the end of the game, later calls do nothing. A
  // dispatch already under way therefore runs through its remaining instances without performing
  // their events.
  if (self == nullptr || runner_.Loop().RoomRequest() != room_request::kNone) return;
  const GameData* game = runner_.Game();
  if (game == nullptr) return;
  int32_t definer = object;
  // The search starts at the given object and reports in definer where the event was found. When
  // object 7 inherits the event from 4, the context names 4, which is where event_inherited
  // continues from.
  const CEvent* event = FindEvent(game->Objects, object, kind, number, &definer);
  if (event == nullptr) return;
  // Events nest when an action performs another event. Keeping the outer context on the stack lets
  // the rest of the outer action list see its own kind, number, object and action again.
  const REventContext saved = context_;
  context_.Kind = kind;
  context_.Number = number;
  context_.Object = definer;
  // A null other is replaced by self, since the actions take both instances by reference.
  actions_.ExecuteActions(*event, *self, other != nullptr ? *other : *self);
  context_ = saved;
}

void CEventSystem::PerformEvent(CInstance* self, CInstance* other, int32_t kind, int32_t number) {
  if (self == nullptr) return;
  PerformObjectEvent(self, other, self->object_index, kind, number);
}

void CEventSystem::PerformEventAll(int32_t kind, int32_t number) {
  CodeState::InstanceBuffer buffer(runner_.Code());
  std::vector<CInstance*>& list = buffer.List();
  const auto& all = runner_.Instances().Instances();
  // The walk uses a copy because events may create or destroy instances and so change the runner's
  // own list. Active is tested just before each turn, so an instance removed by an earlier one is
  // passed over.
  list.assign(all.begin(), all.end());
  for (CInstance* inst : list)
    if (inst->Active()) PerformEvent(inst, inst, kind, number);
}

void CEventSystem::DispatchEvent(int32_t kind, int32_t number) {
  ForEachListed(kind, number, [&](int32_t o) {
    // The instances as they are when this object's turn begins: new ones
    // wait for the next dispatch, and those destroyed or deactivated
    // meanwhile are skipped.
    CodeState::InstanceBuffer buffer(runner_.Code());
    std::vector<CInstance*>& list = buffer.List();
    const auto& current = runner_.Instances().ObjectInstances(o);
    list.assign(current.begin(), current.end());
    // The event is looked up from the instance's present object_index, not from o. An instance
    // that an earlier event turned into another object therefore gets the event of its new object.
    for (CInstance* inst : list)
      if (inst->Active()) PerformObjectEvent(inst, inst, inst->object_index, kind, number);
  });
}

// No lookup is needed, as the caller supplies the moment. The context's Object field holds a time
// line index here, not an object index.
void CEventSystem::PerformMoment(CInstance& inst, int32_t timeLine, int32_t time, const CEvent& moment) {
  if (runner_.Loop().RoomRequest() != room_request::kNone) return;
  const REventContext saved = context_;
  context_.Kind = event_kind::kTimeLineMoment;
  context_.Number = time;
  context_.Object = timeLine;
  actions_.ExecuteActions(moment, inst, inst);
  context_ = saved;
}

// The list is replaced as a whole, and a position in it is the trigger's event number, so callers
// must keep gaps in place.
void CEventSystem::SetTriggers(std::vector<RTriggerCondition> triggers) { triggers_ = std::move(triggers); }

void CEventSystem::TestTriggers(int32_t moment) {
  CodeState& code = runner_.Code();
  for (size_t t = 0; t < triggers_.size(); ++t) {
    if (triggers_[t].Moment != moment || triggers_[t].Condition == nullptr) continue;
    ForEachListed(event_kind::kTrigger, static_cast<int32_t>(t), [&](int32_t o) {
      CodeState::InstanceBuffer buffer(code);
      std::vector<CInstance*>& list = buffer.List();
      const auto& current = runner_.Instances().ObjectInstances(o);
      list.assign(current.begin(), current.end());
      for (CInstance* inst : list) {
        if (!inst->Active()) continue;
        RValue result;
        // A condition that fails counts as not met for this instance only. The error is reported
        // and cleared, and the next instance is tested as usual.
        if (!code.Execute(inst, inst, *triggers_[t].Condition, result)) {
          runner_.ReportError("ERROR in trigger " + triggers_[t].Name + "\r\n" + code.LastErrorText(), false);
          code.ClearError();
          continue;
        }
        // Only a real result of at least 0.5 fires the trigger: 0.5 and 1 do, while 0.4 or a
        // string does not.
        if (result.IsReal() && result.Real() >= 0.5)
          PerformEvent(inst, inst, event_kind::kTrigger, static_cast<int32_t>(t));
      }
    });
  }
}

}  // namespace vorlan
