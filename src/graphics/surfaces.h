#pragma once
// Surfaces: pictures the game draws into and then draws like sprites; a
// render-target texture of the texture table plus the size asked for. Every
// device reset frees them all.
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan {

class CRenderDevice;
class CTextureTable;
class Display;

struct RSurface {
  int32_t Texture = -1;
  int32_t Width = 0;
  int32_t Height = 0;
  bool InUse = false;
};

class CSurfaces {
 public:
  CSurfaces(CRenderDevice& device, CTextureTable& textures, Display& display)
      : device_(device), textures_(textures), display_(display) {}

  // The new index, or -1 when no texture could be made (nothing is kept).
  int32_t CreateSurface(int32_t w, int32_t h);
  // Drawing goes back to the screen first when it is the target.
  void FreeSurface(int32_t id);
  // Before a device reset: the target goes back to the screen, then every
  // surface is freed.
  void FreeAllSurfaces();
  bool Exists(int32_t id) const {
    return id >= 0 && id < static_cast<int32_t>(surfaces_.size()) && surfaces_[id].InUse;
  }
  const RSurface* Get(int32_t id) const { return Exists(id) ? &surfaces_[id] : nullptr; }

  bool SetTarget(int32_t id);
  // False when no surface was the target.
  bool ResetTarget();
  int32_t TargetSurface() const { return target_; }

  // The rectangle (clipped to the surface), top row first; none when
  // nothing remains.
  std::optional<TBitmap32> ReadSurface(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  // The pixel at (x, y); false outside the surface.
  bool GetPixel(int32_t id, int32_t x, int32_t y, uint32_t& argb);
  // Copies without blending, clipped to both surfaces. False when either
  // does not exist.
  bool CopyPart(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys, int32_t ws,
                int32_t hs);

 private:
  CRenderDevice& device_;
  CTextureTable& textures_;
  Display& display_;
  std::vector<RSurface> surfaces_;
  int32_t target_ = -1;
};

}  // namespace vorlan
