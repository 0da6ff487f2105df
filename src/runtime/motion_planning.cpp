/*
 * Finds ways for an instance around others, by stepping straight, by steering past blockers, or by
 * searching a grid of cells. The step functions move self at once. The linear and potential path
 * functions run those same steps on the real instance, record the places in a path and put self
 * back. Grids live in the runner's planning state and are named by slot number; a grid search
 * writes temporary distances into the cells and clears them before it returns. Script handlers
 * convert arguments into a blocker description, path or grid, and the table at the end lists them.
 */
#include "runtime/motion_planning.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <string>

#include "base/numbers.h"
#include "code/code_state.h"
#include "code/function_registry.h"
#include "gamedata/game_data.h"
#include "resources/path.h"
#include "runtime/collision.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Path planners give up after this many steps: a step size far below the
// distance would otherwise keep them going for ages.
constexpr int32_t kMaxPlanSteps = 100000;
// Grids larger than this many cells are refused.
constexpr int64_t kMaxGridCells = int64_t{1} << 26;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Resolves the special targets at the time of the test. Self and other become instance ids, and a
// missing other becomes kNoone. In the target case a place is free when InstancePlace finds no
// such instance there.
bool Free(CInstance& self, double x, double y, const RPlanBlockers& b) {
  switch (b.kind) {
    case RPlanBlockers::kSolid:
      return PlaceFree(self, x, y, true);
    case RPlanBlockers::kAll:
      return PlaceFree(self, x, y, false);
    case RPlanBlockers::kTarget: {
      int32_t target = b.target;
      if (target == owner::kSelf) target = self.id;
      if (target == owner::kOther) target = b.other != nullptr ? b.other->id : owner::kNoone;
      return InstancePlace(self, x, y, target) == nullptr;
    }
  }
  return true;
}

// Angle in degrees from the first point to the second, counterclockwise although y grows
// downwards. An offset of (1, 1) has atan2 45 and gives 315; (1, -1) has -45 and gives 45. Equal
// points give 0.
double PlanDirection(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx != 0) {
    const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
    return a > 0 ? 360 - a : -a;
  }
  return dy > 0 ? 270 : dy == 0 ? 0 : 90;
}

// The smaller angle between two headings, from 0 to 180. Both are first brought into one turn,
// with floor so that negative angles work: -10 becomes 350. Then 350 and 10 differ by 340, which
// is returned as 20.
double AngleDifference(double a, double b) {
  a -= 360 * std::floor(a / 360);
  b -= 360 * std::floor(b / 360);
  const double d = std::fabs(a - b);
  return d > 180 ? 360 - d : d;
}

// Takes one step along heading a if self may turn that far at once and both the place ahead and
// the landing place are free. Self is changed only after every test has passed, so a caller can
// try headings one after another.
bool PotentialTry(CInstance& self, double a, double stepSize, const RPlanBlockers& blockers) {
  const CMotionPlanning& settings = self.runner().Planning();
  if (AngleDifference(self.direction, a) > settings.MaxRotation) return false;
  const double c = std::cos(Radians(a)), s = std::sin(Radians(a));
  const double ahead = stepSize * settings.AheadFactor;
  if (!Free(self, self.x + c * ahead, self.y - s * ahead, blockers)) return false;
  const double nx = self.x + c * stepSize, ny = self.y - s * stepSize;
  if (!Free(self, nx, ny, blockers)) return false;
  self.SetDirection(a);
  self.SetPosition(nx, ny);
  return true;
}

}  // namespace

// One step straight to the goal. The result says whether the goal lay within one step, not whether
// self moved: with the goal near but blocked, self stays and the result is still true.
bool LinearStep(CInstance& self, double gx, double gy, double stepSize, const RPlanBlockers& blockers) {
  if (self.x == gx && self.y == gy) return true;
  const double dx = gx - self.x, dy = gy - self.y;
  const double dist = std::sqrt(dx * dx + dy * dy);
  double nx = gx, ny = gy;
  bool reached = true;
  if (dist > stepSize) {
    // From (0, 0) to (30, 40) the distance is 50, so a step of 5 goes to (3, 4). The division
    // cannot be by zero, because equal positions returned above.
    nx = self.x + stepSize * dx / dist;
    ny = self.y + stepSize * dy / dist;
    reached = false;
  }
  if (Free(self, nx, ny, blockers)) {
    // The direction has to be set before the position, since it is computed from the old place.
    self.SetDirection(PlanDirection(self.x, self.y, nx, ny));
    self.SetPosition(nx, ny);
  }
  return reached;
}

