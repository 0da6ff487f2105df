/*
 * Contact tests run in two stages: bounding boxes reject cheaply, then, when precise is set, the
 * sprite mask decides. Touches picks the test for a shape, and FirstTouching applies it to a
 * target's instances, either walking their list or narrowing them through the grid and restoring
 * list order. PlaceFree and InstancePlace move the caller, search, and put it back before they
 * return. The collision phase works from copied lists because events can change the originals, and
 * it searches again after a handled contact. Box sides are inclusive pixels, so most far-edge
 * comparisons add 1.
 */
#include "runtime/collision.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "resources/sprite.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/path_motion.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Lists this short are walked in order; the grid pays off above.
constexpr size_t kScanLimit = 24;

// All four sides must hold the marker; a single side equal to it does not make the instance
// boxless.
bool Boxless(const CInstance& inst) {
  return inst.bbox_left == kNoBoundingBox && inst.bbox_right == kNoBoundingBox &&
         inst.bbox_top == kNoBoundingBox && inst.bbox_bottom == kNoBoundingBox;
}

// Flooring first leaves a whole number, so the rounding only converts: 2.9 gives 2 and -0.5 gives
// -1.
int64_t Floor64(double v) { return RoundToInt64(std::floor(v)); }
int64_t Ceil64(double v) { return RoundToInt64(std::ceil(v)); }

// The sprite whose mask the instance collides with, when it has images.
const CSprite* MaskWithImages(const CInstance& inst) {
  const CSprite* s = inst.MaskSprite();
  // A sprite with no images is treated like no sprite, so the precise tests answer false instead
  // of asking for an image that is not there.
  return s != nullptr && s->ImageCount() > 0 ? s : nullptr;
}

int64_t SubImageOf(const CInstance& inst) { return Floor64(inst.image_index); }

TInstanceTransform TransformOf(const CInstance& inst) {
  TInstanceTransform t;
  t.X = inst.x;
  t.Y = inst.y;
  t.Box = {inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom};
  t.XScale = inst.image_xscale;
  t.YScale = inst.image_yscale;
  t.Angle = inst.image_angle;
  return t;
}

// The rejection every shape test shares: the box misses the rectangle.
bool BoxMissesRectangle(const CInstance& inst, double xmin, double ymin, double xmax, double ymax) {
  // The far sides are inclusive pixels, hence the 1 added: a box with sides 0 and 31 still meets a
  // rectangle starting at 31.5 but misses one starting at 32. Written as a negated conjunction, so
  // a NaN bound counts as a miss.
  return !(inst.bbox_right + 1.0 > xmin && inst.bbox_left <= xmax && inst.bbox_bottom + 1.0 > ymin &&
           inst.bbox_top <= ymax);
}

// Common precondition of the tests below; a boxless instance would otherwise be compared with the
// marker as if it were a coordinate.
bool Usable(const CInstance& inst) { return !inst.Destroyed && !Boxless(inst); }

}  // namespace

bool InstancesCollide(const CInstance& a, const CInstance& b, bool precise) {
  if (&a == &b || !Usable(a) || !Usable(b)) return false;
  // Widened to 64 bits so that adding 1 cannot overflow. With a's right side at 31, b starting at
  // 32 is apart, while b starting at 31 shares one pixel column and goes on.
  if (int64_t{b.bbox_left} >= int64_t{a.bbox_right} + 1 || int64_t{a.bbox_left} >= int64_t{b.bbox_right} + 1 ||
      int64_t{b.bbox_top} >= int64_t{a.bbox_bottom} + 1 || int64_t{a.bbox_top} >= int64_t{b.bbox_bottom} + 1)
    return false;
  if (!precise) return true;
  const CSprite* sa = MaskWithImages(a);
  const CSprite* sb = MaskWithImages(b);
  // Overlapping boxes are not enough in precise mode: both instances need a mask with images.
  if (sa == nullptr || sb == nullptr) return false;
  return sa->HitSprite(TransformOf(a), SubImageOf(a), *sb, TransformOf(b), SubImageOf(b));
}

bool CollidesPoint(const CInstance& inst, bool precise, double x, double y) {
  if (!Usable(inst)) return false;
  // Half-open on the far side: a box from 0 to 31 takes 31.9 and rejects 32.
  if (!(inst.bbox_left <= x && x < inst.bbox_right + 1.0 && inst.bbox_top <= y && y < inst.bbox_bottom + 1.0))
    return false;
  if (!precise) return true;
  const CSprite* s = MaskWithImages(inst);
  return s != nullptr && s->HitPoint(TransformOf(inst), SubImageOf(inst), RoundToInt(x), RoundToInt(y));
}

