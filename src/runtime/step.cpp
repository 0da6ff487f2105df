// One step of the game, in its fixed order, and the phases the runtime
// carries out itself: time lines, alarms, motion, the other events,
// background scrolling and animation.
#include <algorithm>

#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The instances of the running room as they are now. Events may create,
// destroy or deactivate instances while a phase walks the copy; the
// records stay valid until RemoveDestroyed, which no event reaches.
class Snapshot {
 public:
  // The buffer is taken from the runner's code state and filled with pointers only; the instances
  // themselves are not copied. A phase therefore sees each instance's current fields, but not
  // instances created after the copy was made.
  Snapshot(Runner& runner, const std::vector<CInstance*>& list) : buffer_(runner.Code()) {
    buffer_.List().assign(list.begin(), list.end());
  }
  const std::vector<CInstance*>& List() { return buffer_.List(); }

 private:
  CodeState::InstanceBuffer buffer_;
};

}  // namespace

// True once an event or hook has asked for another room. Step then returns at once, so the
// remaining phases, the removal of destroyed instances, drawing and the step counter are all
// skipped for that step.
bool CGameLoop::Check() const { return roomRequest_ != room_request::kNone; }

void CGameLoop::Step() {
  Runner& r = runner_;
  RuntimeHooks& hooks = r.Hooks();
  CEventSystem& events = r.Events();
  if (hooks.StepSuspended && hooks.StepSuspended()) return;
  if (hooks.SpecialKeys) hooks.SpecialKeys();
  if (hooks.ClearInputIfInactive) hooks.ClearInputIfInactive();
  // Has to come before the first event, so that the previous position is where the instance stood
  // when the step began, whatever the events do to it.
  BeginStepPositions();

  // The trigger moments pair with the step events of the same number: 1 before everything else, 0
  // in the middle, 2 after the collisions. The triggers are tested first each time.
  events.TestTriggers(1);
  events.DispatchEvent(event_kind::kStep, 1);
  if (Check()) return;
  TimeLines();
  if (Check()) return;
  Alarms();
  if (Check()) return;
  if (hooks.KeyboardEvents) hooks.KeyboardEvents();
  if (Check()) return;
  if (hooks.JoystickEvents) hooks.JoystickEvents();
  if (Check()) return;
  if (hooks.MouseEvents) hooks.MouseEvents();
  if (Check()) return;
  events.TestTriggers(0);
  events.DispatchEvent(event_kind::kStep, 0);
  if (Check()) return;
  // No check follows the motion, so a room change requested by an end-of-path event takes effect
  // only after OtherEvents has run.
  Motion();
  OtherEvents();
  if (Check()) return;
  if (hooks.Collisions) hooks.Collisions();
  if (Check()) return;
  events.TestTriggers(2);
  events.DispatchEvent(event_kind::kStep, 2);
  if (Check()) return;
  if (hooks.ParticlesStep) hooks.ParticlesStep();
  // Must wait until the phases above are done, because their snapshots hold plain pointers to
  // these records. Instances destroyed by the animation events below stay until the next step that
  // gets this far.
  r.Instances().RemoveDestroyed();
  if (automaticDraw_ && hooks.DrawRoom) hooks.DrawRoom();
  ScrollBackgrounds();
  AdvanceAnimations();
  ++stepCounter_;
  if (r.Game() != nullptr && r.Game()->DebugMode && hooks.RefreshDebug) hooks.RefreshDebug();
  if (hooks.EndStepInput) hooks.EndStepInput();
}

// Walks the live list without a snapshot, which is possible because no event runs here that could
// change the list.
void CGameLoop::BeginStepPositions() {
  for (CInstance* inst : runner_.Instances().Instances()) {
    inst->xprevious = inst->x;
    inst->yprevious = inst->y;
    inst->path_positionprevious = inst->path_position;
  }
}