// One step that may swerve. Far from the goal it returns false whether or not it moved; within one
// step of it, it goes straight there if the place is free and returns true either way.
bool PotentialStep(CInstance& self, double gx, double gy, double stepSize, const RPlanBlockers& blockers) {
  if (self.x == gx && self.y == gy) return true;
  const double dx = gx - self.x, dy = gy - self.y;
  const double dist = std::sqrt(dx * dx + dy * dy);
  if (dist > stepSize) {
    const CMotionPlanning& settings = self.runner().Planning();
    const double e = PlanDirection(self.x, self.y, gx, gy);
    // Tries the heading to the goal first, then fans out to both sides. With a RotateStep of 30
    // the offsets are 0, 30, 60 and so on up to 150, so the heading closest to the goal wins. The
    // step must be positive for the loop to end; mp_potential_settings keeps it at 1 or more.
    for (double s = 0; s < 180; s += settings.RotateStep) {
      if (PotentialTry(self, e - s, stepSize, blockers)) return false;
      if (PotentialTry(self, e + s, stepSize, blockers)) return false;
    }
    // No heading worked, perhaps because the free ones lie beyond MaxRotation. Turning in place
    // brings other headings within reach of the next call.
    if (settings.RotateOnSpot) self.SetDirection(self.direction + settings.MaxRotation);
    return false;
  }
  // The last step ignores the rotation limit and the look ahead, and tests just the goal itself.
  if (Free(self, gx, gy, blockers)) {
    self.SetDirection(PlanDirection(self.x, self.y, gx, gy));
    self.SetPosition(gx, gy);
  }
  return true;
}

