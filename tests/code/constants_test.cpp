// The built-in constants and how game constants hide them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "builtin_call_support.h"
#include "code/constants.h"

namespace vorlan {
namespace {

using testing::BuiltinCallFixture;

// Indexes are the order in which AddBuiltinConstants fills an empty table, so a constant added in
// the middle shifts the names after it. The ASSERT ends the test on a shorter table before
// NameAt(288) is asked.
TEST(BuiltinConstants, AllAreThereOnceInTheirOrder) {
  ConstantTable table;
  AddBuiltinConstants(table);
  ASSERT_EQ(table.Count(), 289u);
  EXPECT_EQ(table.NameAt(0), "self");
  EXPECT_EQ(table.NameAt(8), "pi");
  EXPECT_EQ(table.NameAt(288), "ef_snow");
  std::set<std::string> names;
  for (size_t i = 0; i < table.Count(); ++i) {
    EXPECT_TRUE(table.ValueAt(i).IsReal()) << table.NameAt(i);
    // insert gives false for a name already in the set, so a repeated constant fails here under
    // its own name.
    EXPECT_TRUE(names.insert(table.NameAt(i)).second) << table.NameAt(i);
  }
}

class ConstantValuesTest : public BuiltinCallFixture {};

TEST_F(ConstantValuesTest, ValuesAsCodeSeesThem) {
  Check({
      {"pi", 3.141592653589793},
      {"c_orange", 4235519.0},
      {"c_purple", 8388736.0},
      {"c_silver == c_ltgray", 1.0},
      {"bm_src_alpha_sat", 11.0},
      {"se_equalizer", 64.0},
      {"mb_any", -1.0},
      {"vk_f12", 123.0},
      {"vk_ralt", 165.0},
      {"vk_return == vk_enter", 1.0},
      {"ev_joystick2_button8", 43.0},
      {"ev_global_middle_release", 58.0},
      {"ev_close_button", 30.0},
      {"ty_string", 1.0},
      {"dll_stdcall", 1.0},
      {"fa_archive", 32.0},
      {"cr_arrrow", -2.0},
      {"cr_size_all", -22.0},
      {"pt_shape_snow", 13.0},
      {"ps_change_motion", 2.0},
      {"ef_rain", 10.0},
      {"pr_trianglefan", 6.0},
  });
}

// The same name first gives the built-in 255. Once the table has the game's c_red as 5, c_red + 1
// is 6, not 256.
TEST_F(ConstantValuesTest, AGameConstantHidesABuiltInOne) {
  EXPECT_EQ(Value("c_red"), "255");
  state().Constants.AddConstant("c_red", 5.0);
  EXPECT_EQ(Value("c_red + 1"), "6");
}

}  // namespace
}  // namespace vorlan