bool CollidesRectangle(const CInstance& inst, bool precise, double x1, double y1, double x2, double y2) {
  if (!Usable(inst)) return false;
  // The corners may come in any order; from here on only the sorted bounds are used.
  const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
  const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  if (BoxMissesRectangle(inst, xmin, ymin, xmax, ymax)) return false;
  if (!precise) return true;
  const CSprite* s = MaskWithImages(inst);
  return s != nullptr && s->HitRectangle(TransformOf(inst), SubImageOf(inst), RoundToInt(xmin), RoundToInt(ymin),
                                         RoundToInt(xmax), RoundToInt(ymax));
}

bool CollidesEllipse(const CInstance& inst, bool precise, double x1, double y1, double x2, double y2) {
  if (!Usable(inst)) return false;
  const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
  const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  if (BoxMissesRectangle(inst, xmin, ymin, xmax, ymax)) return false;
  const int32_t L = RoundToInt(xmin), T = RoundToInt(ymin), R = RoundToInt(xmax), B = RoundToInt(ymax);
  // An ellipse that rounds to zero width or height would make rx or ry zero and divide by zero
  // below, so it is tested as a rectangle with the caller's own corners.
  if (L == R || T == B) return CollidesRectangle(inst, precise, x1, y1, x2, y2);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // The box already meets the surrounding rectangle. If it also spans the centre's column or row,
  // it contains a point of one of the ellipse's axes, which lies inside the ellipse, so no corner
  // needs testing.
  bool touches = (cx >= inst.bbox_left && cx <= inst.bbox_right) || (cy >= inst.bbox_top && cy <= inst.bbox_bottom);
  if (!touches) {
    // Otherwise the box lies to one side of the centre on both axes, and its nearest corner
    // decides. All four are tried rather than working out which is nearest. For an ellipse over 0
    // to 10 both ways, corner (2, 2) gives 0.36 + 0.36 = 0.72 and touches; corner (1, 1) gives
    // 1.28 and does not.
    const double ex = (double(L) + R) / 2, ey = (double(T) + B) / 2;
    const double rx = (double(R) - L) / 2, ry = (double(B) - T) / 2;
    const double xs[2] = {double(inst.bbox_left), double(inst.bbox_right)};
    const double ys[2] = {double(inst.bbox_top), double(inst.bbox_bottom)};
    for (double px : xs)
      for (double py : ys) {
        const double dx = (px - ex) / rx, dy = (py - ey) / ry;
        if (dx * dx + dy * dy <= 1) touches = true;
      }
  }
  if (!touches) return false;
  if (!precise) return true;
  const CSprite* s = MaskWithImages(inst);
  return s != nullptr && s->HitEllipse(TransformOf(inst), SubImageOf(inst), L, T, R, B);
}

bool CollidesLine(const CInstance& inst, bool precise, double x1, double y1, double x2, double y2) {
  if (!Usable(inst)) return false;
  if (BoxMissesRectangle(inst, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)))
    return false;
  // Ordered left to right, so that only the first end can need clipping at the left side and only
  // the second at the right.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The box test above keeps x1 < x2 wherever an end is moved.
  const double left = inst.bbox_left, right = inst.bbox_right + 1.0;
  // Slides the first end along the line to the box's left side. From (0, 0) to (10, 20) with left
  // at 5, y1 becomes 0 + 5 * 20 / 10 = 10. y1 must be computed before x1 is overwritten.
  if (x1 < left) {
    y1 += (left - x1) * (y2 - y1) / (x2 - x1);
    x1 = left;
  }
  // Works from the first end as already clipped, which leaves the slope unchanged: (5, 10) to (10,
  // 20) cut at 8 gives y2 = 10 + 3 * 10 / 5 = 16.
  if (x2 > right) {
    y2 = y1 + (right - x1) * (y2 - y1) / (x2 - x1);
    x2 = right;
  }
  // What is left of the segment lies within the box's columns, so it misses only when both ends
  // are above or both below. Ends on opposite sides mean that it crosses the box.
  if (y1 < inst.bbox_top && y2 < inst.bbox_top) return false;
  if (y1 >= inst.bbox_bottom + 1.0 && y2 >= inst.bbox_bottom + 1.0) return false;
  if (!precise) return true;
  const CSprite* s = MaskWithImages(inst);
  return s != nullptr && s->HitLine(TransformOf(inst), SubImageOf(inst), RoundToInt(x1), RoundToInt(y1),
                                    RoundToInt(x2), RoundToInt(y2));
}

