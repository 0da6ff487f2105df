/*
 * Edits and queries a two-dimensional array of values kept in one vector. Rectangle calls
 * normalise their corners through ClipRegion, disk calls walk through ForEachInDisk, and their
 * writes meet in Combine, which decides by the types of both values. Once coordinates are clipped,
 * Cell indexes without a check, so Width, Height and the length of Cells have to change together,
 * as they do in Resize.
 */
#include "library/ds_grid.h"

#include <algorithm>
#include <utility>

#include "library/ds_value.h"

namespace vorlan {

bool CDS_Grid::Resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 and pass the limit.
  if (int64_t{width} * height > kMaxGridCells) return false;
  if (width == Width && height == Height) return true;
  std::vector<RValue> cells(static_cast<size_t>(width) * height);
  int32_t keepW = std::min(width, Width), keepH = std::min(height, Height);
  // A grid may be very wide with no rows at all; walk only columns with cells.
  if (keepH == 0) keepW = 0;
  // Cell still indexes with the old Height here while the target uses the new one, so the members
  // are assigned only after the loop. Growing 2 by 3 to 2 by 4 moves cell (1, 2) from index 5 to
  // index 6.
  for (int32_t x = 0; x < keepW; ++x)
    for (int32_t y = 0; y < keepH; ++y)
      cells[static_cast<size_t>(x) * height + y] = std::move(Cell(x, y));
  Cells = std::move(cells);
  Width = width;
  Height = height;
  return true;
}

void CDS_Grid::Clear(const RValue& value) { std::fill(Cells.begin(), Cells.end(), value); }

RValue CDS_Grid::Get(int32_t x, int32_t y) const { return Inside(x, y) ? Cell(x, y) : RValue(); }

void CDS_Grid::Combine(GridOp op, RValue& cell, const RValue& value) {
  switch (op) {
    case GridOp::kSet: cell = value; return;
    case GridOp::kAdd:
      if (cell.IsReal() && value.IsReal())
        cell.SetReal(cell.RealUnchecked() + value.RealUnchecked());
      else if (cell.IsString() && value.IsString())
        cell.Append(value.Str());  // past the longest string the cell stays as it was
      else
        cell = value;
      return;
    case GridOp::kMultiply:
      if (cell.IsReal() && value.IsReal())
        cell.SetReal(cell.RealUnchecked() * value.RealUnchecked());
      return;
  }
}

void CDS_Grid::Apply(GridOp op, int32_t x, int32_t y, const RValue& value) {
  if (Inside(x, y)) Combine(op, Cell(x, y), value);
}

// Corners may come in either order, so they are swapped before clipping. On a grid 5 wide, x from
// 7 to 3 becomes 3 to 7, then 3 to 4; x from 6 to 9 ends as 6 to 4 and gives false. An empty grid
// has an upper bound of -1 and fails the same way. The arguments are changed even when the result
// is false.
bool CDS_Grid::ClipRegion(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, Width - 1);
  y2 = std::min(y2, Height - 1);
  return x1 <= x2 && y1 <= y2;
}

void CDS_Grid::ApplyRegion(GridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const RValue& value) {
  if (!ClipRegion(x1, y1, x2, y2)) return;
  for (int32_t x = x1; x <= x2; ++x)
    for (int32_t y = y1; y <= y2; ++y) Combine(op, Cell(x, y), value);
}

void CDS_Grid::ApplyDisk(GridOp op, double xm, double ym, double r, const RValue& value) {
  ForEachInDisk(xm, ym, r, [&](int32_t x, int32_t y) {
    Combine(op, Cells[static_cast<size_t>(x) * Height + y], value);
    // True keeps the walk going, so the whole disk is visited.
    return true;
  });
}

