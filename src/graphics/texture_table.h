#pragma once
// The texture table: every picture the game draws lives here as a GL
// texture, found by its index. Ids are reused (creation takes the first free
// entry) and only the device's re-creation empties the table.
#include <cstdint>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan {

class CRenderDevice;

struct RTexture {
  uint32_t Texture = 0;      // GL name
  uint32_t Framebuffer = 0;  // GL name, render targets only
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  int32_t TextureWidth = 0;
  int32_t TextureHeight = 0;
  bool InUse = false;
  bool RenderTarget = false;
};

// The smallest power of two at least n (1 for n < 1), capped at `max`.
int32_t TextureSideFor(int32_t n, int32_t max);

class CTextureTable {
 public:
  explicit CTextureTable(CRenderDevice& device) : device_(device) {}
  ~CTextureTable();
  CTextureTable(const CTextureTable&) = delete;
  CTextureTable& operator=(const CTextureTable&) = delete;

  // Each side rounded up to a power of two (cut to the device's largest
  // size; the picture is then cut too). A size below 1 x 1 gives no texture
  // (-1): there is nothing to draw. Render targets get a framebuffer and
  // start transparent black.
  int32_t CreateTexture(int32_t width, int32_t height, bool renderTarget);
  // Loads `pixels` (ImageWidth x ImageHeight, TBitmap32 layout) into the
  // top-left corner, repeating the last column and row once more into the
  // padding so that filtering at the picture's right and bottom edges never
  // reads outside it.
  bool FillTexture(int32_t id, const uint32_t* pixels);
  // -1 for an empty image.
  int32_t TextureFromBitmap(const TBitmap32& image);
  // White pixels with the given alphas (row by row).
  int32_t TextureFromAlpha(int32_t width, int32_t height, const uint8_t* alpha);
  void FreeTexture(int32_t id);
  bool TextureExists(int32_t id) const {
    return id >= 0 && id < static_cast<int32_t>(entries_.size()) && entries_[id].InUse;
  }
  // Null for an id that does not name a texture.
  const RTexture* Get(int32_t id) const { return TextureExists(id) ? &entries_[id] : nullptr; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Releases every texture and empties the table.
  void Clear();

 private:
  CRenderDevice& device_;
  std::vector<RTexture> entries_;
};

}  // namespace vorlan
