// The field operations of an instance: motion components that stay
// consistent, the bounding box, sprites and objects.
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "gamedata/game_data.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Values within 0.0001 of a whole number become that number, so that
// motion set from an angle lands on exact pixels.
double SnapToInteger(double v) {
  // 2.99995 is 0.00005 away from 3 and becomes 3; 2.999 is too far away and stays.
  double r = std::nearbyint(v);
  return std::fabs(v - r) < 0.0001 ? r : v;
}

// Brings an angle into 0 up to but not including 360. For -90 the floor is -1, which gives 270;
// 720 gives 0.
double WrapDegrees(double d) { return d - 360.0 * std::floor(d / 360.0); }

const CSprite* SpriteOf(const Runner& runner, int32_t index) {
  const GameData* game = runner.Game();
  return game != nullptr ? game->Sprites.Get(index) : nullptr;
}

}  // namespace

const CSprite* CInstance::Sprite() const { return SpriteOf(*runner_, sprite_index); }

const CSprite* CInstance::MaskSprite() const {
  // The choice goes by the index alone: a mask index of 0 or more that names no sprite does not
  // fall back to the instance's own sprite.
  return SpriteOf(*runner_, mask_index >= 0 ? mask_index : sprite_index);
}

bool CInstance::HasShape() const {
  return SpriteOf(*runner_, sprite_index) != nullptr || SpriteOf(*runner_, mask_index) != nullptr;
}

void CInstance::SetObject(int32_t object) {
  object_index = object;
  const GameData* game = runner_->Game();
  const CObject* o = game != nullptr ? game->Objects.Get(object) : nullptr;
  // The new index is kept even so; sprite, depth and flags stay as they were.
  if (o == nullptr) return;
  SetSprite(o->SpriteIndex);
  mask_index = o->MaskIndex;
  depth = o->Depth;
  solid = o->Solid;
  visible = o->Visible;
  persistent = o->Persistent;
  // SetSprite has already computed a box, but with the previous mask. This second pass uses the
  // object's own mask.
  ComputeBoundingBox();
}

void CInstance::SetPosition(double nx, double ny) {
  // Skipping an unchanged position saves the box and grid work. Code that writes x or y directly
  // gets neither update and must call ComputeBoundingBox itself.
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  ComputeBoundingBox();
}

void CInstance::SetSprite(int32_t sprite) {
  sprite_index = sprite;
  const CSprite* s = Sprite();
  int32_t count = s != nullptr ? s->ImageCount() : 0;
  // An image index of 5.5 starts again at 0 on a sprite with 4 images, while 3.9 is kept. Without
  // a sprite the count is 0, so an index of 0 or more becomes 0.
  if (std::floor(image_index) >= count) image_index = 0;
  ComputeBoundingBox();
}

void CInstance::SetMask(int32_t mask) {
  mask_index = mask;
  ComputeBoundingBox();
}

void CInstance::SetXScale(double v) {
  if (v == image_xscale) return;
  image_xscale = v;
  ComputeBoundingBox();
}

void CInstance::SetYScale(double v) {
  if (v == image_yscale) return;
  image_yscale = v;
  ComputeBoundingBox();
}

void CInstance::SetAngle(double v) {
  if (v == image_angle) return;
  image_angle = v;
  ComputeBoundingBox();
}

void CInstance::ComputeBoundingBox() {
  ComputeBox();
  if (gridOwner != nullptr) gridOwner->Update(*this);
}