bool Touches(const CInstance& inst, const RCollisionShape& shape) {
  switch (shape.kind) {
    case RCollisionShape::kInstance:
      return shape.instance != nullptr && InstancesCollide(inst, *shape.instance, shape.precise);
    case RCollisionShape::kPoint:
      return CollidesPoint(inst, shape.precise, shape.x1, shape.y1);
    case RCollisionShape::kRectangle:
      return CollidesRectangle(inst, shape.precise, shape.x1, shape.y1, shape.x2, shape.y2);
    case RCollisionShape::kEllipse:
      return CollidesEllipse(inst, shape.precise, shape.x1, shape.y1, shape.x2, shape.y2);
    case RCollisionShape::kLine:
      return CollidesLine(inst, shape.precise, shape.x1, shape.y1, shape.x2, shape.y2);
  }
  // Reached only when kind holds a value outside the enumeration.
  return false;
}

namespace {

// Inclusive pixel bounds, held in 64 bits so that the margin added by BoundsOf fits. Meets is a
// coarse filter; the exact answer still comes from Touches.
struct RPixelBox {
  int64_t Left, Top, Right, Bottom;
  bool Meets(const CInstance& inst) const {
    return inst.bbox_right >= Left && inst.bbox_left <= Right && inst.bbox_bottom >= Top && inst.bbox_top <= Bottom;
  }
};

// The pixels outside which no bounding box can touch the shape.
RPixelBox BoundsOf(const RCollisionShape& shape) {
  // Dereferences the instance, so the caller must have ruled out null, as FirstTouching does on
  // entry.
  if (shape.kind == RCollisionShape::kInstance) {
    const CInstance& i = *shape.instance;
    return {i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom};
  }
  if (shape.kind == RCollisionShape::kPoint) {
    // No margin is needed for a point: box sides are whole numbers, so left <= x < right + 1 holds
    // exactly when floor(x) lies from left to right.
    const int64_t x = Floor64(shape.x1), y = Floor64(shape.y1);
    return {x, y, x, y};
  }
  // The extra pixel on each side allows for rounding in the shape tests: 10.2 to 20.5 becomes 9 to
  // 22. A candidate too many is rejected later, but one left out would be a lost hit.
  return {Floor64(std::min(shape.x1, shape.x2)) - 1, Floor64(std::min(shape.y1, shape.y2)) - 1,
          Ceil64(std::max(shape.x1, shape.x2)) + 1, Ceil64(std::max(shape.y1, shape.y2)) + 1};
}

bool InTarget(const GameData* game, const CInstance& inst, int32_t target) {
  // The cheap comparisons come before the walk through the ancestors. Without game data only an
  // exact object match counts.
  if (target == owner::kAll || inst.object_index == target) return true;
  return game != nullptr && IsAncestor(game->Objects, inst.object_index, target);
}

// Sorts grid candidates into list order.
void SortByList(std::vector<CInstance*>& list) {
  std::sort(list.begin(), list.end(), [](const CInstance* a, const CInstance* b) { return a->listIndex < b->listIndex; });
}

}  // namespace

CInstance* FirstTouching(Runner& runner, int32_t target, const RCollisionShape& shape, const CInstance* notme,
                         bool solidOnly) {
  CInstanceDirectory& dir = runner.Instances();
  // Besides ending a search that could find nothing, this keeps BoundsOf from dereferencing null.
  if (shape.kind == RCollisionShape::kInstance && (shape.instance == nullptr || !Usable(*shape.instance)))
    return nullptr;
  auto eligible = [&](const CInstance* inst) { return inst->Active() && inst != notme && (!solidOnly || inst->solid); };
  // An instance id names at most one candidate, so it is looked up directly, without list or grid.
  if (target >= kFirstInstanceId) {
    CInstance* inst = dir.FindActive(target);
    return inst != nullptr && eligible(inst) && Touches(*inst, shape) ? inst : nullptr;
  }
  // Of the negative targets only all means something here; a caller that accepts self or other
  // must turn them into ids first.
  if (target != owner::kAll && target < 0) return nullptr;
  const std::vector<CInstance*>& list = target == owner::kAll ? dir.Instances() : dir.FamilyInstances(target);
  if (list.empty()) return nullptr;
  if (list.size() > kScanLimit) {
    CodeState::InstanceBuffer buffer(runner.Code());
    std::vector<CInstance*>& candidates = buffer.List();
    const RPixelBox box = BoundsOf(shape);
    // The grid knows nothing of targets and may return instances from other cells, so its
    // candidates are filtered in place, cheapest checks first. Filtering before sorting keeps the
    // sort small. If Collect refuses the box, control falls through to the plain walk.
    if (dir.Grid().Collect(box.Left, box.Top, box.Right, box.Bottom, candidates)) {
      const GameData* game = runner.Game();
      size_t kept = 0;
      for (CInstance* inst : candidates)
        if (eligible(inst) && box.Meets(*inst) && InTarget(game, *inst, target)) candidates[kept++] = inst;
      candidates.resize(kept);
      // Bucket order is arbitrary; without the sort the hit returned would depend on how cells
      // hash.
      SortByList(candidates);
      for (CInstance* inst : candidates)
        if (Touches(*inst, shape)) return inst;
      // The grid's candidates were complete, so walking the list as well would find nothing more.
      return nullptr;
    }
  }
  for (CInstance* inst : list)
    if (eligible(inst) && Touches(*inst, shape)) return inst;
  return nullptr;
}

