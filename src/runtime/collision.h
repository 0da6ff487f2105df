#pragma once
// Whether instances touch each other, a point, a rectangle, an ellipse or a
// line: bounding boxes first, then (when precise) the masks pixel by pixel.
// Searches take their candidates from the room's collision grid and visit
// them in list order, so the first hit is the one a walk of the list would
// find. Also the collision events of the step with the handling of solid
// instances.
#include <cstdint>

namespace vorlan {

class CInstance;
class Runner;

// Destroyed instances and instances without a mask sprite touch nothing.
bool InstancesCollide(const CInstance& a, const CInstance& b, bool precise = true);
bool CollidesPoint(const CInstance& inst, bool precise, double x, double y);
bool CollidesRectangle(const CInstance& inst, bool precise, double x1, double y1, double x2, double y2);
// The ellipse inscribed in the rectangle.
bool CollidesEllipse(const CInstance& inst, bool precise, double x1, double y1, double x2, double y2);
// The segment between the two points.
bool CollidesLine(const CInstance& inst, bool precise, double x1, double y1, double x2, double y2);

// What a search looks for.
struct RCollisionShape {
  enum Kind : uint8_t { kInstance, kPoint, kRectangle, kEllipse, kLine };
  Kind kind = kPoint;
  bool precise = true;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const CInstance* instance = nullptr;  // for kInstance

  static RCollisionShape Instance(const CInstance& inst) {
    RCollisionShape s;
    s.kind = kInstance;
    s.instance = &inst;
    return s;
  }
  static RCollisionShape Point(double x, double y, bool precise = true) {
    return Of(kPoint, precise, x, y, x, y);
  }
  static RCollisionShape Of(Kind kind, bool precise, double x1, double y1, double x2, double y2) {
    RCollisionShape s;
    s.kind = kind;
    s.precise = precise;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return s;
  }
};

bool Touches(const CInstance& inst, const RCollisionShape& shape);

// The first active instance of `target` (all = -3, an instance id, or an
// object with its descendants) in list order that touches the shape,
// leaving out `notme`; with solidOnly, only solid instances count. Null when
// there is none.
CInstance* FirstTouching(Runner& runner, int32_t target, const RCollisionShape& shape, const CInstance* notme,
                         bool solidOnly = false);

// Self moved to (x, y) for the test and then put back: whether it touches
// no solid instance (solidOnly) or no instance at all.
bool PlaceFree(CInstance& self, double x, double y, bool solidOnly);
// The boxes of every instance PlaceFree could find self touching, taken
// together; and whether self, moving on along (dx, dy) from where it is,
// can no longer touch any of them: on some axis it moves along, its box
// already lies wholly past them all (moving on only takes it further).
class CTravelBounds {
 public:
  CTravelBounds(CInstance& self, bool solidOnly);
  bool PastAll(const CInstance& self, double dx, double dy) const;

 private:
  bool any_ = false;
  int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// Self moved to (x, y) for the test and then put back: the first instance
// of target it touches, or null.
CInstance* InstancePlace(CInstance& self, double x, double y, int32_t target);

// Step phase 14: for each collision pair, the instances that touch get
// their collision events, solid ones being put back where they were.
void HandleCollisions(Runner& runner);

// Plugs the collision events and the path step into the runner's step.
void AttachMotionHooks(Runner& runner);

}  // namespace vorlan
