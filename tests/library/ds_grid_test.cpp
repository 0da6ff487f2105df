/*
 * Checks the grid without the script layer: cells are changed one by one, by region, by disk or
 * from another grid, and the outcome is compared as a picture of the whole grid or as statistics.
 * Comparing whole pictures also catches writes to cells that should have been left alone. Most
 * tables build a fresh grid of real zeros for each case, so their cases don't depend on each
 * other. Shuffling takes its random numbers from a function passed in, which lets a test script
 * the draws.
 */
#include "library/ds_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "code/random_generator.h"

namespace vorlan {
namespace {

RValue S(const char* text) { return RValue::String(text); }

// The grid's cells row by row ("." for real 0, reals as integers, strings
// quoted), for comparing whole grids at a glance.
std::string Rows(const CDS_Grid& g) {
  // Each row ends with "|" and cells are separated by one space. Reals are cut to whole numbers,
  // so 0.5 would print as "0", while only a true zero prints as a dot.
  std::string out;
  for (int32_t y = 0; y < g.Height; ++y) {
    for (int32_t x = 0; x < g.Width; ++x) {
      const RValue& v = g.Cell(x, y);
      if (v.IsString())
        out += "'" + v.StdString() + "'";
      else if (v.Real() == 0.0)
        out += ".";
      else
        out += std::to_string(static_cast<long long>(v.Real()));
      out += x + 1 < g.Width ? " " : "";
    }
    out += "|";
  }
  return out;
}

CDS_Grid Make(int32_t w, int32_t h) {
  CDS_Grid g;
  EXPECT_TRUE(g.Resize(w, h));
  return g;
}

TEST(DsGrid, RegionsTakeCornersInEitherOrderAndAreClipped) {
  // The grid is 4 wide and 3 high, so the last valid cell is 3, 2. Both corners belong to the
  // region: 3, 2 to 1, 0 covers columns 1 to 3 and rows 0 to 2. A region starting at column 4
  // touches nothing.
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;
    const char* rows;
  } cases[] = {
      {"corners reversed", 3, 2, 1, 0, ". 1 1 1|. 1 1 1|. 1 1 1|"},
      {"clipped at the origin", -5, -5, 0, 0, "1 . . .|. . . .|. . . .|"},
      {"clipped at the far side", 2, 1, 99, 99, ". . . .|. . 1 1|. . 1 1|"},
      {"entirely outside", 4, 0, 9, 9, ". . . .|. . . .|. . . .|"},
      {"one cell", 1, 2, 1, 2, ". . . .|. . . .|. 1 . .|"},
  };
  for (const auto& c : cases) {
    CDS_Grid g = Make(4, 3);
    g.ApplyRegion(GridOp::kSet, c.x1, c.y1, c.x2, c.y2, 1.0);
    EXPECT_EQ(Rows(g), c.rows) << c.what;
  }
}

TEST(DsGrid, AddAndMultiplyByKindsOfCellAndValue) {
  // Adding two values of different kinds stores the new value as it is, whereas multiplying leaves
  // the cell alone as soon as a string is involved on either side.
  struct Case {
    const char* what;
    GridOp op;
    RValue cell, value, expected;
  } cases[] = {
      {"real + real", GridOp::kAdd, 2.0, 3.5, 5.5},
      {"string + string", GridOp::kAdd, S("ab"), S("cd"), S("abcd")},
      {"real + string stores", GridOp::kAdd, 2.0, S("x"), S("x")},
      {"string + real stores", GridOp::kAdd, S("x"), 2.0, 2.0},
      {"real * real", GridOp::kMultiply, 2.0, -3.0, -6.0},
      {"string * real leaves", GridOp::kMultiply, S("x"), 2.0, S("x")},
      {"real * string leaves", GridOp::kMultiply, 2.0, S("x"), 2.0},
      {"set", GridOp::kSet, S("x"), 4.0, 4.0},
  };
  for (const auto& c : cases) {
    CDS_Grid g = Make(2, 2);
    // The target is the last cell of the grid, so that the later writes at 2, 1 and -1, 0 fall
    // just outside it.
    g.Apply(GridOp::kSet, 1, 1, c.cell);
    g.Apply(c.op, 1, 1, c.value);
    EXPECT_TRUE(g.Get(1, 1).ExactlyEquals(c.expected)) << c.what;
    g.Apply(c.op, 2, 1, c.value);  // outside: nothing
    g.Apply(c.op, -1, 0, c.value);
    // Cell 0, 0 was never written and must still be zero after the two writes outside.
    EXPECT_TRUE(g.Get(0, 0).ExactlyEquals(0.0)) << c.what;
  }
  CDS_Grid g = Make(1, 1);
  // Reading outside the grid gives real 0 and is no failure.
  EXPECT_TRUE(g.Get(5, 0).ExactlyEquals(0.0));
}

TEST(DsGrid, DisksUseUnroundedCentresAndRadii) {
  // A cell belongs to the disk when its distance from the centre is at most the radius, so 2, 0
  // counts for radius 2 at 2, 2. In the corner case 3, 4 is about 1.22 away and inside 1.25, while
  // 3, 3 is about 1.70 away and outside. A negative radius needs its own treatment, as its square
  // is positive; the square of 1e300 overflows to infinity and must still cover every cell.
  struct Case {
    const char* what;
    double xm, ym, r;
    const char* rows;
  } cases[] = {
      {"radius 2 at a cell", 2, 2, 2,
       ". . 1 . .|. 1 1 1 .|1 1 1 1 1|. 1 1 1 .|. . 1 . .|"},
      {"centre between cells", 0.5, 0.5, 1, "1 1 . . .|1 1 . . .|. . . . .|. . . . .|. . . . .|"},
      {"radius 0 hits only an exact cell", 3, 1, 0, ". . . . .|. . . 1 .|. . . . .|. . . . .|. . . . .|"},
      {"radius 0 between cells hits none", 3.5, 1, 0,
       ". . . . .|. . . . .|. . . . .|. . . . .|. . . . .|"},
      {"negative radius draws nothing", 2, 2, -1,
       ". . . . .|. . . . .|. . . . .|. . . . .|. . . . .|"},
      {"clipped at the corner", 4.2, 4.2, 1.25,
       ". . . . .|. . . . .|. . . . .|. . . . 1|. . . 1 1|"},
      {"a huge radius covers all", 0, 0, 1e300,
       "1 1 1 1 1|1 1 1 1 1|1 1 1 1 1|1 1 1 1 1|1 1 1 1 1|"},
      {"not a number covers none", std::nan(""), 2, 3,
       ". . . . .|. . . . .|. . . . .|. . . . .|. . . . .|"},
  };
  for (const auto& c : cases) {
    CDS_Grid g = Make(5, 5);
    // Adding instead of setting means that a cell visited twice would show as 2.
    g.ApplyDisk(GridOp::kAdd, c.xm, c.ym, c.r, 1.0);
    EXPECT_EQ(Rows(g), c.rows) << c.what;
  }
}

TEST(DsGrid, StatisticsOverRealCellsOnly) {
  // Cells not set below stay real 0 and do count; only the string is left out.
  CDS_Grid g = Make(3, 3);
  g.Apply(GridOp::kSet, 0, 0, 4.0);
  g.Apply(GridOp::kSet, 1, 0, S("skip"));
  g.Apply(GridOp::kSet, 2, 0, -2.0);
  g.Apply(GridOp::kSet, 0, 2, -5e8);
  g.Apply(GridOp::kSet, 2, 2, 5e8);
  // Max starts at -1e8 and Min at 1e8, and they keep these values when no real cell is met, while
  // the mean is then 0 and not a division by zero. The disk around the top left holds 4, "skip"
  // and 0, so its mean is 4 / 2. The whole grid has 8 reals that sum to 2, because -5e8 and 5e8
  // cancel out.
  struct Case {
    const char* what;
    GridStats stats;
    double sum, max, min, mean;
  } cases[] = {
      {"top row", g.RegionStats(2, 0, 0, 0), 2.0, 4.0, -2.0, 1.0},
      {"only a string", g.RegionStats(1, 0, 1, 0), 0.0, -1e8, 1e8, 0.0},
      {"only -5e8: the max never drops below -1e8", g.RegionStats(0, 2, 0, 2), -5e8, -1e8, -5e8, -5e8},
      {"only 5e8: the min never rises above 1e8", g.RegionStats(2, 2, 2, 2), 5e8, 5e8, 1e8, 5e8},
      {"outside the grid", g.RegionStats(5, 5, 9, 9), 0.0, -1e8, 1e8, 0.0},
      {"disk around the top left", g.DiskStats(0, 0, 1), 4.0, 4.0, 0.0, 4.0 / 2},
      {"disk of the whole grid", g.DiskStats(1, 1, 2), 2.0, 5e8, -5e8, 2.0 / 8},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.stats.Sum, c.sum) << c.what;
    EXPECT_DOUBLE_EQ(c.stats.Max, c.max) << c.what;
    EXPECT_DOUBLE_EQ(c.stats.Min, c.min) << c.what;
    EXPECT_DOUBLE_EQ(c.stats.Mean(), c.mean) << c.what;
  }
}

