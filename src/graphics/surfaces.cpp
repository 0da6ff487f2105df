/*
 * Keeps a list of off-screen pictures, each pairing a render-target texture from the texture table
 * with the size asked for, and lets drawing go into one of them at a time. Callers hold the slot
 * index, so freeing blanks a slot for reuse and leaves the other indices alone. The current target
 * is shared state: -1 means the back buffer, and switching also sets the device's viewport and
 * projection. Reads and copies clip their rectangle first and then work on the framebuffers of the
 * textures.
 */
#include "graphics/surfaces.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "graphics/display.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"

namespace vorlan {

int32_t CSurfaces::CreateSurface(int32_t w, int32_t h) {
  if (!display_.HasDevice()) return -1;
  // The texture is made before a slot is chosen, so a failure leaves the list as it was.
  const int32_t tex = textures_.CreateTexture(w, h, true);
  if (tex < 0) return -1;
  // The lowest free slot is taken: with 0 and 2 in use, the new surface becomes 1.
  int32_t id = 0;
  while (id < static_cast<int32_t>(surfaces_.size()) && surfaces_[id].InUse) ++id;
  if (id == static_cast<int32_t>(surfaces_.size())) surfaces_.emplace_back();
  // The size asked for is kept even when the device's limit made the texture smaller, which is why
  // CopyPart clips against the texture too.
  surfaces_[id] = RSurface{tex, w, h, true};
  return id;
}

void CSurfaces::FreeSurface(int32_t id) {
  if (!Exists(id)) return;
  if (target_ == id) ResetTarget();
  textures_.FreeTexture(surfaces_[id].Texture);
  surfaces_[id] = RSurface{};
}

void CSurfaces::FreeAllSurfaces() {
  // The target must not outlive its texture: drawing would go nowhere.
  if (target_ >= 0) ResetTarget();
  for (int32_t id = 0; id < static_cast<int32_t>(surfaces_.size()); ++id) FreeSurface(id);
}

bool CSurfaces::SetTarget(int32_t id) {
  if (!display_.HasDevice() || !Exists(id)) return false;
  // Already the target: viewport and projection stay as they are, even if changed since.
  if (target_ == id) return true;
  const RTexture* t = textures_.Get(surfaces_[id].Texture);
  // Tested before the old target is given up, so a refused call changes nothing.
  if (t == nullptr || t->Framebuffer == 0) return false;
  if (target_ >= 0) ResetTarget();
  const RSurface& s = surfaces_[id];
  device_.SetRenderTarget(t->Framebuffer, t->TextureWidth, t->TextureHeight, false);
  // The view covers the size asked for, not the texture: a 100 x 60 surface in a 128 x 64 texture
  // leaves the padding outside.
  device_.SetViewport(0, 0, s.Width, s.Height);
  device_.SetViewProjection(0, 0, s.Width, s.Height, 0);
  target_ = id;
  return true;
}

bool CSurfaces::ResetTarget() {
  if (!display_.HasDevice() || target_ < 0) return false;
  display_.TargetBackBuffer();
  device_.SetViewport(0, 0, display_.DrawWidth, display_.DrawHeight);
  device_.SetViewProjection(0, 0, display_.DrawWidth, display_.DrawHeight, 0);
  target_ = -1;
  return true;
}

std::optional<TBitmap32> CSurfaces::ReadSurface(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!display_.HasDevice() || !Exists(id)) return std::nullopt;
  const RSurface& s = surfaces_[id];
  const RTexture* t = textures_.Get(s.Texture);
  if (t == nullptr) return std::nullopt;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // With a width of 100, x = 90 and w = 20 leave 10 columns; x = 120 leaves -20, which ends as no
  // bitmap.
  w = static_cast<int32_t>(std::min<int64_t>(w, int64_t{s.Width} - x));
  h = static_cast<int32_t>(std::min<int64_t>(h, int64_t{s.Height} - y));
  if (w < 1 || h < 1) return std::nullopt;
  TBitmap32 out(w, h);
  if (!device_.ReadPixels(t->Framebuffer, t->TextureWidth, t->TextureHeight, x, y, w, h, out.Pixels()))
    return std::nullopt;
  return out;
}