void CDS_Grid::ApplyGridRegion(GridOp op, const CDS_Grid& source, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, int32_t xpos, int32_t ypos) {
  // Clipping moves the corner but not the target: with x1 = -2, source column 0 lands at xpos, not
  // at xpos + 2.
  if (!source.ClipRegion(x1, y1, x2, y2)) return;
  // Taken first, so that a grid combined into itself reads the old cells.
  int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
  std::vector<RValue> part;
  part.reserve(static_cast<size_t>(w) * h);
  for (int32_t x = x1; x <= x2; ++x)
    for (int32_t y = y1; y <= y2; ++y) part.push_back(source.Cell(x, y));
  for (int32_t i = 0; i < w; ++i) {
    // 64 bits keep a position near the int32_t limit from overflowing; cells that land outside are
    // skipped one by one.
    int64_t tx = int64_t{xpos} + i;
    if (tx < 0 || tx >= Width) continue;
    for (int32_t j = 0; j < h; ++j) {
      int64_t ty = int64_t{ypos} + j;
      if (ty < 0 || ty >= Height) continue;
      Combine(op, Cell(static_cast<int32_t>(tx), static_cast<int32_t>(ty)),
              part[static_cast<size_t>(i) * h + j]);
    }
  }
}

namespace {
// Cells that aren't real are left out of Count too, so they don't weigh on the mean: 2, "a" and 4
// give a sum of 6, a count of 2 and a mean of 3.
void Count(GridStats& s, const RValue& cell) {
  if (!cell.IsReal()) return;
  double v = cell.RealUnchecked();
  s.Sum += v;
  if (v > s.Max) s.Max = v;
  if (v < s.Min) s.Min = v;
  ++s.Count;
}
}  // namespace

GridStats CDS_Grid::RegionStats(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  GridStats s;
  // With nothing left to visit the caller gets the starting values, so a Count of 0 is what tells
  // an empty result from a real one.
  if (!ClipRegion(x1, y1, x2, y2)) return s;
  for (int32_t x = x1; x <= x2; ++x)
    for (int32_t y = y1; y <= y2; ++y) Count(s, Cell(x, y));
  return s;
}

GridStats CDS_Grid::DiskStats(double xm, double ym, double r) const {
  GridStats s;
  ForEachInDisk(xm, ym, r, [&](int32_t x, int32_t y) {
    Count(s, Cell(x, y));
    return true;
  });
  return s;
}

// foundX and foundY are written only on a match; otherwise they keep what the caller put there.
bool CDS_Grid::FindInRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value,
                            double precision, int32_t& foundX, int32_t& foundY) const {
  if (!ClipRegion(x1, y1, x2, y2)) return false;
  for (int32_t x = x1; x <= x2; ++x)
    for (int32_t y = y1; y <= y2; ++y)
      if (CompareValues(Cell(x, y), value, precision) == 0) {
        foundX = x;
        foundY = y;
        return true;
      }
  return false;
}

bool CDS_Grid::FindInDisk(double xm, double ym, double r, const RValue& value, double precision,
                          int32_t& foundX, int32_t& foundY) const {
  bool found = false;
  ForEachInDisk(xm, ym, r, [&](int32_t x, int32_t y) {
    // The callback's result steers the walk: true moves on to the next cell, false ends it at the
    // first match.
    if (CompareValues(Cell(x, y), value, precision) != 0) return true;
    foundX = x;
    foundY = y;
    found = true;
    return false;
  });
  return found;
}

void CDS_Grid::Shuffle(const RandomBelowFn& randomBelow) {
  // An empty grid gives 0 swaps, so randomBelow is never asked for a number below 0. The product
  // starts in 64 bits because a grid without rows can still be very wide.
  int64_t swaps = int64_t{8} * Width * Height;
  for (int64_t k = 0; k < swaps; ++k) {
    // The order of the four draws matters: changing it would give another shuffle from the same
    // generator sequence.
    int32_t x1 = randomBelow(Width);
    int32_t x2 = randomBelow(Width);
    int32_t y1 = randomBelow(Height);
    int32_t y2 = randomBelow(Height);
    std::swap(Cell(x1, y1), Cell(x2, y2));
  }
}

}  // namespace vorlan