void CInstance::ComputeBox() {
  const CSprite* s = MaskSprite();
  if (s == nullptr) {
    bbox_left = bbox_top = bbox_right = bbox_bottom = kNoBoundingBox;
    return;
  }
  const double L = s->BBoxLeft, T = s->BBoxTop, R = s->BBoxRight, B = s->BBoxBottom;
  const double ox = s->XOrigin, oy = s->YOrigin;
  const double xs = image_xscale, ys = image_yscale;
  // Edges are inclusive pixels, hence the +1 before scaling and the -1 after it. With L 0, R 15,
  // origin 8, scale 2 and x 100 the box runs from 84 to 115, which is 32 pixels for a mask of 16.
  // A negative scale mirrors the box, so the edges may need swapping.
  if (image_angle == 0) {
    bbox_left = RoundToInt((L - ox) * xs + x);
    bbox_right = RoundToInt((R - ox + 1) * xs + x - 1);
    if (bbox_right < bbox_left) std::swap(bbox_left, bbox_right);
    bbox_top = RoundToInt((T - oy) * ys + y);
    bbox_bottom = RoundToInt((B - oy + 1) * ys + y - 1);
    if (bbox_bottom < bbox_top) std::swap(bbox_top, bbox_bottom);
    return;
  }
  const double x0 = (std::min(L, R) - ox) * xs;
  const double x1 = (std::max(L, R) - ox + 1) * xs - 1;
  const double y0 = (std::min(T, B) - oy) * ys;
  const double y1 = (std::max(T, B) - oy + 1) * ys - 1;
  const double a = image_angle * kPi / 180.0;
  const double c = std::cos(a), sn = std::sin(a);
  // A rotated point lies at c * px + sn * py across and c * py - sn * px down, since y grows
  // downwards. Its two terms vary independently, so adding their separate extremes gives the box
  // of all four corners. At 90 degrees, offsets 0..9 across and 0..4 down give x to x + 4 and y -
  // 9 to y.
  bbox_left = RoundToInt(x + std::min(c * x0, c * x1) + std::min(sn * y0, sn * y1));
  bbox_right = RoundToInt(x + std::max(c * x0, c * x1) + std::max(sn * y0, sn * y1));
  bbox_top = RoundToInt(y + std::min(c * y0, c * y1) - std::max(sn * x0, sn * x1));
  bbox_bottom = RoundToInt(y + std::max(c * y0, c * y1) - std::min(sn * x0, sn * x1));
}

void CInstance::DirectionSpeedFromComponents() {
  double d;
  // Directions run counterclockwise while y grows downwards, so the sign of the angle is turned
  // round: hspeed 3 and vspeed 4 give about 53.13 from atan2, hence direction 306.87 and speed 5.
  if (hspeed != 0) {
    double a = std::atan2(vspeed, hspeed) * 180.0 / kPi;
    d = a > 0 ? 360.0 - a : -a;
  } else {
    // Straight up and down get exact angles, and no motion at all gives direction 0. Stopping
    // through the components thus loses the direction, whereas SetSpeed(0) keeps it.
    d = vspeed > 0 ? 270.0 : vspeed == 0 ? 0.0 : 90.0;
  }
  // Snapping comes before wrapping, so 359.99999 becomes 360 and then 0.
  direction = WrapDegrees(SnapToInteger(d));
  speed = SnapToInteger(std::sqrt(hspeed * hspeed + vspeed * vspeed));
}

void CInstance::ComponentsFromDirectionSpeed() {
  const double a = direction * kPi / 180.0;
  // At direction 90 and speed 4 the cosine leaves a tiny remainder; snapping turns it into hspeed
  // 0, with vspeed -4.
  hspeed = SnapToInteger(std::cos(a) * speed);
  vspeed = SnapToInteger(-std::sin(a) * speed);
}

void CInstance::SetSpeed(double v) {
  if (v == speed) return;
  // A negative speed is kept and moves the instance backwards: -4 at direction 0 gives hspeed -4.
  // A later change through the components makes speed positive again and turns the direction
  // instead.
  speed = v;
  ComponentsFromDirectionSpeed();
}

void CInstance::SetDirection(double d) {
  if (d == direction) return;
  direction = WrapDegrees(d);
  ComponentsFromDirectionSpeed();
}

void CInstance::SetHspeed(double v) {
  if (v == hspeed) return;
  hspeed = v;
  DirectionSpeedFromComponents();
}

void CInstance::SetVspeed(double v) {
  if (v == vspeed) return;
  vspeed = v;
  DirectionSpeedFromComponents();
}