// The shape points at self rather than copying its box, so the search sees self at the tried
// position. Self is passed as notme too, and the old position is restored whatever the outcome.
bool PlaceFree(CInstance& self, double x, double y, bool solidOnly) {
  const double oldX = self.x, oldY = self.y;
  self.SetPosition(x, y);
  const bool free =
      FirstTouching(self.runner(), owner::kAll, RCollisionShape::Instance(self), &self, solidOnly) == nullptr;
  self.SetPosition(oldX, oldY);
  return free;
}

// Takes a snapshot of the others' boxes: the answers of PastAll hold only while those instances
// stay put and none are added.
CTravelBounds::CTravelBounds(CInstance& self, bool solidOnly) {
  for (CInstance* inst : self.runner().Instances().Instances()) {
    if (inst == &self || !inst->Active() || !Usable(*inst) || (solidOnly && !inst->solid)) continue;
    // The first box sets the bounds outright. Merging it with the initial zeros would stretch them
    // to the origin: a box from 100 to 131 would become 0 to 131.
    if (!any_) {
      left_ = inst->bbox_left;
      top_ = inst->bbox_top;
      right_ = inst->bbox_right;
      bottom_ = inst->bbox_bottom;
      any_ = true;
      continue;
    }
    left_ = std::min<int64_t>(left_, inst->bbox_left);
    top_ = std::min<int64_t>(top_, inst->bbox_top);
    right_ = std::max<int64_t>(right_, inst->bbox_right);
    bottom_ = std::max<int64_t>(bottom_, inst->bbox_bottom);
  }
}

bool CTravelBounds::PastAll(const CInstance& self, double dx, double dy) const {
  // Without a box self touches nothing, and nothing is there to touch.
  if (!any_ || !Usable(self)) return true;
  // One axis is enough. With right_ at 31, self starting at 32 and moving right is past them all;
  // moving left from there it is not. An axis without movement proves nothing.
  return (dx > 0 && self.bbox_left > right_) || (dx < 0 && self.bbox_right < left_) ||
         (dy > 0 && self.bbox_top > bottom_) || (dy < 0 && self.bbox_bottom < top_);
}

// Same move, search and restore as PlaceFree, but for a chosen target, solid or not, and handing
// back the instance found.
CInstance* InstancePlace(CInstance& self, double x, double y, int32_t target) {
  const double oldX = self.x, oldY = self.y;
  self.SetPosition(x, y);
  CInstance* hit = FirstTouching(self.runner(), target, RCollisionShape::Instance(self), &self);
  self.SetPosition(oldX, oldY);
  return hit;
}

namespace {

// The path position is rewound with the coordinates, so that a later PathStep starts from the
// place the instance was put back to.
void MoveBack(CInstance& inst) {
  inst.SetPosition(inst.xprevious, inst.yprevious);
  inst.path_position = inst.path_positionprevious;
}

// Runs the collision phase once over the event system's pairs. It keeps only references, so the
// runner must outlive it.
class CCollisionPhase {
 public:
  explicit CCollisionPhase(Runner& runner) : runner_(runner), dir_(runner.Instances()) {}

  void Run() {
    CEventSystem& events = runner_.Events();
    const auto& pairs = events.CollisionPairs();
    // The pairs are rebuilt in place when an event changes the objects'
    // events: the walk re-reads the size every turn.
    for (size_t k = 0; k < pairs.size(); ++k) {
      // Copied out of the pair because the pairs may be rebuilt while the events below run.
      const int32_t a = pairs[k].first, b = pairs[k].second;
      CodeState::InstanceBuffer buffer(runner_.Code());
      std::vector<CInstance*>& firsts = buffer.List();
      const auto& list = dir_.ObjectInstances(a);
      if (list.empty() || dir_.ObjectInstances(b).empty()) continue;
      // Walks a copy, since events can create, destroy or change instances and so alter the list.
      // Entries are checked again when their turn comes, which relies on the instances staying
      // allocated throughout the walk.
      firsts.assign(list.begin(), list.end());
      for (CInstance* p : firsts) {
        // A room change asked for by an event ends the whole phase, not just this pair.
        if (Stopped()) return;
        if (!p->Active()) continue;
        CollideWith(*p, b, a == b);
      }
    }
  }