namespace {

int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
bool Truth(const RValue& v) { return v.Real() >= 0.5; }

RPlanBlockers Blockers(bool checkAll) { return {checkAll ? RPlanBlockers::kAll : RPlanBlockers::kSolid, 0, nullptr}; }

// The result points to the caller's other instance, so it must not outlive the call.
RPlanBlockers ObjectBlockers(int32_t target, CInstance& other) {
  if (target == owner::kAll) return {RPlanBlockers::kAll, 0, nullptr};
  return {RPlanBlockers::kTarget, target, &other};
}

// Returns null after reporting the error. The handlers then return without setting a result or
// moving self.
CPath* PathFor(CInstance& self, int32_t index) {
  GameData* game = self.runner().Game();
  CPath* path = game != nullptr ? game->Paths.Get(index) : nullptr;
  if (path == nullptr) self.runner().ShowRuntimeError("Trying to assign to a non-existing path.", false);
  return path;
}

// Runs a planner step by step from self's place, collecting the places as a
// straight open path, and puts self back. `step` returns true at the goal;
// `more` says whether to go on after a step that did not reach it.
template <typename Step, typename More>
bool PlanPath(CInstance& self, CPath& path, double gx, double gy, Step step, More more) {
  // The steps really move and turn self, so both position and direction are saved for the restore
  // at the end.
  const double x0 = self.x, y0 = self.y, direction = self.direction;
  std::vector<TPathPoint> points{{x0, y0, 100}};
  bool reached = false;
  for (int32_t k = 0; k < kMaxPlanSteps; ++k) {
    // The place before the step, from which `more` can tell whether self moved and how far.
    const double px = self.x, py = self.y;
    if (step()) {
      reached = true;
      break;
    }
    // A step after which planning stops is not recorded. Running out of steps ends the loop in the
    // same way, with reached still false.
    if (!more(px, py)) break;
    points.push_back({self.x, self.y, 100});
  }
  // The reaching step breaks out before its place is recorded, so the goal is added here.
  if (reached) points.push_back({gx, gy, 100});
  // The path is replaced even when the goal was not reached; it then holds the places visited so
  // far. Its precision is kept.
  path.SetStored(kPathStraight, false, path.Precision(), std::move(points));
  self.SetPosition(x0, y0);
  self.SetDirection(direction);
  return reached;
}

bool LinearPath(CInstance& self, CPath& path, double gx, double gy, double stepSize, const RPlanBlockers& b) {
  // Also refuses NaN, which a test for <= 0 would let through. The path is left untouched.
  if (!(stepSize > 0)) return false;
  return PlanPath(
      self, path, gx, gy, [&] { return LinearStep(self, gx, gy, stepSize, b); },
      [&](double px, double py) { return self.x != px || self.y != py; });
}

// Ends when the goal is reached, the path grows longer than `factor` times
// the distance, or self has stood still long enough to have turned all
// the way round without finding a way.
bool PotentialPath(CInstance& self, CPath& path, double gx, double gy, double stepSize, double factor,
                   const RPlanBlockers& b) {
  // A factor below 1 would ask for a way shorter than the straight line. Path and self are left
  // untouched.
  if (factor < 1 || !(stepSize > 0)) return false;
  const double dx = gx - self.x, dy = gy - self.y;
  // With factor 4 and a goal 100 away, planning stops once self has travelled more than 400.
  const double maxLength = factor * std::sqrt(dx * dx + dy * dy);
  const CMotionPlanning& settings = self.runner().Planning();
  // The number of turns of MaxRotation in a full circle, plus 2 spare. A MaxRotation of 30 gives
  // 12 + 2 = 14, and anything below 1 counts as 1 and gives 362.
  const int32_t stillLimit = static_cast<int32_t>(std::min(360.0, 360.0 / std::max(1.0, settings.MaxRotation))) + 2;
  double length = 0;
  int32_t still = 0;
  return PlanPath(
      self, path, gx, gy, [&] { return PotentialStep(self, gx, gy, stepSize, b); },
      [&](double px, double py) {
        const double mx = self.x - px, my = self.y - py;
        length += std::sqrt(mx * mx + my * my);
        // Turning on the spot moves nothing and so counts as standing still. Any movement starts
        // the count again.
        still = mx == 0 && my == 0 ? still + 1 : 0;
        return length <= maxLength && still < stillLimit;
      });
}

void F_mp_linear_step(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(LinearStep(self, args[0].Real(), args[1].Real(), args[2].Real(), Blockers(Truth(args[3]))) ? 1 : 0);
}

void F_mp_linear_step_object(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  result.SetReal(
      LinearStep(self, args[0].Real(), args[1].Real(), args[2].Real(), ObjectBlockers(Int(args[3]), other)) ? 1 : 0);
}

void F_mp_potential_step(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(
      PotentialStep(self, args[0].Real(), args[1].Real(), args[2].Real(), Blockers(Truth(args[3]))) ? 1 : 0);
}

void F_mp_potential_step_object(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  result.SetReal(
      PotentialStep(self, args[0].Real(), args[1].Real(), args[2].Real(), ObjectBlockers(Int(args[3]), other)) ? 1
                                                                                                                : 0);
}

// The settings belong to the runner, so a change applies to every instance that plans afterwards.
// The lower limit of 1 keeps the heading loop advancing and makes the look ahead at least as long
// as the step.
void F_mp_potential_settings(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  CMotionPlanning& settings = self.runner().Planning();
  settings.MaxRotation = std::max(1.0, args[0].Real());
  settings.RotateStep = std::max(1.0, args[1].Real());
  settings.AheadFactor = std::max(1.0, args[2].Real());
  settings.RotateOnSpot = Truth(args[3]);
}

void F_mp_linear_path(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // With no such path the handler returns early and leaves result as the caller passed it.
  CPath* path = PathFor(self, Int(args[0]));
  if (path == nullptr) return;
  result.SetReal(
      LinearPath(self, *path, args[1].Real(), args[2].Real(), args[3].Real(), Blockers(Truth(args[4]))) ? 1 : 0);
}

void F_mp_linear_path_object(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  CPath* path = PathFor(self, Int(args[0]));
  if (path == nullptr) return;
  result.SetReal(
      LinearPath(self, *path, args[1].Real(), args[2].Real(), args[3].Real(), ObjectBlockers(Int(args[4]), other))
          ? 1
          : 0);
}

void F_mp_potential_path(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  CPath* path = PathFor(self, Int(args[0]));
  if (path == nullptr) return;
  result.SetReal(PotentialPath(self, *path, args[1].Real(), args[2].Real(), args[3].Real(), args[4].Real(),
                               Blockers(Truth(args[5])))
                     ? 1
                     : 0);
}

void F_mp_potential_path_object(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  CPath* path = PathFor(self, Int(args[0]));
  if (path == nullptr) return;
  result.SetReal(PotentialPath(self, *path, args[1].Real(), args[2].Real(), args[3].Real(), args[4].Real(),
                               ObjectBlockers(Int(args[5]), other))
                     ? 1
                     : 0);
}

// Grids.

CPlanningGrid* GridArg(CInstance& self, const RValue& id) {
  // Null for an id that names no grid; the grid handlers then do nothing.
  return self.runner().Planning().Grid(RoundToInt64(id.Real()));
}

// Cell columns c0 to c1 and rows r0 to r1, both ends included.
struct RCellRange {
  int64_t c0, r0, c1, r1;
  bool Empty() const { return c1 < c0 || r1 < r0; }
};

// Truncating division, as the cell ranges are defined.
RCellRange CellRange(const CPlanningGrid& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // Cell sizes come unchecked from mp_grid_create, so 0 or less yields an empty range here and
  // never reaches the divisions.
  if (g.CellWidth <= 0 || g.CellHeight <= 0) return {0, 0, -1, -1};
  RCellRange r;
  // The corners may come in either order. With Left 0 and a CellWidth of 32, x from 40 to 100
  // covers columns 1 to 3. Truncation goes towards zero, so -10 also falls into column 0. The
  // result is then clipped to the grid.
  r.c0 = std::max<int64_t>(0, (std::min(x1, x2) - g.Left) / g.CellWidth);
  r.c1 = std::min<int64_t>(g.HCells - 1, (std::max(x1, x2) - g.Left) / g.CellWidth);
  r.r0 = std::max<int64_t>(0, (std::min(y1, y2) - g.Top) / g.CellHeight);
  r.r1 = std::min<int64_t>(g.VCells - 1, (std::max(y1, y2) - g.Top) / g.CellHeight);
  return r;
}

// Cells are stored column after column: in a grid with 3 rows, cell (2, 1) has index 2 * 3 + 1 =
// 7. There is no range check, so callers must make sure that i and j lie inside the grid.
int32_t& Cell(CPlanningGrid& g, int64_t i, int64_t j) { return g.Cells[static_cast<size_t>(i * g.VCells + j)]; }

void FillRange(CPlanningGrid& g, const RCellRange& r, int32_t value) {
  if (r.Empty()) return;
  for (int64_t i = r.c0; i <= r.c1; ++i)
    for (int64_t j = r.r0; j <= r.r1; ++j) Cell(g, i, j) = value;
}

void F_mp_grid_create(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  auto grid = std::make_unique<CPlanningGrid>();
  grid->Left = Int(args[0]);
  grid->Top = Int(args[1]);
  // Negative counts become 0, which makes a grid without cells. Such a grid still takes a slot and
  // has an id.
  grid->HCells = std::max(0, Int(args[2]));
  grid->VCells = std::max(0, Int(args[3]));
  grid->CellWidth = Int(args[4]);
  grid->CellHeight = Int(args[5]);
  // Multiplied in 64 bits, so that large counts cannot overflow before they are compared with the
  // limit.
  const int64_t cells = int64_t{grid->HCells} * grid->VCells;
  if (cells > kMaxGridCells) {
    self.runner().ShowRuntimeError("Cannot create a motion planning grid of " + std::to_string(cells) + " cells.",
                                   false);
    result.SetReal(-1);
    return;
  }
  // Between searches a cell holds 0 when free and -1 when blocked. A new grid is free throughout.
  grid->Cells.assign(static_cast<size_t>(cells), 0);
  auto& grids = self.runner().Planning().Grids;
  // Takes the first empty slot, so the id of a destroyed grid is given out again. The ids of other
  // grids do not shift.
  size_t slot = 0;
  while (slot < grids.size() && grids[slot] != nullptr) ++slot;
  if (slot == grids.size()) grids.emplace_back();
  grids[slot] = std::move(grid);
  result.SetReal(static_cast<double>(slot));
}

void F_mp_grid_destroy(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  const int64_t id = RoundToInt64(args[0].Real());
  // Empties the slot but leaves it in the list, because the ids of later grids are their positions
  // there.
  if (self.runner().Planning().Grid(id) != nullptr) self.runner().Planning().Grids[static_cast<size_t>(id)].reset();
}

void F_mp_grid_clear_all(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  if (CPlanningGrid* g = GridArg(self, args[0])) std::fill(g->Cells.begin(), g->Cells.end(), 0);
}

void SetCell(CInstance& self, const RValue* args, int32_t value) {
  CPlanningGrid* g = GridArg(self, args[0]);
  if (g == nullptr) return;
  const int64_t h = RoundToInt64(args[1].Real()), v = RoundToInt64(args[2].Real());
  // A cell outside the grid is silently ignored.
  if (h >= 0 && h < g->HCells && v >= 0 && v < g->VCells) Cell(*g, h, v) = value;
}

void F_mp_grid_clear_cell(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) { SetCell(self, args, 0); }
void F_mp_grid_add_cell(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) { SetCell(self, args, -1); }

void SetRectangle(CInstance& self, const RValue* args, int32_t value) {
  CPlanningGrid* g = GridArg(self, args[0]);
  if (g == nullptr) return;
  FillRange(*g,
            CellRange(*g, RoundToInt64(args[1].Real()), RoundToInt64(args[2].Real()), RoundToInt64(args[3].Real()),
                      RoundToInt64(args[4].Real())),
            value);
}

void F_mp_grid_clear_rectangle(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  SetRectangle(self, args, 0);
}
void F_mp_grid_add_rectangle(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  SetRectangle(self, args, -1);
}

// Blocks the cells an instance covers. Without precise these are all the cells its bounding box
// touches; with it, each of them is tested against the instance's shape.
void AddInstance(CPlanningGrid& g, const CInstance& inst, bool precise) {
  if (inst.Destroyed) return;
  const RCellRange r = CellRange(g, inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom);
  if (r.Empty()) return;
  if (!precise) {
    FillRange(g, r, -1);
    return;
  }
  for (int64_t i = r.c0; i <= r.c1; ++i)
    for (int64_t j = r.r0; j <= r.r1; ++j) {
      int32_t& cell = Cell(g, i, j);
      // Already blocked, so the costlier collision test is skipped.
      if (cell == -1) continue;
      const double x = double(g.Left) + double(i) * g.CellWidth, y = double(g.Top) + double(j) * g.CellHeight;
      // The rectangle includes its last pixel, hence the -1: a cell 32 wide at 0 covers 0 to 31
      // and does not reach into its neighbour.
      if (CollidesRectangle(inst, true, x, y, x + g.CellWidth - 1, y + g.CellHeight - 1)) cell = -1;
    }
}

void F_mp_grid_add_instances(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  CPlanningGrid* g = GridArg(self, args[0]);
  if (g == nullptr) return;
  const int32_t target = Int(args[1]);
  const bool precise = Truth(args[2]);
  CInstanceDirectory& dir = self.runner().Instances();
  // Self and other are added without asking Active; AddInstance still leaves out destroyed ones.
  // The branches below take active instances only.
  if (target == owner::kSelf || target == owner::kOther) {
    AddInstance(*g, target == owner::kSelf ? self : other, precise);
  } else if (target >= kFirstInstanceId) {
    if (CInstance* inst = dir.FindActive(target)) AddInstance(*g, *inst, precise);
  } else if (target == owner::kAll || target >= 0) {
    for (CInstance* inst : target == owner::kAll ? dir.Instances() : dir.FamilyInstances(target))
      if (inst->Active()) AddInstance(*g, *inst, precise);
  }
}

// Searches breadth first from the start cell, writing into each reached cell its step number, and
// then walks back from the goal along falling numbers. It relies on finding only 0 and -1 in the
// cells and leaves them that way. The path is written only when a way was found.
bool GridPath(CPlanningGrid& g, CPath& path, int64_t xs, int64_t ys, int64_t xg, int64_t yg, bool diagonal) {
  if (g.CellWidth <= 0 || g.CellHeight <= 0) return false;
  // The right and bottom borders are outside: with 10 columns of 32 from Left 0, x = 319 is inside
  // and 320 is not. Since the points are inside, the divisions below give valid cells.
  auto inside = [&](int64_t x, int64_t y) {
    return x >= g.Left && x < g.Left + int64_t{g.HCells} * g.CellWidth && y >= g.Top &&
           y < g.Top + int64_t{g.VCells} * g.CellHeight;
  };
  if (!inside(xs, ys) || !inside(xg, yg)) return false;
  const int64_t sc = (xs - g.Left) / g.CellWidth, sr = (ys - g.Top) / g.CellHeight;
  const int64_t gc = (xg - g.Left) / g.CellWidth, gr = (yg - g.Top) / g.CellHeight;
  if (Cell(g, sc, sr) == -1 || Cell(g, gc, gr) == -1) return false;
  auto qualifies = [&](int64_t i, int64_t j) {
    return i >= 0 && i < g.HCells && j >= 0 && j < g.VCells && Cell(g, i, j) == 0;
  };
  std::deque<std::pair<int64_t, int64_t>> queue;
  // The start gets 1 and not 0, because 0 means not reached yet and the search would enter it
  // again.
  Cell(g, sc, sr) = 1;
  queue.emplace_back(sc, sr);
  bool found = false;
  while (!queue.empty()) {
    const auto [i, j] = queue.front();
    queue.pop_front();
    if (i == gc && j == gr) {
      found = true;
      break;
    }
    const int32_t v = Cell(g, i, j);
    // All neighbours are judged before any is marked, since marking makes a cell fail qualifies.
    const bool l = qualifies(i - 1, j), r = qualifies(i + 1, j), u = qualifies(i, j - 1), d = qualifies(i, j + 1);
    // A diagonal step also needs both cells beside it to qualify, so the search does not squeeze
    // past the corner of a blocked cell.
    const bool dl = diagonal && l && d && qualifies(i - 1, j + 1);
    const bool ul = diagonal && l && u && qualifies(i - 1, j - 1);
    const bool dr = diagonal && r && d && qualifies(i + 1, j + 1);
    const bool ur = diagonal && r && u && qualifies(i + 1, j - 1);
    auto reach = [&](bool ok, int64_t ni, int64_t nj) {
      if (!ok) return;
      // Marked on entering the queue, not on leaving it, so no cell is queued twice.
      Cell(g, ni, nj) = v + 1;
      queue.emplace_back(ni, nj);
    };
    reach(l, i - 1, j);
    reach(r, i + 1, j);
    reach(u, i, j - 1);
    reach(d, i, j + 1);
    reach(dl, i - 1, j + 1);
    reach(ul, i - 1, j - 1);
    reach(dr, i + 1, j + 1);
    reach(ur, i + 1, j - 1);
  }
  if (found) {
    // Collected from goal to start and reversed at the end. The ends are the exact points asked
    // for; the points between are cell centres.
    std::vector<TPathPoint> points{{double(xg), double(yg), 100}};
    int64_t i = gc, j = gr;
    auto holds = [&](int64_t ni, int64_t nj, int32_t value) {
      return ni >= 0 && ni < g.HCells && nj >= 0 && nj < g.VCells && Cell(g, ni, nj) == value;
    };
    while (!(i == sc && j == sr)) {
      // A cell reached as number 5 was entered from a neighbour holding 4. The neighbours sharing
      // a side come first in steps, so straight moves are preferred over diagonal ones, and
      // without diagonal only those four are tried.
      const int32_t want = Cell(g, i, j) - 1;
      const int64_t steps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
      const int count = diagonal ? 8 : 4;
      bool moved = false;
      for (int k = 0; k < count && !moved; ++k)
        if (holds(i + steps[k][0], j + steps[k][1], want)) {
          i += steps[k][0];
          j += steps[k][1];
          moved = true;
        }
      if (!moved) break;  // cannot happen with values laid by the search
      // The centre of the start cell is left out, as the exact start point follows. With Left 0
      // and a CellWidth of 32, column 2 has its centre at 64 + 16 = 80.
      if (!(i == sc && j == sr))
        points.push_back({double(g.Left + i * g.CellWidth + g.CellWidth / 2),
                          double(g.Top + j * g.CellHeight + g.CellHeight / 2), 100});
    }
    points.push_back({double(xs), double(ys), 100});
    std::reverse(points.begin(), points.end());
    path.SetStored(kPathStraight, false, path.Precision(), std::move(points));
  }
  // Clears the step numbers whether or not a way was found. Left in place, they would make these
  // cells look occupied to the next search.
  for (int32_t& cell : g.Cells)
    if (cell >= 1) cell = 0;
  return found;
}

void F_mp_grid_path(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  CPlanningGrid* g = GridArg(self, args[0]);
  if (g == nullptr) return;
  CPath* path = PathFor(self, Int(args[1]));
  if (path == nullptr) return;
  result.SetReal(GridPath(*g, *path, RoundToInt64(args[2].Real()), RoundToInt64(args[3].Real()),
                          RoundToInt64(args[4].Real()), RoundToInt64(args[5].Real()), Truth(args[6]))
                     ? 1
                     : 0);
}

// Drawn through the drawing functions, so that it draws wherever they do.
void F_mp_grid_draw(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  CPlanningGrid* g = GridArg(self, args[0]);
  if (g == nullptr) return;
  const FunctionRegistry& functions = self.runner().Code().Functions;
  const int32_t draw = functions.Find("draw_rectangle_color");
  // Nothing is drawn when the drawing function is not registered or has no implementation.
  if (draw < 0 || functions.At(draw).Implementation == nullptr) return;
  for (int64_t i = 0; i < g->HCells; ++i)
    for (int64_t j = 0; j < g->VCells; ++j) {
      const double colour = Cell(*g, i, j) == -1 ? 255 : 32768;
      // A fresh array for each cell, so nothing the called function did to its arguments carries
      // over. Nine are passed: two corners, the colour four times, and a final 0.
      RValue a[kMaxArguments];
      a[0].SetReal(double(g->Left) + double(i) * g->CellWidth);
      a[1].SetReal(double(g->Top) + double(j) * g->CellHeight);
      // The far corner is where the next cell begins, so neighbouring rectangles share an edge.
      a[2].SetReal(double(g->Left) + double(i + 1) * g->CellWidth);
      a[3].SetReal(double(g->Top) + double(j + 1) * g->CellHeight);
      for (int k = 4; k < 8; ++k) a[k].SetReal(colour);
      a[8].SetReal(0);
      RValue ignored;
      functions.At(draw).Implementation(self, other, 9, ignored, a);
    }
}

// The number in each entry is how many arguments its handler reads. It must match the highest
// index used in args, as the handlers do not check.
const FunctionTableEntry kTable[] = {
    {"mp_linear_step", F_mp_linear_step, 4},
    {"mp_linear_path", F_mp_linear_path, 5},
    {"mp_linear_step_object", F_mp_linear_step_object, 4},
    {"mp_linear_path_object", F_mp_linear_path_object, 5},
    {"mp_potential_settings", F_mp_potential_settings, 4},
    {"mp_potential_step", F_mp_potential_step, 4},
    {"mp_potential_path", F_mp_potential_path, 6},
    {"mp_potential_step_object", F_mp_potential_step_object, 4},
    {"mp_potential_path_object", F_mp_potential_path_object, 6},
    {"mp_grid_create", F_mp_grid_create, 6},
    {"mp_grid_destroy", F_mp_grid_destroy, 1},
    {"mp_grid_clear_all", F_mp_grid_clear_all, 1},
    {"mp_grid_clear_cell", F_mp_grid_clear_cell, 3},
    {"mp_grid_clear_rectangle", F_mp_grid_clear_rectangle, 5},
    {"mp_grid_add_cell", F_mp_grid_add_cell, 3},
    {"mp_grid_add_rectangle", F_mp_grid_add_rectangle, 5},
    {"mp_grid_add_instances", F_mp_grid_add_instances, 3},
    {"mp_grid_path", F_mp_grid_path, 7},
    {"mp_grid_draw", F_mp_grid_draw, 1},
};

}  // namespace

// Hands out the static table, with its length in count; the caller does not own it.
const FunctionTableEntry* MotionPlanningFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
