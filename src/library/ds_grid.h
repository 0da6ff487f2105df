#pragma once
// Grids of values: cells by column (x) and row (y), regions and disks.
#include <cmath>
#include <cstdint>
#include <vector>

#include "code/value.h"
#include "library/ds_list.h"

namespace vorlan {

// Most cells a grid may have (1 GiB of values); larger sizes are refused
// rather than exhausting memory.
inline constexpr int64_t kMaxGridCells = int64_t{1} << 26;

enum class GridOp { kSet, kAdd, kMultiply };

// Real cells of an area: their sum, maximum and minimum (starting from
// -1e8 and 1e8) and how many there are.
struct GridStats {
  double Sum = 0.0;
  double Max = -100000000.0;
  double Min = 100000000.0;
  int32_t Count = 0;
  double Mean() const { return Count == 0 ? 0.0 : Sum / Count; }
};

class CDS_Grid {
 public:
  // False (grid unchanged) for more than kMaxGridCells cells; negative
  // sizes count as 0. Cells that still fit keep their values, new ones are
  // real 0.
  bool Resize(int32_t width, int32_t height);
  void Clear(const RValue& value);

  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
  RValue& Cell(int32_t x, int32_t y) { return Cells[static_cast<size_t>(x) * Height + y]; }
  const RValue& Cell(int32_t x, int32_t y) const {
    return Cells[static_cast<size_t>(x) * Height + y];
  }
  // Real 0 outside.
  RValue Get(int32_t x, int32_t y) const;

  // Set stores; add adds reals or joins strings (any other mix stores);
  // multiply multiplies reals (any other mix leaves the cell).
  static void Combine(GridOp op, RValue& cell, const RValue& value);
  void Apply(GridOp op, int32_t x, int32_t y, const RValue& value);
  void ApplyRegion(GridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const RValue& value);
  void ApplyDisk(GridOp op, double xm, double ym, double r, const RValue& value);
  // Combines the source rectangle (clipped to the source) into this grid
  // with its corner at (xpos, ypos). The source may be this grid.
  void ApplyGridRegion(GridOp op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, int32_t xpos, int32_t ypos);

  GridStats RegionStats(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  GridStats DiskStats(double xm, double ym, double r) const;
  // The first cell equal to value, column by column from the smallest x.
  bool FindInRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value,
                    double precision, int32_t& foundX, int32_t& foundY) const;
  bool FindInDisk(double xm, double ym, double r, const RValue& value, double precision,
                  int32_t& foundX, int32_t& foundY) const;

  // 8 × Width × Height swaps of two drawn cells.
  void Shuffle(const RandomBelowFn& randomBelow);

  // The rectangle between two corners, clipped; false when nothing is left.
  bool ClipRegion(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
  // Calls f(x, y) for each cell of the disk inside the grid, by column.
  template <class F>
  void ForEachInDisk(double xm, double ym, double r, F&& f) const;

  int32_t Width = 0;
  int32_t Height = 0;
  // Column by column: cell (x, y) is Cells[x * Height + y].
  std::vector<RValue> Cells;
};

template <class F>
void CDS_Grid::ForEachInDisk(double xm, double ym, double r, F&& f) const {
  if (Width == 0 || Height == 0) return;
  // Clipping in reals first keeps huge or odd radii from overflowing.
  auto range = [](double centre, double radius, int32_t size, int32_t& lo, int32_t& hi) {
    double a = std::floor(centre - radius), b = std::ceil(centre + radius);
    if (a < 0.0) a = 0.0;
    if (b > size - 1.0) b = size - 1.0;
    if (!(a <= b)) return false;
    lo = static_cast<int32_t>(a);
    hi = static_cast<int32_t>(b);
    return true;
  };
  int32_t xlo, xhi, ylo, yhi;
  if (!range(xm, r, Width, xlo, xhi) || !range(ym, r, Height, ylo, yhi)) return;
  double r2 = r * r;
  for (int32_t x = xlo; x <= xhi; ++x)
    for (int32_t y = ylo; y <= yhi; ++y) {
      double dx = x - xm, dy = y - ym;
      if (dx * dx + dy * dy <= r2) {
        if (!f(x, y)) return;
      }
    }
}

}  // namespace vorlan