void CGameLoop::TimeLines() {
  Runner& r = runner_;
  const GameData* game = r.Game();
  if (game == nullptr) return;
  Snapshot snapshot(r, r.Instances().Instances());
  for (CInstance* inst : snapshot.List()) {
    if (!inst->Active() || !inst->timeline_running || inst->timeline_speed == 0) continue;
    const int32_t index = inst->timeline_index;
    const CTimeLine* line = game->TimeLines.Get(index);
    if (line == nullptr || line->MomentCount() == 0) continue;
    const double from = inst->timeline_position;
    const double speed = inst->timeline_speed;
    const double to = from + speed;
    // Stored before any moment runs, so a moment that sets the position itself has the last word.
    // The range being played keeps using the local from and to.
    inst->timeline_position = to;
    // Moments are looked up afresh after each one runs: a moment may add,
    // clear or delete moments, or the whole time line.
    if (speed > 0) {
      // The moments with from <= time < to, ascending.
      double cursor = from;
      // A room request stops the moments of this instance and of those after it, though their
      // positions still advance.
      while (roomRequest_ == room_request::kNone) {
        line = game->TimeLines.Get(index);
        if (line == nullptr) break;
        // The binary search relies on Times being sorted ascending. From 3 with speed 2, moments 3
        // and 4 run; 5 equals the end of the range and is left for the next step, which starts
        // there.
        auto it = std::lower_bound(line->Times.begin(), line->Times.end(), cursor,
                                   [](int32_t time, double c) { return time < c; });
        if (it == line->Times.end() || *it >= to) break;
        const int32_t time = *it;
        const CEvent* moment = line->Moments[static_cast<size_t>(it - line->Times.begin())].get();
        if (moment != nullptr) r.Events().PerformMoment(*inst, index, time, *moment);
        // Times are whole numbers, so the next candidate is at least one higher. Moving on by time
        // rather than by index also ensures progress when the moment has just deleted itself.
        cursor = static_cast<double>(time) + 1;
      }
      // Wraps only once the position is past the last moment, and drops the excess. With a last
      // moment at 10, position 10 stays so that the moment runs next step; 11 becomes 0.
      line = game->TimeLines.Get(index);
      if (line != nullptr && line->MomentCount() > 0 && inst->timeline_position > line->Times.back() &&
          inst->timeline_loop)
        inst->timeline_position = 0;
    } else {
      // The moments with to < time <= from, descending.
      double cursor = from;
      // The mirror image of the forward walk: from 5 with speed -2, moments 5 and 4 run and 3 is
      // left for the next step.
      while (roomRequest_ == room_request::kNone) {
        line = game->TimeLines.Get(index);
        if (line == nullptr) break;
        auto it = std::upper_bound(line->Times.begin(), line->Times.end(), cursor,
                                   [](double c, int32_t time) { return c < time; });
        // Nothing lies at or below the cursor. This also covers an empty list, where stepping the
        // iterator back would be invalid.
        if (it == line->Times.begin()) break;
        --it;
        if (*it <= to) break;
        const int32_t time = *it;
        const CEvent* moment = line->Moments[static_cast<size_t>(it - line->Times.begin())].get();
        if (moment != nullptr) r.Events().PerformMoment(*inst, index, time, *moment);
        cursor = static_cast<double>(time) - 1;
      }
      line = game->TimeLines.Get(index);
      // Position 0 itself does not wrap, so a moment at 0 still gets its turn in the next step;
      // from 1 with speed -2 the position becomes -1 and jumps to the last moment.
      if (line != nullptr && line->MomentCount() > 0 && inst->timeline_position < 0 && inst->timeline_loop)
        inst->timeline_position = line->Times.back();
    }
  }
}

void CGameLoop::Alarms() {
  Runner& r = runner_;
  CEventSystem& events = r.Events();
  // Alarms go by number first and by object second. An alarm 0 event that sets alarm 1 to 1 can
  // thus see it fire in the same step, if the object is listed for it.
  for (int32_t i = 0; i < kAlarmCount; ++i) {
    events.ForEachListed(event_kind::kAlarm, i, [&](int32_t o) {
      Snapshot snapshot(r, r.Instances().ObjectInstances(o));
      for (CInstance* inst : snapshot.List()) {
        if (!inst->Active()) continue;
        int32_t& alarm = inst->alarm[static_cast<size_t>(i)];
        // An alarm at 1 drops to 0 and fires; one at 0 drops to -1 without firing, and negative
        // values stay as they are. The test after the decrement therefore succeeds just once per
        // countdown.
        if (alarm >= 0) --alarm;
        if (alarm == 0) events.PerformEvent(inst, inst, event_kind::kAlarm, i);
      }
    });
  }
}

void CGameLoop::Motion() {
  Runner& r = runner_;
  RuntimeHooks& hooks = r.Hooks();
  Snapshot snapshot(r, r.Instances().Instances());
  for (CInstance* inst : snapshot.List()) {
    // Destroyed instances move too; deactivated ones keep still.
    if (inst->Deactivated) continue;
    // The speeds are read only at the end of this pass, so whatever friction, gravity, the path
    // step or its event do to hspeed and vspeed already counts in this step's move.
    inst->ApplyFrictionGravity();
    if (hooks.PathStep && hooks.PathStep(*inst))
      r.Events().PerformEvent(inst, inst, event_kind::kOther, other_event::kEndOfPath);
    inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
  }
}