 private:
  bool Stopped() const { return runner_.Loop().RoomRequest() != room_request::kNone; }

  // The instances of object b after list position `after` whose boxes
  // meet p's, in list order.
  void Gather(const CInstance& p, int32_t b, int32_t after, std::vector<CInstance*>& out) {
    // Matches object b exactly, not its descendants. On the grid path the result is box-filtered
    // and sorted; the plain walk skips the box test, as InstancesCollide makes it anyway. The
    // buffer is reused from turn to turn and Collect appends, hence the clear.
    const auto& list = dir_.ObjectInstances(b);
    out.clear();
    if (list.size() > kScanLimit &&
        dir_.Grid().Collect(p.bbox_left, p.bbox_top, p.bbox_right, p.bbox_bottom, out)) {
      size_t kept = 0;
      for (CInstance* q : out)
        if (q->object_index == b && q->listIndex > after && q->Active() &&
            q->bbox_right >= p.bbox_left && q->bbox_left <= p.bbox_right && q->bbox_bottom >= p.bbox_top &&
            q->bbox_top <= p.bbox_bottom)
          out[kept++] = q;
      out.resize(kept);
      SortByList(out);
      return;
    }
    for (CInstance* q : list)
      if (q->listIndex > after && q->Active()) out.push_back(q);
  }

  void CollideWith(CInstance& p, int32_t b, bool sameObject) {
    CodeState::InstanceBuffer buffer(runner_.Code());
    std::vector<CInstance*>& candidates = buffer.List();
    // With the pair (a, a) each unordered pair is visited once: only the
    // instances from p's own place in the list on.
    int32_t after = sameObject ? p.listIndex - 1 : -1;
    for (;;) {
      // Checked every turn, because an event may have left p without a box.
      if (Boxless(p)) return;
      // Read before any event runs. If it is unchanged afterwards, or the handled instance is
      // still active, the next search starts after that instance's position; otherwise `after`
      // stays as it was. Having handled position 4, the next turn looks from 5 on.
      const uint32_t generation = dir_.ListGeneration();
      Gather(p, b, after, candidates);
      bool handled = false;
      CInstance* last = nullptr;
      for (CInstance* q : candidates) {
        last = q;
        if (!InstancesCollide(p, *q)) continue;
        Handle(p, *q);
        handled = true;
        break;
      }
      if (!handled || Stopped() || !p.Active()) return;
      // p may have moved and the events may have moved, made or removed
      // others: look again, from after the instance just handled.
      after = dir_.ListGeneration() == generation || last->Active() ? last->listIndex : after;
    }
  }

  // If either is solid, both return to their previous place before the events, then repeat their
  // movement with whatever speeds the events left. Say p moved from 6 to 10 with hspeed 4: it goes
  // back to 6, and if the event sets hspeed to -4 it ends at 2.
  void Handle(CInstance& p, CInstance& q) {
    CEventSystem& events = runner_.Events();
    if (p.solid || q.solid) {
      MoveBack(p);
      MoveBack(q);
    }
    // Both read before the first event, which may change either instance's object.
    const int32_t po = p.object_index, qo = q.object_index;
    events.PerformEvent(&p, &q, event_kind::kCollision, qo);
    events.PerformEvent(&q, &p, event_kind::kCollision, po);
    // Tested again because the events may have changed the solid flags.
    if (p.solid || q.solid) {
      PathStep(p);
      PathStep(q);
      p.SetPosition(p.x + p.hspeed, p.y + p.vspeed);
      q.SetPosition(q.x + q.hspeed, q.y + q.vspeed);
      // If the repeated movement still makes them overlap, both go back once more.
      if (InstancesCollide(p, q)) {
        MoveBack(p);
        MoveBack(q);
      }
    }
  }

  Runner& runner_;
  CInstanceDirectory& dir_;
};

}  // namespace

void HandleCollisions(Runner& runner) { CCollisionPhase(runner).Run(); }

void AttachMotionHooks(Runner& runner) {
  RuntimeHooks& hooks = runner.Hooks();
  // Holds the runner by reference, so the hook must not be called after the runner is gone.
  hooks.Collisions = [&runner] { HandleCollisions(runner); };
  hooks.PathStep = [](CInstance& inst) { return PathStep(inst); };
}

}  // namespace vorlan
