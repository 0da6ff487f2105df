/*
 * Runs short scripts through the fixture's runner and checks the data structure functions from the
 * outside: the returned value as text, the messages collected in shown_ and, where a script can't
 * show enough, the structure tables themselves. Variables, structures and the precision outlive a
 * single run, so later cases in a test build on earlier ones and their order matters. Indices
 * start at 0 for each kind, which lets a test reach a script's structure by a fixed number.
 */
#include "library/ds_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "code/code_test_support.h"
#include "library/data_structures.h"
#include "library/ds_text_form.h"

namespace vorlan {
namespace {

using testing::CodeFixture;
using testing::Describe;
using testing::Outcome;

class DsFunctionsTest : public CodeFixture {
 protected:
  // The value the program returns, as text; fails the test when the program
  // does not compile or run.
  std::string Result(const std::string& source) {
    Outcome out = Run(source);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // After a failed run the code therefore goes on and describes whatever result there is.
    EXPECT_TRUE(out.compiled && out.ok) << source << ": " << out.error;
    return Describe(out.result);
  }

  // Destroys every structure, so that the next case starts from index 0.
  void ResetStructures() {
    // Only the tables are emptied. Precision, which sits beside them, keeps the value a script
    // gave it.
    CDataStructures& ds = runner_.DataStructures();
    ds.Stacks.Clear();
    ds.Queues.Clear();
    ds.Lists.Clear();
    ds.Maps.Clear();
    ds.Priorities.Clear();
    ds.Grids.Clear();
  }
};

TEST_F(DsFunctionsTest, BadIndicesReportAndDoNothing) {
  // After ds_list_destroy both ds_list_add and ds_list_size report, hence 2 errors. In the copy
  // cases m is 0 after the reset, so m + 1 names no map, whether as source or as target. A bad
  // index doesn't stop the script: each one runs on and returns 0.
  struct Case {
    const char* source;
    int errors;
  } cases[] = {
      {"return ds_list_size(5)", 1},
      {"return ds_stack_pop(-1)", 1},
      {"ds_queue_enqueue(0, 3); return 0", 1},
      {"l = ds_list_create(); ds_list_destroy(l); ds_list_add(l, 1); return ds_list_size(l)", 2},
      {"m = ds_map_create(); ds_map_copy(m, m + 1); return ds_map_size(m)", 1},
      {"m = ds_map_create(); ds_map_copy(m + 1, m); return 0", 1},
      {"return ds_grid_get(0, 0, 0)", 1},
      {"g = ds_grid_create(2, 2); ds_grid_set_grid_region(g, g + 1, 0, 0, 1, 1, 0, 0); return 0", 1},
      {"return ds_priority_find_min(1.5)", 1},  // 1.5 rounds to 2
      {"return ds_map_write(3)", 1},
      {"ds_grid_read(0, \"\"); return 0", 1},
  };
  for (const auto& c : cases) {
    // Without this the grid made by the ds_grid_set_grid_region case would still hold index 0, and
    // ds_grid_read(0, ...) would find it instead of reporting.
    ResetStructures();
    shown_.clear();
    EXPECT_EQ(Result(c.source), Describe(0.0)) << c.source;
    ASSERT_EQ(static_cast<int>(shown_.size()), c.errors) << c.source;
    for (const auto& message : shown_)
      EXPECT_EQ(message, "Data structure with index does not exist.") << c.source;
  }
}

TEST_F(DsFunctionsTest, IndicesAreReusedAfterDestroy) {
  // a gets 0 and b gets 1; once a is destroyed, the next create gives 0 again although 1 is still
  // in use.
  EXPECT_EQ(Result("a = ds_stack_create(); b = ds_stack_create(); ds_stack_destroy(a);"
                   "return ds_stack_create() == a && b == a + 1"),
            Describe(1.0));
  EXPECT_EQ(Result("return ds_queue_create()"), Describe(0.0));  // each kind counts apart
  EXPECT_TRUE(shown_.empty());
}

TEST_F(DsFunctionsTest, PrecisionIsSharedAndTakenAbsolute) {
  // The cases share list l and run in order. 0.300000005 is 5e-9 away from 0.3: found at the
  // starting precision, lost at 0. Setting -0.01 counts as 0.01, so 0.305 matches again, about
  // 0.005 away. The map case then finds key 1 from 1.009, which shows that lists and maps use the
  // same setting.
  struct Case {
    const char* source;
    RValue expected;
  } cases[] = {
      {"l = ds_list_create(); ds_list_add(l, 0.300000005); return ds_list_find_index(l, 0.3)", 0.0},
      {"ds_set_precision(0); return ds_list_find_index(l, 0.3)", -1.0},
      {"ds_set_precision(-0.01); return ds_list_find_index(l, 0.305)", 0.0},
      {"m = ds_map_create(); ds_map_add(m, 1, \"one\"); return ds_map_find_value(m, 1.009)",
       RValue::String("one")},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
  EXPECT_EQ(runner_.DataStructures().Precision, 0.01);
}

TEST_F(DsFunctionsTest, ReadReplacesOnlyFromASoundTextOfItsKind) {
  // a becomes list 0 and b list 1; the lookups by number below rely on this order.
  Run("a = ds_list_create(); ds_list_add(a, 1); ds_list_add(a, \"x\");"
      "b = ds_list_create(); s = ds_stack_create(); ds_stack_push(s, 2);");
  std::string listText;
  ASSERT_TRUE(WriteText(*runner_.DataStructures().Lists.Get(0), listText));
  // Four hex digits are two bytes: the single character of "x" and the last byte of its length, so
  // the form ends inside its last value.
  std::string cut = listText.substr(0, listText.size() - 4);
  struct Case {
    const char* what;
    std::string source;
    const char* listB;  // what b holds afterwards
    bool reported;
  } cases[] = {
      {"a list's text", "ds_list_read(b, ds_list_write(a))", "1,x", false},
      {"a stack's text is ignored", "ds_list_read(b, ds_stack_write(s))", "7", false},
      {"non-hex text", "ds_list_read(b, \"2D01000001000000XY\")", "7", true},
      {"cut short", "ds_list_read(b, \"" + cut + "\")", "7", true},
      {"a real instead of a string", "ds_list_read(b, 12)", "7", true},
  };
  for (const auto& c : cases) {
    // b is refilled with 7 before each case, so a refused read shows as "7" and can't be confused
    // with what an earlier case left behind.
    Run("ds_list_clear(b); ds_list_add(b, 7)");
    shown_.clear();
    // The returned value is of no interest, but Result still checks that the script compiled and
    // ran: unusable text is no script error.
    Result(c.source + "; return 0");
    CDS_List* b = runner_.DataStructures().Lists.Get(1);
    ASSERT_NE(b, nullptr);
    std::string items;
    for (const RValue& v : b->Items) {
      if (!items.empty()) items += ",";
      items += v.IsString() ? v.StdString() : std::to_string(static_cast<int>(v.Real()));
    }
    EXPECT_EQ(items, c.listB) << c.what;
    if (c.reported) {
      ASSERT_EQ(shown_.size(), 1u) << c.what;
      EXPECT_EQ(shown_[0], kInvalidDataStructureText) << c.what;
    } else {
      EXPECT_TRUE(shown_.empty()) << c.what;
    }
  }
}

TEST_F(DsFunctionsTest, CopyMakesAnExactCopy) {
  // Comparing the written texts covers more than the visible values, as a queue's text holds its
  // head, tail and every storage slot. After 3 dequeues the head is at 3, and "gone" must have
  // left r.
  EXPECT_EQ(Result("q = ds_queue_create(); for (i = 0; i < 20; i += 1) ds_queue_enqueue(q, i);"
                   "for (i = 0; i < 3; i += 1) ds_queue_dequeue(q);"
                   "r = ds_queue_create(); ds_queue_enqueue(r, \"gone\"); ds_queue_copy(r, q);"
                   "return ds_queue_write(r) == ds_queue_write(q) && ds_queue_head(r) == 3"),
            Describe(1.0));
  // Width 3 and height 2 give 3 * 10 + 2 = 32, so a swapped pair would show as 23.
  EXPECT_EQ(Result("g = ds_grid_create(3, 2); ds_grid_set(g, 2, 1, \"z\"); h = ds_grid_create(1, 1);"
                   "ds_grid_copy(h, g); return ds_grid_width(h) * 10 + ds_grid_height(h)"),
            Describe(32.0));
  EXPECT_EQ(Result("return ds_grid_get(h, 2, 1)"), Describe(RValue::String("z")));
  // Copying a grid onto itself must keep its cells; emptying the target before reading the source
  // would lose them.
  EXPECT_EQ(Result("ds_grid_copy(h, h); return ds_grid_get(h, 2, 1)"), Describe(RValue::String("z")));
  EXPECT_TRUE(shown_.empty());
}

TEST_F(DsFunctionsTest, StructuresThroughTheLanguage) {
  // Variables carry over from case to case. ds_list_sort is ascending from 0.5 up and descending
  // at 0.49. Position 2.5 rounds to 2, just as 1.5 does, so halves go to the even number. The grid
  // starts with 16 cells of 2, sum 32; the disk at 1.5, 1.5 with radius 1 adds 1 to the four
  // middle cells, giving 36. Multiplying cell 3, 3 by 10 makes the 20 that the later searches look
  // for.
  struct Case {
    const char* source;
    RValue expected;
  } cases[] = {
      {"s = ds_stack_create(); return ds_stack_pop(s)", 0.0},
      {"ds_stack_push(s, \"a\"); return ds_stack_top(s)", RValue::String("a")},
      {"return ds_stack_empty(s) * 10 + ds_stack_size(s)", 1.0},
      {"l = ds_list_create(); ds_list_add(l, 3); ds_list_add(l, \"a\"); ds_list_add(l, 1);"
       "ds_list_sort(l, 0.5); return ds_list_find_value(l, 0)",
       1.0},
      {"ds_list_sort(l, 0.49); return ds_list_find_value(l, 0)", RValue::String("a")},
      {"ds_list_insert(l, 2.5, \"mid\"); return ds_list_find_index(l, \"mid\")", 2.0},
      {"m = ds_map_create(); ds_map_add(m, 5, \"x\"); ds_map_add(m, 5, \"y\");"
       "ds_map_delete(m, 5); return ds_map_find_value(m, 5)",
       RValue::String("y")},
      {"return ds_map_find_previous(m, 9) + ds_map_find_next(m, 9)", 5.0},
      {"p = ds_priority_create(); ds_priority_add(p, \"lo\", 1); ds_priority_add(p, \"hi\", 9);"
       "return ds_priority_delete_max(p) + ds_priority_find_min(p)",
       RValue::String("hilo")},
      {"g = ds_grid_create(4, 4); ds_grid_set_region(g, 0, 0, 3, 3, 2); ds_grid_add_disk(g, 1.5, "
       "1.5, 1, 1); return ds_grid_get_sum(g, 0, 0, 3, 3)",
       36.0},
      {"return ds_grid_get_disk_mean(g, 1.5, 1.5, 0.8)", 3.0},
      {"ds_grid_multiply(g, 3, 3, 10); return ds_grid_get_max(g, 3, 3, 0, 0)", 20.0},
      {"return ds_grid_value_x(g, 0, 0, 3, 3, 20) * 10 + ds_grid_value_y(g, 0, 0, 3, 3, 20)", 33.0},
      {"return ds_grid_value_disk_exists(g, 0, 0, 1, 20)", 0.0},
      {"ds_grid_resize(g, 2, 2); return ds_grid_get(g, 3, 3)", 0.0},
      {"ds_grid_clear(g, \"c\"); return ds_grid_get(g, 1, 1)", RValue::String("c")},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
  // The streamed front() is evaluated only when the check fails, and then shown_ has an element.
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

TEST_F(DsFunctionsTest, ShufflesDrawFromTheRunnersGenerator) {
  // The seed and expected order are those of the list's own fixed-seed shuffle test, so the script
  // function must draw from this generator and make no extra draws. The ten digits are read as one
  // number, which needs a real since it exceeds 32 signed bits.
  runner_.Random().SetRandomSeed(12345);
  EXPECT_EQ(Result("l = ds_list_create(); for (i = 0; i < 10; i += 1) ds_list_add(l, i);"
                   "ds_list_shuffle(l); r = 0;"
                   "for (i = 0; i < 10; i += 1) r = r * 10 + ds_list_find_value(l, i); return r"),
            Describe(3246059718.0));
}

TEST_F(DsFunctionsTest, OversizedGridsAreRefused) {
  // 100000 * 100000 and 70000 * 70000 both exceed 32 bits. A refused create returns -1 in place of
  // an index, and a refused resize leaves the grid as it was, so the width is still 2.
  EXPECT_EQ(Result("return ds_grid_create(100000, 100000)"), Describe(-1.0));
  EXPECT_EQ(Result("g = ds_grid_create(2, 3); ds_grid_resize(g, 70000, 70000); "
                   "return ds_grid_width(g)"),
            Describe(2.0));
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0], kGridTooLarge);
  EXPECT_EQ(shown_[1], kGridTooLarge);
  // A negative width counts as 0 and still makes a grid with a usable index.
  EXPECT_EQ(Result("return ds_grid_width(ds_grid_create(-4, 3))"), Describe(0.0));
}

}  // namespace
}  // namespace vorlan