void CGameLoop::OtherEvents() {
  Runner& r = runner_;
  CEventSystem& events = r.Events();
  // The condition is tested immediately before each event, not for all instances up front, so an
  // instance moved or destroyed by an earlier event is judged as it is now.
  auto visit = [&](int32_t number, auto condition) {
    events.ForEachListed(event_kind::kOther, number, [&](int32_t o) {
      Snapshot snapshot(r, r.Instances().ObjectInstances(o));
      for (CInstance* inst : snapshot.List()) {
        // The room is looked up for each instance: events may change it.
        const CRoom* room = CurrentRoom();
        if (inst->Active() && room != nullptr && condition(*inst, *room))
          events.PerformEvent(inst, inst, event_kind::kOther, number);
      }
    });
  };
  // The whole box must be past an edge: in a room 640 wide, a left side at 640 is not yet outside,
  // but 641 is. Without a shape the position alone decides.
  visit(other_event::kOutsideRoom, [](const CInstance& i, const CRoom& room) {
    const double w = room.Width, h = room.Height;
    if (i.HasShape()) return i.bbox_right < 0 || i.bbox_left > w || i.bbox_bottom < 0 || i.bbox_top > h;
    return i.x < 0 || i.x > w || i.y < 0 || i.y > h;
  });
  // One side over the border is enough, so an instance wholly outside meets this condition as well
  // as the one above.
  visit(other_event::kIntersectBoundary, [](const CInstance& i, const CRoom& room) {
    const double w = room.Width, h = room.Height;
    if (i.HasShape()) return i.bbox_left < 0 || i.bbox_right > w || i.bbox_top < 0 || i.bbox_bottom > h;
    return i.x < 0 || i.x > w || i.y < 0 || i.y > h;
  });
  for (int32_t v = 0; v < kRoomViewCount; ++v) {
    visit(other_event::kOutsideViewFirst + v, [v](const CInstance& i, const CRoom& room) {
      const CView& view = room.Views[static_cast<size_t>(v)];
      if (!room.ViewsEnabled || !view.Visible) return false;
      const double vx = view.XView, vy = view.YView, vw = view.WView, vh = view.HView;
      if (i.HasShape())
        return !(i.bbox_right >= vx && i.bbox_left <= vx + vw && i.bbox_bottom >= vy && i.bbox_top <= vy + vh);
      return !(vx <= i.x && i.x <= vx + vw && vy <= i.y && i.y <= vy + vh);
    });
  }
  for (int32_t v = 0; v < kRoomViewCount; ++v) {
    // Asks whether the box is not entirely within the view. For a view spanning 0 to 320, a box
    // from 310 to 330 gets this event but not the outside one, while a box beyond the view gets
    // both.
    visit(other_event::kBoundaryViewFirst + v, [v](const CInstance& i, const CRoom& room) {
      const CView& view = room.Views[static_cast<size_t>(v)];
      if (!room.ViewsEnabled || !view.Visible) return false;
      const double vx = view.XView, vy = view.YView, vw = view.WView, vh = view.HView;
      if (i.HasShape())
        return !(i.bbox_left >= vx && i.bbox_right <= vx + vw && i.bbox_top >= vy && i.bbox_bottom <= vy + vh);
      return !(vx <= i.x && i.x <= vx + vw && vy <= i.y && i.y <= vy + vh);
    });
  }
}

void CGameLoop::ScrollBackgrounds() {
  CRoom* room = CurrentRoom();
  if (room == nullptr) return;
  for (CBack& layer : room->Backgrounds) {
    layer.X += layer.HSpeed;
    layer.Y += layer.VSpeed;
  }
}

// Runs after drawing, so the picture shows the frame from before the advance. A room change
// requested by an animation end event does not cut the step short.
void CGameLoop::AdvanceAnimations() {
  Runner& r = runner_;
  Snapshot snapshot(r, r.Instances().Instances());
  for (CInstance* inst : snapshot.List()) {
    if (!inst->Active()) continue;
    if (inst->AdvanceAnimation())
      r.Events().PerformEvent(inst, inst, event_kind::kOther, other_event::kAnimationEnd);
  }
}

}  // namespace vorlan
