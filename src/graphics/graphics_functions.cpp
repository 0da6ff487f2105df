/*
 * Joins the function tables of the graphics subsystems into one contiguous list, leaving out rows
 * without an implementation.
 */
#include "graphics/graphics_functions.h"

#include <vector>

#include "graphics/functions_common.h"
#include "runtime/game_loop.h"

namespace vorlan {

namespace {

struct Segment {
  const FunctionTableEntry* entries;
  size_t count;
};

}  // namespace

namespace gfxfn {
int32_t RoomWidth(CInstance& self) { return self.runner().Loop().RoomSettings().Width; }
int32_t RoomHeight(CInstance& self) { return self.runner().Loop().RoomSettings().Height; }
}  // namespace gfxfn

const FunctionTableEntry* GraphicsFunctionTable(size_t& count) {
  using namespace gfxfn;
  // Built on the first call and never changed afterwards, so the returned pointer stays valid and
  // later calls give the same one.
  static const std::vector<FunctionTableEntry> table = [] {
    const Segment segments[] = {
        {kDisplayFunctions, kDisplayFunctionCount}, {kScreenFunctions, kScreenFunctionCount},
        {kDrawFunctions, kDrawFunctionCount},       {kTextureFunctions, kTextureFunctionCount},
        {kSurfaceFunctions, kSurfaceFunctionCount}, {kRoomDrawFunctions, kRoomDrawFunctionCount},
        {kTextFunctions, kTextFunctionCount},       {kD3DFunctions, kD3DFunctionCount},
    };
    std::vector<FunctionTableEntry> all;
    // Rows keep the order of the segments and their order within each; the count handed back is
    // that of the kept rows, not the sum of the segment counts.
    for (const Segment& s : segments)
      for (size_t i = 0; i < s.count; ++i)
        if (s.entries[i].implementation != nullptr) all.push_back(s.entries[i]);
    return all;
  }();
  count = table.size();
  return table.data();
}

}  // namespace vorlan
