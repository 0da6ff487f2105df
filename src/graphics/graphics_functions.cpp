#include "graphics/graphics_functions.h"

#include <mutex>
#include <unordered_map>

#include "graphics/functions_common.h"

namespace vorlan {

namespace {

// Views and the mouse through them: bound with room drawing.
const FunctionTableEntry kViewMouseFunctions[] = {
    {"window_view_mouse_get_x", nullptr, 1}, {"window_view_mouse_get_y", nullptr, 1},
    {"window_view_mouse_set", nullptr, 3},   {"window_views_mouse_get_x", nullptr, 0},
    {"window_views_mouse_get_y", nullptr, 0}, {"window_views_mouse_set", nullptr, 2},
};

// They need the sprite and background tables: bound with them.
const FunctionTableEntry kResourceTextureFunctions[] = {
    {"sprite_get_texture", nullptr, 2},
    {"background_get_texture", nullptr, 1},
};

// Text drawing: bound with the fonts.
const FunctionTableEntry kTextFunctions[] = {
    {"draw_set_font", nullptr, 1},
    {"draw_set_halign", nullptr, 1},
    {"draw_set_valign", nullptr, 1},
    {"string_width", nullptr, 1},
    {"string_height", nullptr, 1},
    {"string_width_ext", nullptr, 3},
    {"string_height_ext", nullptr, 3},
    {"draw_text", nullptr, 3},
    {"draw_text_ext", nullptr, 5},
    {"draw_text_transformed", nullptr, 6},
    {"draw_text_ext_transformed", nullptr, 8},
    {"draw_text_color", nullptr, 8},
    {"draw_text_transformed_color", nullptr, 11},
    {"draw_text_ext_color", nullptr, 10},
    {"draw_text_ext_transformed_color", nullptr, 13},
};

// Sprite and background drawing: bound with the sprite and background
// tables (the quads they draw with are CDraw's).
const FunctionTableEntry kPictureFunctions[] = {
    {"draw_sprite", nullptr, 4},
    {"draw_sprite_ext", nullptr, 9},
    {"draw_sprite_stretched", nullptr, 6},
    {"draw_sprite_stretched_ext", nullptr, 8},
    {"draw_sprite_part", nullptr, 8},
    {"draw_sprite_part_ext", nullptr, 12},
    {"draw_sprite_general", nullptr, 16},
    {"draw_sprite_tiled", nullptr, 4},
    {"draw_sprite_tiled_ext", nullptr, 8},
    {"draw_background", nullptr, 3},
    {"draw_background_ext", nullptr, 8},
    {"draw_background_stretched", nullptr, 5},
    {"draw_background_stretched_ext", nullptr, 7},
    {"draw_background_part", nullptr, 7},
    {"draw_background_part_ext", nullptr, 11},
    {"draw_background_general", nullptr, 15},
    {"draw_background_tiled", nullptr, 3},
    {"draw_background_tiled_ext", nullptr, 7},
};

// Tiles: bound with room drawing.
const FunctionTableEntry kTileFunctions[] = {
    {"tile_get_x", nullptr, 1},          {"tile_get_y", nullptr, 1},
    {"tile_get_left", nullptr, 1},       {"tile_get_top", nullptr, 1},
    {"tile_get_width", nullptr, 1},      {"tile_get_height", nullptr, 1},
    {"tile_get_depth", nullptr, 1},      {"tile_get_visible", nullptr, 1},
    {"tile_get_xscale", nullptr, 1},     {"tile_get_yscale", nullptr, 1},
    {"tile_get_blend", nullptr, 1},      {"tile_get_alpha", nullptr, 1},
    {"tile_get_background", nullptr, 1}, {"tile_set_visible", nullptr, 2},
    {"tile_set_background", nullptr, 2}, {"tile_set_region", nullptr, 5},
    {"tile_set_position", nullptr, 3},   {"tile_set_depth", nullptr, 2},
    {"tile_set_scale", nullptr, 3},      {"tile_set_blend", nullptr, 2},
    {"tile_set_alpha", nullptr, 2},      {"tile_add", nullptr, 8},
    {"tile_find", nullptr, 3},           {"tile_exists", nullptr, 1},
    {"tile_delete", nullptr, 1},         {"tile_delete_at", nullptr, 3},
    {"tile_layer_hide", nullptr, 1},     {"tile_layer_show", nullptr, 1},
    {"tile_layer_delete", nullptr, 1},   {"tile_layer_shift", nullptr, 3},
    {"tile_layer_find", nullptr, 3},     {"tile_layer_delete_at", nullptr, 3},
    {"tile_layer_depth", nullptr, 2},
};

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

void RegisterGraphicsFunctions(FunctionRegistry& registry) {
  using namespace gfxfn;
  const Segment segments[] = {
      {kDisplayFunctions, kDisplayFunctionCount},
      {kViewMouseFunctions, std::size(kViewMouseFunctions)},
      {kScreenFunctions, kScreenFunctionCount},
      {kDrawFunctions, kDrawFunctionCount},
      {kResourceTextureFunctions, std::size(kResourceTextureFunctions)},
      {kTextureFunctions, kTextureFunctionCount},
      {kTextFunctions, std::size(kTextFunctions)},
      {kPictureFunctions, std::size(kPictureFunctions)},
      {kTileFunctions, std::size(kTileFunctions)},
      {kSurfaceFunctions, kSurfaceFunctionCount},
  };
  for (const Segment& s : segments) registry.RegisterTable(s.entries, s.count);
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
