#include "graphics/graphics_functions.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "graphics/functions_common.h"

namespace vorlan {

namespace {

struct Segment {
  const FunctionTableEntry* entries;
  size_t count;
};

// Runners and the graphics they draw with. A runner lives on one thread,
// but tests may make runners on several.
std::mutex attachMutex;
std::unordered_map<const Runner*, CGraphics*>& Attached() {
  static std::unordered_map<const Runner*, CGraphics*> attached;
  return attached;
}

}  // namespace

const FunctionTableEntry* GraphicsFunctionTable(size_t& count) {
  using namespace gfxfn;
  static const std::vector<FunctionTableEntry> table = [] {
    const Segment segments[] = {
        {kDisplayFunctions, kDisplayFunctionCount}, {kScreenFunctions, kScreenFunctionCount},
        {kDrawFunctions, kDrawFunctionCount},       {kTextureFunctions, kTextureFunctionCount},
        {kSurfaceFunctions, kSurfaceFunctionCount},
    };
    std::vector<FunctionTableEntry> all;
    for (const Segment& s : segments)
      for (size_t i = 0; i < s.count; ++i)
        if (s.entries[i].implementation != nullptr) all.push_back(s.entries[i]);
    return all;
  }();
  count = table.size();
  return table.data();
}

void AttachGraphics(Runner& runner, CGraphics* graphics) {
  std::lock_guard<std::mutex> lock(attachMutex);
  if (graphics == nullptr)
    Attached().erase(&runner);
  else
    Attached()[&runner] = graphics;
}

CGraphics* GraphicsOf(const Runner& runner) {
  std::lock_guard<std::mutex> lock(attachMutex);
  auto it = Attached().find(&runner);
  return it == Attached().end() ? nullptr : it->second;
}

}  // namespace vorlan
