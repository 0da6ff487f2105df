#pragma once
// Events: which objects have which event (with inheritance), the context of
// the event being performed, performing events for instances and
// dispatching the events of the step.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/action_runner.h"

namespace vorlan {

class CCode;
class CInstance;
class Runner;
struct CEvent;

// A trigger as the step tests it: its condition, compiled, and the step
// moment (0 normal, 1 begin, 2 end) at which it is tested. The index in the
// list is the trigger event's number; an empty condition is a deleted
// trigger.
struct RTriggerCondition {
  RTriggerCondition();
  ~RTriggerCondition();
  RTriggerCondition(RTriggerCondition&&) noexcept;
  RTriggerCondition& operator=(RTriggerCondition&&) noexcept;
  std::string Name;
  int32_t Moment = 1;
  std::unique_ptr<CCode> Condition;
};

// The event being performed, as event_type, event_number, event_object and
// event_action show it. For a time-line moment the kind is 100000, the
// number the moment's step and the object the time line.
struct REventContext {
  int32_t Kind = 0;
  int32_t Number = 0;
  int32_t Object = 0;
  int32_t Action = 0;
};

// Other-event numbers the runtime performs itself.
namespace other_event {
inline constexpr int32_t kOutsideRoom = 0;
inline constexpr int32_t kIntersectBoundary = 1;
inline constexpr int32_t kGameStart = 2;
inline constexpr int32_t kGameEnd = 3;
inline constexpr int32_t kRoomStart = 4;
inline constexpr int32_t kRoomEnd = 5;
inline constexpr int32_t kNoMoreLives = 6;
inline constexpr int32_t kAnimationEnd = 7;
inline constexpr int32_t kEndOfPath = 8;
inline constexpr int32_t kNoMoreHealth = 9;
inline constexpr int32_t kUserFirst = 10;
inline constexpr int32_t kCloseButton = 30;
inline constexpr int32_t kOutsideViewFirst = 40;
inline constexpr int32_t kBoundaryViewFirst = 50;
}  // namespace other_event

class CEventSystem {
 public:
  explicit CEventSystem(Runner& runner);
  CEventSystem(const CEventSystem&) = delete;
  CEventSystem& operator=(const CEventSystem&) = delete;

  REventContext& Context() { return context_; }
  CActionRunner& Actions() { return actions_; }

  // EventObjectLists and CollisionPairs, built from the objects' events.
  // Run at game start and whenever an object's events change.
  void BuildEventLists();
  // The ascending object indices that have event (kind, number), directly
  // or through a parent; empty for numbers outside the kind's range and
  // for collisions.
  const std::vector<int32_t>& ObjectsWith(int32_t kind, int32_t number) const;
  // Object pairs (a, b), a <= b, in ascending order, where a has a
  // collision event with b or b with a (inheritance on both sides).
  const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs() const { return collisionPairs_; }
  // Calls visit(object) for each object listed for (kind, number), in
  // ascending order. The list is looked up afresh after every object: an
  // event that changes the objects' events rebuilds it, and the walk goes
  // on with the objects after the last one visited.
  template <typename Visit>
  void ForEachListed(int32_t kind, int32_t number, Visit visit) {
    int32_t last = -1;
    for (;;) {
      const std::vector<int32_t>& objects = ObjectsWith(kind, number);
      auto it = std::upper_bound(objects.begin(), objects.end(), last);
      if (it == objects.end()) return;
      last = *it;
      visit(last);
    }
  }

  // The event as object `object` defines it or inherits it, for self with
  // other; nothing while a room request is pending or without self.
  void PerformObjectEvent(CInstance* self, CInstance* other, int32_t object, int32_t kind, int32_t number);
  // The event of self's own object.
  void PerformEvent(CInstance* self, CInstance* other, int32_t kind, int32_t number);
  // For every instance in list order as the list is now, skipping
  // destroyed ones, with self = other = the instance.
  void PerformEventAll(int32_t kind, int32_t number);
  // The step's dispatch: by object index through the event's object list,
  // then by creation order within each object's instances.
  void DispatchEvent(int32_t kind, int32_t number);
  // Runs a time-line moment's action list for the instance, in the context
  // of that moment.
  void PerformMoment(CInstance& inst, int32_t timeLine, int32_t time, const CEvent& moment);

  // The game's triggers, by index.
  void SetTriggers(std::vector<RTriggerCondition> triggers);
  // Tests the triggers of a step moment for the instances of the objects
  // that have their event, performing it where the condition holds.
  void TestTriggers(int32_t moment);

 private:
  Runner& runner_;
  REventContext context_;
  CActionRunner actions_;
  std::array<std::vector<std::vector<int32_t>>, 12> objectLists_;
  std::vector<std::pair<int32_t, int32_t>> collisionPairs_;
  std::vector<RTriggerCondition> triggers_;
};

}  // namespace vorlan
