#pragma once
// Motion planning: moving the calling instance towards a goal around other
// instances, a step at a time or as a whole path (straight, or turning
// away from obstacles), and shortest paths through grids of free and
// forbidden cells.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorlan {

class CInstance;
struct FunctionTableEntry;

// A grid of cells, 0 free and -1 forbidden (values of 1 and more exist only
// while a path is searched). Column i, row j is Cells[i * VCells + j].
struct CPlanningGrid {
  int32_t Left = 0, Top = 0;
  int32_t CellWidth = 0, CellHeight = 0;
  int32_t HCells = 0, VCells = 0;
  std::vector<int32_t> Cells;
};

// What lives for the whole run: the potential settings and the grids.
class CMotionPlanning {
 public:
  double MaxRotation = 30;
  double RotateStep = 10;
  double AheadFactor = 3;
  bool RotateOnSpot = true;
  std::vector<std::unique_ptr<CPlanningGrid>> Grids;

  CPlanningGrid* Grid(int64_t id) {
    return id >= 0 && static_cast<size_t>(id) < Grids.size() ? Grids[static_cast<size_t>(id)].get() : nullptr;
  }
};

// What blocks a position: solid instances, every instance, or the
// instances of one target (self, other, all, an id or an object).
struct RPlanBlockers {
  enum Kind : uint8_t { kSolid, kAll, kTarget } kind = kSolid;
  int32_t target = 0;
  CInstance* other = nullptr;  // what `other` stands for
};

// One step towards the goal; true once the goal is reached (or within
// reach but taken).
bool LinearStep(CInstance& self, double gx, double gy, double stepSize, const RPlanBlockers& blockers);
bool PotentialStep(CInstance& self, double gx, double gy, double stepSize, const RPlanBlockers& blockers);

const FunctionTableEntry* MotionPlanningFunctionTable(size_t& count);

}  // namespace vorlan
