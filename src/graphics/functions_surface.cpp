// Built-ins of textures and surfaces.
#include "graphics/color.h"
#include "graphics/functions_common.h"

namespace vorlan::gfxfn {

namespace {

// Equal to 0xFFFFFF, all three color bytes full; the forms without a color argument pass it as
// their tint.
constexpr int32_t kWhite = 16777215;
const char* const kNoSurface = "Trying to use non-existing surface.";

// Declares g and leaves the calling built-in silently when there are no graphics. A built-in that
// wants a default result must therefore set it before this line.
#define GFX_OR_RETURN            \
  CGraphics* g = Gfx(self);      \
  if (g == nullptr) return

// --- textures

VORLAN_GFX_BUILTIN(texture_exists) {
  GFX_OR_RETURN;
  result = g->Textures.TextureExists(Int(args, 0)) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(texture_set_interpolation) {
  GFX_OR_RETURN;
  // The flag is stored first and the device is then set from the stored value, so the two agree.
  // Blending and repeat below work the same way.
  g->Screen.States.Interpolation = Bool(args, 0);
  g->Device.SetTextureFilter(g->Screen.States.Interpolation);
}
VORLAN_GFX_BUILTIN(texture_set_blending) {
  GFX_OR_RETURN;
  g->Screen.States.TextureBlending = Bool(args, 0);
  g->Device.SetTextureModulate(g->Screen.States.TextureBlending);
}
VORLAN_GFX_BUILTIN(texture_set_repeat) {
  GFX_OR_RETURN;
  g->Screen.States.TextureRepeat = Bool(args, 0);
  g->Device.SetTextureRepeat(g->Screen.States.TextureRepeat);
}
VORLAN_GFX_BUILTIN(texture_get_width) {
  // Set before the macro so that 1 is also the answer without graphics or for an unknown texture.
  result = 1;
  GFX_OR_RETURN;
  // The share of the texture's width that the picture fills: 100 in a texture 128 wide gives
  // 0.78125. The cast matters, as a whole-number division would give 0 here.
  if (const RTexture* t = g->Textures.Get(Int(args, 0)))
    result = static_cast<double>(t->ImageWidth) / t->TextureWidth;
}
VORLAN_GFX_BUILTIN(texture_get_height) {
  result = 1;
  GFX_OR_RETURN;
  // The same share for the height, for example 48 in 64 gives 0.75.
  if (const RTexture* t = g->Textures.Get(Int(args, 0)))
    result = static_cast<double>(t->ImageHeight) / t->TextureHeight;
}
// Textures are uploaded when made and stay resident: there is nothing to
// preload and no priority to give.
VORLAN_GFX_BUILTIN(texture_preload) {}
VORLAN_GFX_BUILTIN(texture_set_priority) {}

// --- surfaces

VORLAN_GFX_BUILTIN(surface_create) {
  GFX_OR_RETURN;
  result = g->Surfaces.CreateSurface(Int(args, 0), Int(args, 1));
}
VORLAN_GFX_BUILTIN(surface_free) {
  GFX_OR_RETURN;
  // The id is not checked here and no error is raised from this built-in, unlike in the drawing
  // ones.
  g->Surfaces.FreeSurface(Int(args, 0));
}
VORLAN_GFX_BUILTIN(surface_exists) {
  GFX_OR_RETURN;
  result = g->Surfaces.Exists(Int(args, 0)) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(surface_get_width) {
  // -1 stands for "no graphics" as well as "no such surface", and neither raises an error.
  result = -1;
  GFX_OR_RETURN;
  if (const RSurface* s = g->Surfaces.Get(Int(args, 0))) result = s->Width;
}
VORLAN_GFX_BUILTIN(surface_get_height) {
  result = -1;
  GFX_OR_RETURN;
  if (const RSurface* s = g->Surfaces.Get(Int(args, 0))) result = s->Height;
}
VORLAN_GFX_BUILTIN(surface_get_texture) {
  result = -1;
  GFX_OR_RETURN;
  // The same id that draw_surface passes to CDraw.
  if (const RSurface* s = g->Surfaces.Get(Int(args, 0))) result = s->Texture;
}
VORLAN_GFX_BUILTIN(surface_set_target) {
  GFX_OR_RETURN;
  // Failure is told only by the 0; the script has to look at it, since no error is raised here.
  result = g->Surfaces.SetTarget(Int(args, 0)) ? 1 : 0;
}
VORLAN_GFX_BUILTIN(surface_reset_target) {
  GFX_OR_RETURN;
  result = g->Surfaces.ResetTarget() ? 1 : 0;
}

// The surface named by the first argument, or null after the error.
const RSurface* SurfaceArg(CGraphics* g, CInstance& self, const RValue* args) {
  const RSurface* s = g->Surfaces.Get(Int(args, 0));
  if (s == nullptr) Error(self, kNoSurface);
  return s;
}

// Builds on GFX_OR_RETURN, whose g the next line needs, and adds s and d to the built-in's scope.
// Use it once per body; the last declaration takes its semicolon from the place of use. Without
// graphics it leaves silently, with an unknown surface after the error.
#define SURFACE_OR_RETURN                         \
  GFX_OR_RETURN;                                  \
  const RSurface* s = SurfaceArg(g, self, args);  \
  if (s == nullptr) return;                       \
  CDraw& d = g->Draw

VORLAN_GFX_BUILTIN(draw_surface) {
  SURFACE_OR_RETURN;
  d.DrawTexture(s->Texture, Real(args, 1), Real(args, 2));
}
VORLAN_GFX_BUILTIN(draw_surface_ext) {
  SURFACE_OR_RETURN;
  // The origin is 0, 0, so scaling and rotation work from the corner at arguments 1 and 2.
  d.DrawTextureExt(s->Texture, Int(args, 6), Real(args, 7), Radians(Real(args, 5)), Real(args, 3), Real(args, 4), 0,
                   0, Real(args, 1), Real(args, 2));
}
// Turns a size into scales: a width of 400 for a surface 200 wide gives 2.
void Stretched(CDraw& d, const RSurface* s, const RValue* args, int32_t color, double alpha) {
  const double w = Real(args, 3), h = Real(args, 4);
  // The negated form also refuses NaN, and the surface's own size is tested because it is the
  // divisor below. Refused sizes draw nothing and raise no error.
  if (!(w > 0) || !(h > 0) || s->Width <= 0 || s->Height <= 0) return;
  d.DrawTextureExt(s->Texture, color, alpha, 0, w / s->Width, h / s->Height, 0, 0, Real(args, 1), Real(args, 2));
}
VORLAN_GFX_BUILTIN(draw_surface_stretched) {
  SURFACE_OR_RETURN;
  Stretched(d, s, args, kWhite, 1);
}
VORLAN_GFX_BUILTIN(draw_surface_stretched_ext) {
  SURFACE_OR_RETURN;
  Stretched(d, s, args, Int(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_surface_part) {
  SURFACE_OR_RETURN;
  d.DrawTexturePart(s->Texture, kWhite, 1, 0, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), 1, 1,
                    Real(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_surface_part_ext) {
  SURFACE_OR_RETURN;
  // The script's order is part, position, scales, color, alpha; the call takes color and alpha
  // first and the scales before the position.
  d.DrawTexturePart(s->Texture, Int(args, 9), Real(args, 10), 0, Real(args, 1), Real(args, 2), Real(args, 3),
                    Real(args, 4), Real(args, 7), Real(args, 8), Real(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_surface_general) {
  SURFACE_OR_RETURN;
  d.DrawTextureGeneral(s->Texture, Int(args, 10), Int(args, 11), Int(args, 12), Int(args, 13), Real(args, 14),
                       Radians(Real(args, 9)), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                       Real(args, 7), Real(args, 8), Real(args, 5), Real(args, 6));
}
VORLAN_GFX_BUILTIN(draw_surface_tiled) {
  SURFACE_OR_RETURN;
  // The tiles cover the room's area, not the size of the surface being drawn to.
  d.DrawTextureTiled(s->Texture, true, true, kWhite, 1, 0, 0, RoomWidth(self), RoomHeight(self), Real(args, 1),
                     Real(args, 2), 1, 1, 0, 0);
}
VORLAN_GFX_BUILTIN(draw_surface_tiled_ext) {
  SURFACE_OR_RETURN;
  d.DrawTextureTiled(s->Texture, true, true, Int(args, 5), Real(args, 6), 0, 0, RoomWidth(self), RoomHeight(self),
                     Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), 0, 0);
}
VORLAN_GFX_BUILTIN(surface_save) {
  GFX_OR_RETURN;
  // The true asks for the whole surface, so the four numbers of the rectangle are just zeros;
  // surface_save_part passes false and real ones. The returned text is the error, empty when
  // saving succeeded.
  std::string error = g->SaveSurface(Int(args, 0), Str(args, 1), true, 0, 0, 0, 0);
  if (!error.empty()) Error(self, error);
}
VORLAN_GFX_BUILTIN(surface_save_part) {
  GFX_OR_RETURN;
  std::string error =
      g->SaveSurface(Int(args, 0), Str(args, 1), false, Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5));
  if (!error.empty()) Error(self, error);
}
VORLAN_GFX_BUILTIN(surface_getpixel) {
  GFX_OR_RETURN;
  // The pointer is only tested, for the error it raises; GetPixel finds the surface again by its
  // id.
  if (SurfaceArg(g, self, args) == nullptr) return;
  uint32_t argb = 0;
  // The pixel arrives as ARGB and is converted to the color form scripts use. When GetPixel fails,
  // result keeps the value it had on entry.
  if (g->Surfaces.GetPixel(Int(args, 0), Int(args, 1), Int(args, 2), argb)) result = ColorOfPixel(argb);
}
VORLAN_GFX_BUILTIN(surface_copy) {
  GFX_OR_RETURN;
  // The target comes first, at 0 with its position at 1 and 2, and the source is argument 3. Its
  // record is needed here for the width and height to copy.
  const RSurface* src = g->Surfaces.Get(Int(args, 3));
  if (!g->Surfaces.Exists(Int(args, 0)) || src == nullptr) {
    Error(self, kNoSurface);
    return;
  }
  g->Surfaces.CopyPart(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), 0, 0, src->Width, src->Height);
}
VORLAN_GFX_BUILTIN(surface_copy_part) {
  GFX_OR_RETURN;
  // No check beforehand as in surface_copy, since the rectangle comes from the script: a false
  // from CopyPart raises the error, whatever the cause.
  if (!g->Surfaces.CopyPart(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), Int(args, 5),
                            Int(args, 6), Int(args, 7)))
    Error(self, kNoSurface);
}

}  // namespace

// The two texture built-ins with empty bodies are listed as well, so scripts that call them still
// run.
const FunctionTableEntry kTextureFunctions[] = {
    {"texture_exists", texture_exists, 1},
    {"texture_set_interpolation", texture_set_interpolation, 1},
    {"texture_set_blending", texture_set_blending, 1},
    {"texture_set_repeat", texture_set_repeat, 1},
    {"texture_get_width", texture_get_width, 1},
    {"texture_get_height", texture_get_height, 1},
    {"texture_preload", texture_preload, 1},
    {"texture_set_priority", texture_set_priority, 2},
};
const size_t kTextureFunctionCount = std::size(kTextureFunctions);

// Each count must reach the highest index its handler reads: draw_surface_general goes up to 14
// and is listed with 15.
const FunctionTableEntry kSurfaceFunctions[] = {
    {"surface_create", surface_create, 2},
    {"surface_free", surface_free, 1},
    {"surface_exists", surface_exists, 1},
    {"surface_get_width", surface_get_width, 1},
    {"surface_get_height", surface_get_height, 1},
    {"surface_get_texture", surface_get_texture, 1},
    {"surface_set_target", surface_set_target, 1},
    {"surface_reset_target", surface_reset_target, 0},
    {"draw_surface", draw_surface, 3},
    {"draw_surface_ext", draw_surface_ext, 8},
    {"draw_surface_stretched", draw_surface_stretched, 5},
    {"draw_surface_stretched_ext", draw_surface_stretched_ext, 7},
    {"draw_surface_part", draw_surface_part, 7},
    {"draw_surface_part_ext", draw_surface_part_ext, 11},
    {"draw_surface_general", draw_surface_general, 15},
    {"draw_surface_tiled", draw_surface_tiled, 3},
    {"draw_surface_tiled_ext", draw_surface_tiled_ext, 7},
    {"surface_save", surface_save, 2},
    {"surface_save_part", surface_save_part, 6},
    {"surface_getpixel", surface_getpixel, 3},
    {"surface_copy", surface_copy, 4},
    {"surface_copy_part", surface_copy_part, 8},
};
const size_t kSurfaceFunctionCount = std::size(kSurfaceFunctions);

}  // namespace vorlan::gfxfn
