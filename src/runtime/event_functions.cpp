/*
 * Script calls reach the event system through a table that pairs a name with a handler and its
 * argument count. The handlers turn their arguments into integers and pass the calling instance
 * pair on to PerformEvent or PerformObjectEvent. Inheritance needs no argument, because it reads
 * the context of the event that is running.
 */
#include "runtime/event_functions.h"

#include "base/numbers.h"
#include "code/function_registry.h"
#include "gamedata/game_data.h"
#include "runtime/event_system.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }

void F_event_perform(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  self.runner().Events().PerformEvent(&self, &other, Int(args[0]), Int(args[1]));
}

void F_event_perform_object(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  self.runner().Events().PerformObjectEvent(&self, &other, Int(args[0]), Int(args[1]), Int(args[2]));
}

void F_event_user(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  // User events are a block inside the other-events, so event_user(3) performs number 10 + 3 = 13.
  self.runner().Events().PerformEvent(&self, &other, event_kind::kOther, other_event::kUserFirst + Int(args[0]));
}

// The parent of the object that defines the running event performs the
// same event; inside an inherited event this climbs one level further.
void F_event_inherited(CInstance& self, CInstance& other, int32_t, RValue&, const RValue*) {
  Runner& runner = self.runner();
  const GameData* game = runner.Game();
  if (game == nullptr) return;
  const REventContext context = runner.Events().Context();
  // The climb starts at the object that defined the running event, not at self's own object. If
  // object 5 inherits the event from 3, whose parent is 1, this performs the event of 1 rather
  // than running 3 again.
  const CObject* object = game->Objects.Get(context.Object);
  if (object == nullptr || !game->Objects.Exists(object->ParentIndex)) return;
  runner.Events().PerformObjectEvent(&self, &other, object->ParentIndex, context.Kind, context.Number);
}

const FunctionTableEntry kTable[] = {
    {"action_inherited", F_event_inherited, 0},
    {"event_inherited", F_event_inherited, 0},
    {"event_perform", F_event_perform, 2},
    {"event_user", F_event_user, 1},
    {"event_perform_object", F_event_perform_object, 3},
};

}  // namespace

const FunctionTableEntry* EventFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