TEST(DsGrid, ValueSearchGoesColumnByColumn) {
  CDS_Grid g = Make(4, 4);
  g.Apply(GridOp::kSet, 2, 0, 7.0);
  // This is 1e-9 away from 7: a match at precision 1e-8, but none at 0.
  g.Apply(GridOp::kSet, 1, 3, 7.000000001);
  g.Apply(GridOp::kSet, 3, 3, S("7"));
  int32_t x = -1, y = -1;
  EXPECT_TRUE(g.FindInRegion(0, 0, 3, 3, 7.0, 1e-8, x, y));
  EXPECT_EQ(x, 1);  // column 1 comes before column 2, whatever the rows
  EXPECT_EQ(y, 3);
  // Reversed corners don't reverse the search: it covers columns 2 and 3 and still starts at
  // column 2.
  EXPECT_TRUE(g.FindInRegion(3, 3, 2, 0, 7.0, 1e-8, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);
  // At precision 0 the value in column 1 is too far off.
  EXPECT_TRUE(g.FindInRegion(0, 0, 3, 3, 7.0, 0.0, x, y));
  EXPECT_EQ(x, 2);
  // A string matches only a string, so the two reals near 7 are passed over.
  EXPECT_TRUE(g.FindInRegion(0, 0, 3, 3, S("7"), 1e-8, x, y));
  EXPECT_EQ(x, 3);
  EXPECT_FALSE(g.FindInRegion(0, 0, 3, 3, 8.0, 1e-8, x, y));
  // The disk reaches the cells 2, 0 and 3, 0 and the two below them, each about 0.71 from its
  // centre.
  EXPECT_TRUE(g.FindInDisk(2.5, 0.5, 1, 7.0, 1e-8, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);
  // The disk holds the string "7" at 3, 3, but the real at 1, 3 is 2 away and out of reach.
  EXPECT_FALSE(g.FindInDisk(3, 3, 1, 7.0, 1e-8, x, y));
}

TEST(DsGrid, GridRegionsCombineFromACopyOfTheSource) {
  // Each case starts from 1 2 3 4. Reading cells already written would go wrong on overlap: the
  // shift right would give 1 1 1 1, and the add 1 3 6 10 instead of 1 3 5 7. A source region from
  // -2 to 1 is first clipped to 0 to 1, and its clipped corner then goes to the position. A
  // negative position instead drops the leading cells: at -2, the values 3 and 4 land in columns 0
  // and 1.
  struct Case {
    const char* what;
    GridOp op;
    int32_t x1, y1, x2, y2, xpos, ypos;
    const char* rows;
  } cases[] = {
      {"shift right onto itself", GridOp::kSet, 0, 0, 2, 0, 1, 0, "1 1 2 3|"},
      {"shift left onto itself", GridOp::kSet, 3, 0, 1, 0, 0, 0, "2 3 4 4|"},
      {"add onto itself, the last cell dropped", GridOp::kAdd, 0, 0, 3, 0, 1, 0, "1 3 5 7|"},
      {"multiply onto itself", GridOp::kMultiply, 0, 0, 1, 0, 2, 0, "1 2 3 8|"},
      {"source clipped, its corner at the position", GridOp::kSet, -2, 0, 1, 0, 2, 0, "1 2 1 2|"},
      {"placed partly before the grid", GridOp::kSet, 0, 0, 3, 0, -2, 0, "3 4 3 4|"},
      {"placed past the grid", GridOp::kSet, 0, 0, 3, 0, 4, 0, "1 2 3 4|"},
  };
  for (const auto& c : cases) {
    CDS_Grid g = Make(4, 1);
    for (int32_t x = 0; x < 4; ++x) g.Apply(GridOp::kSet, x, 0, x + 1.0);
    g.ApplyGridRegion(c.op, g, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
    EXPECT_EQ(Rows(g), c.rows) << c.what;
  }
  CDS_Grid source = Make(2, 2);
  source.Clear(S("s"));
  CDS_Grid target = Make(3, 3);
  // The target's zeros are real, so adding a string stores it and the result looks like a plain
  // copy.
  target.ApplyGridRegion(GridOp::kAdd, source, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(Rows(target), ". . .|. 's' 's'|. 's' 's'|");
}

TEST(DsGrid, ResizeKeepsWhatFitsAndRefusesHugeSizes) {
  CDS_Grid g = Make(3, 3);
  g.Apply(GridOp::kSet, 1, 1, 5.0);
  g.Apply(GridOp::kSet, 2, 2, 9.0);
  ASSERT_TRUE(g.Resize(2, 4));
  // The 5 keeps its coordinates though the height changed, the 9 in column 2 is dropped, and the
  // new row holds zeros.
  EXPECT_EQ(Rows(g), ". .|. 5|. .|. .|");
  EXPECT_FALSE(g.Resize(100000, 100000));
  EXPECT_EQ(g.Width, 2);
  EXPECT_EQ(g.Height, 4);
  // A negative width counts as 0; the grid then has no cells, and statistics and drawing must cope
  // with that.
  ASSERT_TRUE(g.Resize(-3, 2));
  EXPECT_EQ(g.Width, 0);
  EXPECT_TRUE(g.Cells.empty());
  EXPECT_EQ(g.RegionStats(0, 0, 5, 5).Count, 0);
  g.ApplyDisk(GridOp::kSet, 0, 0, 5, 1.0);  // an empty grid has no cells to touch
  // Wide but without rows: nothing to keep, and nothing to walk through.
  ASSERT_TRUE(g.Resize(2000000000, 0));
  // With no rows the cell count is 0 whatever the width, so the size limit doesn't apply. A resize
  // that stepped through the columns would take two billion steps here.
  ASSERT_TRUE(g.Resize(2000000001, 0));
  EXPECT_EQ(g.Width, 2000000001);
  EXPECT_EQ(g.RegionStats(0, 0, g.Width, g.Height).Count, 0);
}

TEST(DsGrid, ShuffleWithAFixedSeedGivesAKnownArrangement) {
  CRandomGenerator random;
  random.SetRandomSeed(777);
  CDS_Grid g = Make(3, 2);
  // Each value tells its old place, 21 being column 2, row 1.
  for (int32_t x = 0; x < 3; ++x)
    for (int32_t y = 0; y < 2; ++y) g.Apply(GridOp::kSet, x, y, x * 10.0 + y);
  g.Shuffle([&random](int32_t n) { return random.RandomBelow(n); });
  std::string cells;
  // The cells are read in storage order, so the expected text depends on the layout as well as on
  // the generator and the order of the draws.
  for (const RValue& v : g.Cells) cells += std::to_string(static_cast<int>(v.Real())) + " ";
  EXPECT_EQ(cells, "0 10 21 1 20 11 ");
}

TEST(DsGrid, ShuffleDrawsXXYYPerSwap) {
  CDS_Grid g = Make(2, 3);
  g.Apply(GridOp::kSet, 0, 0, S("a"));
  std::vector<int32_t> bounds;
  // First swap: x1 1, x2 0, y1 2, y2 0 swaps (1, 2) with (0, 0); then nothing moves.
  std::vector<int32_t> values = {1, 0, 2, 0};
  size_t next = 0;
  g.Shuffle([&](int32_t n) {
    bounds.push_back(n);
    return next < values.size() ? values[next++] : 0;
  });
  EXPECT_EQ(Rows(g), ". .|. .|. 'a'|");
  // Each of the 6 cells accounts for 8 swaps, and each swap takes 4 draws. ASSERT is used because
  // the elements are read next.
  ASSERT_EQ(bounds.size(), 4u * 8 * 6);
  EXPECT_EQ(bounds[0], 2);
  EXPECT_EQ(bounds[1], 2);
  EXPECT_EQ(bounds[2], 3);
  EXPECT_EQ(bounds[3], 3);
}

}  // namespace
}  // namespace vorlan
