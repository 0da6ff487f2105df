// Drawing state, clearing and the user-built primitives.
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/texture_table.h"

namespace vorlan {

// Keeps the current colour, alpha, depth and blend pair, and turns point lists into the separate
// points, lines and triangles the device's batch takes. State setters work without a device, while
// clearing and finishing a primitive do nothing until there is one. A user-built primitive runs
// from begin through its vertices to end: vertices collect in a fixed buffer, and only the end
// call reserves batch space and writes there. Strips and fans are expanded by repeating shared
// vertices, and a null reservation drops the shape.
CDraw::CDraw(CRenderDevice& device, CTextureTable& textures, Display& display)
    : device_(device), textures_(textures), display_(display) {
  scratch_.resize(512);
  primVertices_.resize(kMaxPrimitiveVertices);
  // Zero differs from every precision the setter can arrive at, so the call below cannot return
  // early and the tables get filled.
  precision_ = 0;
  SetCirclePrecision(24);
}

bool CDraw::Ready() const { return display_.HasDevice(); }

RVertex CDraw::V(double x, double y, uint32_t c) const {
  return RVertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(DrawDepth), c, 0.0f, 0.0f};
}

uint32_t CDraw::WithAlpha(int32_t color) const { return DeviceColor(color, DrawAlpha); }

void CDraw::SetColor(int32_t color) { DrawColor = DeviceColor(color, DrawAlpha); }

void CDraw::SetAlpha(double alpha) {
  // Written as a negated test so that NaN also becomes 0.
  if (!(alpha >= 0)) alpha = 0;
  if (alpha > 1) alpha = 1;
  DrawAlpha = alpha;
  // Only the top byte changes: alpha 0.2 gives 51, so 0xFF123456 becomes 0x33123456.
  DrawColor = (DrawColor & 0xFFFFFFu) | (static_cast<uint32_t>(RoundToInt(alpha * 255)) << 24);
}

int32_t CDraw::GetColor() const { return ColorOfDevice(DrawColor); }

void CDraw::SetBlendMode(int32_t mode) {
  switch (mode) {
    case 1: SetBlendModeExt(5, 2); break;
    case 2: SetBlendModeExt(5, 4); break;
    case 3: SetBlendModeExt(1, 4); break;
    default: SetBlendModeExt(5, 6); break;
  }
}

void CDraw::SetBlendModeExt(int32_t src, int32_t dest) {
  // Stored even without a device, so the choice is not lost.
  display_.States.BlendSrc = src;
  display_.States.BlendDest = dest;
  if (Ready()) device_.SetBlend(src, dest);
}

void CDraw::SetDrawDepth(double z) { DrawDepth = display_.Use3D ? std::clamp(z, -16000.0, 16000.0) : 0.0; }

void CDraw::SetCirclePrecision(int32_t precision) {
  precision = std::clamp(precision, 4, 64);
  // 30 becomes 28; the clamp to at least 4 keeps the result above zero.
  precision -= precision % 4;
  if (precision == precision_) return;
  precision_ = precision;
  // One extra entry repeats the starting angle, so an outline can close without wrapping the
  // index.
  cos_.resize(precision + 1);
  sin_.resize(precision + 1);
  for (int32_t i = 0; i <= precision; ++i) {
    const double a = 2 * M_PI * i / precision;
    cos_[i] = std::cos(a);
    sin_[i] = std::sin(a);
  }
}

void CDraw::Clear(int32_t color, double alpha) {
  if (!Ready()) return;
  device_.Clear(DeviceColor(color, alpha));
}

// ---------------------------------------------------------------- batch helpers

void CDraw::AddLineStrip(const RVertex* v, int32_t n) {
  if (n < 2) return;
  // Each inner point is written twice: 4 points make 3 lines, 6 vertices.
  RVertex* out = device_.Reserve(PrimClass::Lines, 0, 2 * (n - 1));
  if (out == nullptr) return;
  for (int32_t i = 0; i + 1 < n; ++i) {
    *out++ = v[i];
    *out++ = v[i + 1];
  }
}

void CDraw::AddFan(const RVertex* v, int32_t n) {
  if (n < 3) return;
  RVertex* out = device_.Reserve(PrimClass::Triangles, 0, 3 * (n - 2));
  if (out == nullptr) return;
  for (int32_t i = 1; i + 1 < n; ++i) {
    *out++ = v[0];
    *out++ = v[i];
    *out++ = v[i + 1];
  }
}

// ---------------------------------------------------------------- primitives

void CDraw::PrimitiveBegin(int32_t kind, int32_t texture) {
  primKind_ = kind;
  primTexture_ = texture;
  primCount_ = 0;
}

void CDraw::Vertex(double x, double y, uint32_t color, double u, double v) {
  // Vertices beyond the buffer's 1001 are dropped; the earlier ones still draw.
  if (primCount_ >= kMaxPrimitiveVertices) return;
  primVertices_[primCount_++] = RVertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(DrawDepth),
                                        color, static_cast<float>(u), static_cast<float>(v)};
}

void CDraw::PrimitiveEnd() {
  if (primKind_ < 1 || primKind_ > 6 || !Ready()) return;
  const int32_t n = primCount_;
  int32_t prims = 0;
  switch (primKind_) {
    case 1: prims = n; break;
    case 2: prims = n / 2; break;
    case 3: prims = n - 1; break;
    case 4: prims = n / 3; break;
    default: prims = n - 2; break;
  }
  // Also catches negative counts, such as a strip with one vertex.
  if (prims < 1) return;
  const RTexture* t = textures_.Get(primTexture_);
  const uint32_t tex = t != nullptr ? t->Texture : 0;
  const RVertex* v = primVertices_.data();
  RVertex* out = nullptr;
  switch (primKind_) {
    case 1:
      out = device_.Reserve(PrimClass::Points, tex, prims);
      if (out) std::copy(v, v + prims, out);
      break;
    case 2:
      out = device_.Reserve(PrimClass::Lines, tex, 2 * prims);
      // Leftover vertices are ignored: 5 vertices make 2 lines and copy 4.
      if (out) std::copy(v, v + 2 * prims, out);
      break;
    case 3:
      out = device_.Reserve(PrimClass::Lines, tex, 2 * prims);
      if (out)
        for (int32_t i = 0; i < prims; ++i) {
          *out++ = v[i];
          *out++ = v[i + 1];
        }
      break;
    case 4:
      out = device_.Reserve(PrimClass::Triangles, tex, 3 * prims);
      if (out) std::copy(v, v + 3 * prims, out);
      break;
    // Each vertex after the second closes a triangle with the two before it: 5 vertices give
    // 0-1-2, 1-2-3 and 2-3-4.
    case 5:
      out = device_.Reserve(PrimClass::Triangles, tex, 3 * prims);
      if (out)
        for (int32_t i = 0; i < prims; ++i) {
          *out++ = v[i];
          *out++ = v[i + 1];
          *out++ = v[i + 2];
        }
      break;
    // All triangles share vertex 0; with 5 vertices the last is 0-3-4.
    case 6:
      out = device_.Reserve(PrimClass::Triangles, tex, 3 * prims);
      if (out)
        for (int32_t i = 1; i <= prims; ++i) {
          *out++ = v[0];
          *out++ = v[i];
          *out++ = v[i + 1];
        }
      break;
  }
}

}  // namespace vorlan
