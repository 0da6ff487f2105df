/*
 * Owns the OpenGL textures of the program's pictures and hands out small integer indices for them.
 * Creation rounds the size up to powers of two, clears the texture and, for render targets,
 * attaches a framebuffer; the bitmap and alpha loaders then go through FillTexture to upload
 * pixels. Freeing blanks the slot, so other indices stay valid and the next creation may reuse it.
 * Filling and freeing flush the device first, because batched drawing may still refer to the
 * texture.
 */
#include "graphics/texture_table.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "graphics/render_device.h"

namespace vorlan {

// 100 becomes 128. The result is cut to the limit: with a maximum of 3000, a side of 2500 doubles
// to 4096 and comes back as 3000.
int32_t TextureSideFor(int32_t n, int32_t max) {
  int32_t side = 1;
  while (side < n && side < max) side *= 2;
  return std::min(side, std::max(max, 1));
}

CTextureTable::~CTextureTable() { Clear(); }

int32_t CTextureTable::CreateTexture(int32_t width, int32_t height, bool renderTarget) {
  if (!device_.Ready() || width < 1 || height < 1) return -1;
  const int32_t max = device_.MaxTextureSize();
  const int32_t tw = TextureSideFor(width, max);
  const int32_t th = TextureSideFor(height, max);
  // Multiplied in 64 bits, since two large sides can exceed 32.
  if (int64_t{tw} * th > kMaxBitmapPixels) return -1;

  // Only picks the index; the slot is filled after every OpenGL step has succeeded, so a failure
  // leaves the table unchanged.
  int32_t id = 0;
  while (id < Count() && entries_[id].InUse) ++id;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Only level 0 is supplied. Without this limit, a mipmapping filter would treat the texture as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Start from transparent black rather than whatever memory held: the
  // padding is then the same on every machine.
  std::vector<uint32_t> zeros(static_cast<size_t>(tw) * th, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // This format pair reads each 32-bit value as 0xAARRGGBB whatever the byte order of the machine.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zeros.data());
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &tex);
    return -1;
  }
  GLuint fbo = 0;
  if (renderTarget) {
    glGenFramebuffers(1, &fbo);
    GLint previous = 0;
    // Remembered and bound again below, so that making a texture does not divert drawing in
    // progress.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &tex);
      return -1;
    }
  }
  if (id == Count()) entries_.emplace_back();
  RTexture& e = entries_[id];
  e.Texture = tex;
  e.Framebuffer = fbo;
  // Smaller than asked when the device's limit cut the texture; FillTexture expects exactly this
  // many pixels per row.
  e.ImageWidth = std::min(width, tw);
  e.ImageHeight = std::min(height, th);
  e.TextureWidth = tw;
  e.TextureHeight = th;
  e.InUse = true;
  e.RenderTarget = renderTarget;
  return id;
}

bool CTextureTable::FillTexture(int32_t id, const uint32_t* pixels) {
  if (!TextureExists(id) || pixels == nullptr) return false;
  const RTexture& e = entries_[id];
  // One column and one row more than the image, where the texture has room, repeat its edge so
  // that filtering there does not mix in the transparent padding. A 3 x 3 image in a 4 x 4 texture
  // uploads 4 x 4; a 4 x 4 image has no room and needs none.
  const int32_t cw = std::min(e.ImageWidth + 1, e.TextureWidth);
  const int32_t ch = std::min(e.ImageHeight + 1, e.TextureHeight);
  std::vector<uint32_t> buffer(static_cast<size_t>(cw) * ch);
  for (int32_t y = 0; y < ch; ++y) {
    // The extra row reads the last image row again.
    const uint32_t* src = pixels + static_cast<size_t>(std::min(y, e.ImageHeight - 1)) * e.ImageWidth;
    uint32_t* dst = buffer.data() + static_cast<size_t>(y) * cw;
    std::copy(src, src + e.ImageWidth, dst);
    if (cw > e.ImageWidth) dst[e.ImageWidth] = src[e.ImageWidth - 1];
  }
  device_.Flush();  // a batch may still draw the old contents
  glBindTexture(GL_TEXTURE_2D, e.Texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cw, ch, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buffer.data());
  return glGetError() == GL_NO_ERROR;
}

int32_t CTextureTable::TextureFromBitmap(const TBitmap32& image) {
  if (image.Empty()) return -1;
  int32_t id = CreateTexture(image.Width(), image.Height(), false);
  if (id < 0) return -1;
  const RTexture& e = entries_[id];
  bool ok;
  // Only a cut width changes the distance between rows. If just the height was cut, the bitmap's
  // own pixels serve and the lower rows go unread.
  if (e.ImageWidth == image.Width()) {
    ok = FillTexture(id, image.Pixels());
  } else {
    // The device cut the picture: hand over its left part only.
    std::vector<uint32_t> cut(static_cast<size_t>(e.ImageWidth) * e.ImageHeight);
    for (int32_t y = 0; y < e.ImageHeight; ++y)
      std::copy(image.Row(y), image.Row(y) + e.ImageWidth, cut.data() + static_cast<size_t>(y) * e.ImageWidth);
    ok = FillTexture(id, cut.data());
  }
  if (!ok) {
    FreeTexture(id);
    return -1;
  }
  return id;
}

int32_t CTextureTable::TextureFromAlpha(int32_t width, int32_t height, const uint8_t* alpha) {
  if (width < 1 || height < 1 || alpha == nullptr) return -1;
  TBitmap32 image(width, height);
  uint32_t* p = image.Pixels();
  const size_t n = static_cast<size_t>(width) * height;
  // White with the coverage in the top byte: 0x80 becomes 0x80FFFFFF.
  for (size_t i = 0; i < n; ++i) p[i] = (uint32_t{alpha[i]} << 24) | 0xFFFFFFu;
  return TextureFromBitmap(image);
}

void CTextureTable::FreeTexture(int32_t id) {
  if (!TextureExists(id)) return;
  RTexture& e = entries_[id];
  device_.Flush();
  if (e.Framebuffer != 0) glDeleteFramebuffers(1, &e.Framebuffer);
  glDeleteTextures(1, &e.Texture);
  // Resetting the entry also clears InUse, so freeing the same index again does nothing.
  e = RTexture{};
}

void CTextureTable::Clear() {
  for (int32_t id = 0; id < Count(); ++id) FreeTexture(id);
  entries_.clear();
}

}  // namespace vorlan