void CInstance::AddMotion(double dir, double len) {
  const double a = dir * kPi / 180.0;
  // Adds a vector to the motion: direction 270 with length 0.5 raises vspeed by 0.5. Direction and
  // speed then follow from the sum.
  hspeed += std::cos(a) * len;
  vspeed -= std::sin(a) * len;
  DirectionSpeedFromComponents();
}

void CInstance::ApplyFrictionGravity() {
  if (friction != 0) {
    // Friction pulls speed towards 0 from either side and stops there: 0.3 with friction 0.5 would
    // reach -0.2 and becomes 0, while -2 becomes -1.5. A negative friction speeds the instance up.
    // At speed 0 neither branch below acts, so friction cannot start a motion.
    double n = speed > 0 ? speed - friction : speed + friction;
    if ((speed > 0 && n < 0) || (speed < 0 && n > 0))
      SetSpeed(0);
    else if (speed != 0)
      SetSpeed(n);
  }
  if (gravity != 0) AddMotion(gravity_direction, gravity);
}

bool CInstance::AdvanceAnimation() {
  image_index += image_speed;
  const CSprite* s = Sprite();
  int32_t count = s != nullptr ? s->ImageCount() : 0;
  if (std::floor(image_index) < count) return false;
  // Subtracting the count, not setting 0, keeps the fraction: with 4 images, 3.75 plus 0.5 gives
  // 4.25 and continues at 0.25. One count is taken off per call, and an index below 0 is not
  // wrapped.
  image_index -= count;
  return true;
}

// A field added to CInstance must be added here too, or copies lose it. The runner, listIndex,
// grid and gridOwner stay the target's own.
void CopyInstance(CInstance& target, const CInstance& source) {
  target.id = source.id;
  target.object_index = source.object_index;
  target.Locals.Assign(source.Locals);
  target.Destroyed = source.Destroyed;
  target.Deactivated = source.Deactivated;
  target.plainBuiltins = source.plainBuiltins;
  target.sprite_index = source.sprite_index;
  target.image_index = source.image_index;
  target.image_speed = source.image_speed;
  target.image_xscale = source.image_xscale;
  target.image_yscale = source.image_yscale;
  target.image_angle = source.image_angle;
  target.image_alpha = source.image_alpha;
  target.image_blend = source.image_blend;
  target.mask_index = source.mask_index;
  target.depth = source.depth;
  target.x = source.x;
  target.y = source.y;
  target.xstart = source.xstart;
  target.ystart = source.ystart;
  target.xprevious = source.xprevious;
  target.yprevious = source.yprevious;
  target.direction = source.direction;
  target.speed = source.speed;
  target.friction = source.friction;
  target.gravity_direction = source.gravity_direction;
  target.gravity = source.gravity;
  target.hspeed = source.hspeed;
  target.vspeed = source.vspeed;
  target.bbox_left = source.bbox_left;
  target.bbox_top = source.bbox_top;
  target.bbox_right = source.bbox_right;
  target.bbox_bottom = source.bbox_bottom;
  target.visible = source.visible;
  target.solid = source.solid;
  target.persistent = source.persistent;
  target.alarm = source.alarm;
  target.path_index = source.path_index;
  target.path_position = source.path_position;
  target.path_positionprevious = source.path_positionprevious;
  target.path_speed = source.path_speed;
  target.path_scale = source.path_scale;
  target.path_orientation = source.path_orientation;
  target.path_endaction = source.path_endaction;
  target.PathOriginX = source.PathOriginX;
  target.PathOriginY = source.PathOriginY;
  target.timeline_index = source.timeline_index;
  target.timeline_position = source.timeline_position;
  target.timeline_speed = source.timeline_speed;
  target.timeline_running = source.timeline_running;
  target.timeline_loop = source.timeline_loop;
  target.CreationCode = source.CreationCode;
  // The box was copied, not computed: the grid learns it here.
  if (target.gridOwner != nullptr) target.gridOwner->Update(target);
}

}  // namespace vorlan