bool CSurfaces::GetPixel(int32_t id, int32_t x, int32_t y, uint32_t& argb) {
  const RSurface* s = Get(id);
  // Outside the surface there is no pixel (rather than the clipped corner).
  if (s == nullptr || x < 0 || y < 0 || x >= s->Width || y >= s->Height) return false;
  std::optional<TBitmap32> px = ReadSurface(id, x, y, 1, 1);
  if (!px) return false;
  argb = px->At(0, 0);
  return true;
}

bool CSurfaces::CopyPart(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys, int32_t ws,
                         int32_t hs) {
  if (!Exists(dest) || !Exists(source)) return false;
  // Only a missing surface counts as failure; without a device, or with nothing left after
  // clipping, the copy is simply empty.
  if (!display_.HasDevice()) return true;
  const RSurface& d = surfaces_[dest];
  const RSurface& s = surfaces_[source];
  // 64 bits, so that sums of extreme coordinates cannot overflow while clipping.
  int64_t X = x, Y = y, XS = xs, YS = ys, WS = ws, HS = hs;
  // Columns cut at the source's left move the destination along: xs = -5, ws = 20, x = 10 become
  // 0, 15 and 15.
  if (XS < 0) {
    WS += XS;
    X -= XS;
    XS = 0;
  }
  if (YS < 0) {
    HS += YS;
    Y -= YS;
    YS = 0;
  }
  WS = std::min<int64_t>(WS, s.Width - XS);
  HS = std::min<int64_t>(HS, s.Height - YS);
  // Cutting at the destination's left raises XS by as much as it lowers WS, so the right edge
  // already clipped to the source still holds.
  if (X < 0) {
    WS += X;
    XS -= X;
    X = 0;
  }
  if (Y < 0) {
    HS += Y;
    YS -= Y;
    Y = 0;
  }
  WS = std::min<int64_t>(WS, d.Width - X);
  HS = std::min<int64_t>(HS, d.Height - Y);
  if (WS < 1 || HS < 1) return true;
  const RTexture* dt = textures_.Get(d.Texture);
  const RTexture* st = textures_.Get(s.Texture);
  if (dt == nullptr || st == nullptr) return true;
  // Keep inside the textures the device really made.
  WS = std::min<int64_t>({WS, st->TextureWidth - XS, dt->TextureWidth - X});
  HS = std::min<int64_t>({HS, st->TextureHeight - YS, dt->TextureHeight - Y});
  if (WS < 1 || HS < 1) return true;
  // Batched drawing must reach both surfaces before their pixels are copied.
  device_.Flush();
  if (dest != source) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, st->Framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dt->Framebuffer);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    // Both rectangles have the same size, so pixels are copied one to one without scaling.
    glBlitFramebuffer(static_cast<GLint>(XS), static_cast<GLint>(YS), static_cast<GLint>(XS + WS),
                      static_cast<GLint>(YS + HS), static_cast<GLint>(X), static_cast<GLint>(Y),
                      static_cast<GLint>(X + WS), static_cast<GLint>(Y + HS), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    // A copy within one surface may overlap: go through memory.
    std::vector<uint32_t> buffer(static_cast<size_t>(WS) * HS);
    device_.ReadPixels(st->Framebuffer, st->TextureWidth, st->TextureHeight, static_cast<int32_t>(XS),
                       static_cast<int32_t>(YS), static_cast<int32_t>(WS), static_cast<int32_t>(HS),
                       buffer.data());
    glBindTexture(GL_TEXTURE_2D, dt->Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(X), static_cast<GLint>(Y), static_cast<GLsizei>(WS),
                    static_cast<GLsizei>(HS), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buffer.data());
  }
  device_.RestoreTarget();
  return true;
}

}  // namespace vorlan
