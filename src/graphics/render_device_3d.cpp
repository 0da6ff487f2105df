// The device's transforms and its 3D states: depth, lights, shading,
// culling and fog, each pushed to the shader when the next batch is drawn.
#include <epoxy/gl.h>

#include <cmath>

#include "graphics/render_device.h"

namespace vorlan {

namespace {

// The depth range of the room: the eye stands 16000 in front of depth 0
// and sees up to 32000 away.
constexpr double kNear = 1;
constexpr double kFar = 32000;
constexpr double kEyeDistance = 16000;

void ToFloats(const double* in, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

}  // namespace

void CRenderDevice::SetDepthMode(bool use3D, bool hidden) {
  if (use3D == depth3D_ && hidden == hidden_) return;
  Flush();
  if (use3D != depth3D_) projectionDirty_ = true;
  depth3D_ = use3D;
  hidden_ = hidden;
  ApplyRasterState();
}

void CRenderDevice::SetLighting(bool on) {
  if (on == lighting_) return;
  Flush();
  lighting_ = on;
  ApplyRasterState();
}

void CRenderDevice::SetFlatShading(bool flat) {
  if (flat == flat_) return;
  Flush();
  flat_ = flat;
  ApplyRasterState();
}

void CRenderDevice::SetCulling(bool on) {
  if (on == culling_) return;
  Flush();
  culling_ = on;
  ApplyRasterState();
}

void CRenderDevice::SetFog(bool on, uint32_t argb, double start, double end) {
  // Fog over a range that is not a number would tint everything at random.
  if (!std::isfinite(start) || !std::isfinite(end)) on = false;
  if (on == fog_ && argb == fogColor_ && start == fogStart_ && end == fogEnd_) return;
  Flush();
  fog_ = on;
  fogColor_ = argb;
  fogStart_ = start;
  fogEnd_ = end;
  ApplyRasterState();
}

void CRenderDevice::SetLight(int32_t index, const RLight& light) {
  if (index < 0) return;
  Flush();
  lights_[index] = light;
  lightsDirty_ = true;
}

void CRenderDevice::EnableLight(int32_t index, bool on) {
  if (index < 0) return;
  Flush();
  if (on && lights_.find(index) == lights_.end()) lights_[index] = RLight{};
  if (on)
    lightOn_[index] = true;
  else
    lightOn_.erase(index);
  lightsDirty_ = true;
}

void CRenderDevice::SetWorld(const RMatrix4& world) {
  if (world == world_) return;
  Flush();
  world_ = world;
  worldIdentity_ = world == MatrixIdentity();
  projectionDirty_ = true;
}

void CRenderDevice::SetViewMatrix(const RMatrix4& view) {
  Flush();
  viewMatrix_ = view;
  roomView_ = false;
  projectionDirty_ = true;
}

void CRenderDevice::SetProjectionMatrix(const RMatrix4& projection) {
  Flush();
  projectionMatrix_ = projection;
  roomView_ = false;
  projectionDirty_ = true;
}

void CRenderDevice::SetViewProjection(double x, double y, double w, double h, double angle, bool perspective) {
  if (roomView_ && perspective == roomPerspective_ && x == view_[0] && y == view_[1] && w == view_[2] &&
      h == view_[3] && angle == view_[4])
    return;
  Flush();
  view_[0] = x;
  view_[1] = y;
  view_[2] = w;
  view_[3] = h;
  view_[4] = angle;
  roomView_ = true;
  roomPerspective_ = perspective;
  const double a = -angle * M_PI / 180.0;
  const double cx = x + w / 2, cy = y + h / 2;
  const double ww = w == 0 ? 1 : w, hh = h == 0 ? 1 : h;
  if (perspective) {
    viewMatrix_ = MatrixLookAtLH(cx, cy, -ww, cx, cy, 0, std::sin(a), std::cos(a), 0);
    // The height is negative, as in the flat view, so that the room's y
    // runs down the screen.
    projectionMatrix_ = MatrixPerspectiveLH(1, -hh / ww, kNear, kFar);
  } else {
    viewMatrix_ = MatrixLookAtLH(cx, cy, -kEyeDistance, cx, cy, 0, std::sin(a), std::cos(a), 0);
    projectionMatrix_ = MatrixOrthoLH(ww, -hh, kNear, kFar);
  }
  projectionDirty_ = true;
}

void CRenderDevice::ApplyProjection() {
  const double hx = vpW_ > 0 ? 1.0 / vpW_ : 0;
  const double hy = vpH_ > 0 ? 1.0 / vpH_ : 0;
  RMatrix4 m;
  if (roomView_ && !roomPerspective_) {
    // The flat view in closed form (look-at from the view centre with the
    // up vector turned by the angle, orthographic w x -h), in GL's terms:
    // the y axis flipped (top row first in memory) and everything moved by
    // half a pixel of the viewport.
    const double w = view_[2] == 0 ? 1 : view_[2];
    const double h = view_[3] == 0 ? 1 : view_[3];
    const double cx = view_[0] + view_[2] / 2;
    const double cy = view_[1] + view_[3] / 2;
    const double a = view_[4] * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Depth only counts in 3D mode; the flat picture keeps every z at 0.
    const double zs = depth3D_ ? 2 / (kFar - kNear) : 0;
    const double zt = depth3D_ ? 2 * (kEyeDistance - kNear) / (kFar - kNear) - 1 : 0;
    const double g[16] = {
        2 * c / w,  2 * s / w, 0,  -(2 / w) * (c * cx + s * cy) + hx,
        -2 * s / h, 2 * c / h, 0,  (2 / h) * (s * cx - c * cy) + hy,
        0,          0,         zs, zt,
        0,          0,         0,  1,
    };
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m.at(i, j) = g[4 * j + i];
  } else {
    // Direct3D's clip space to GL's: y flipped as above, half a pixel,
    // depth from 0..1 to -1..1.
    m = MatrixMultiply(viewMatrix_, projectionMatrix_);
    for (int i = 0; i < 4; ++i) {
      const double x = m.at(i, 0), y = m.at(i, 1), z = m.at(i, 2), w = m.at(i, 3);
      m.at(i, 0) = x + hx * w;
      m.at(i, 1) = -y + hy * w;
      m.at(i, 2) = 2 * z - w;
    }
  }
  if (!worldIdentity_) m = MatrixMultiply(world_, m);
  const RMatrix4 eye = worldIdentity_ ? viewMatrix_ : MatrixMultiply(world_, viewMatrix_);
  transformFinite_ = MatrixFinite(m) && MatrixFinite(eye);
  projectionDirty_ = false;
  if (!ready_) return;
  float f[16];
  ToFloats(m.m.data(), f, 16);
  glUseProgram(flatProgram_);
  glUniformMatrix4fv(flat_u_.Projection, 1, GL_FALSE, f);
  glUseProgram(program_);
  glUniformMatrix4fv(full_u_.Projection, 1, GL_FALSE, f);
  ToFloats(world_.m.data(), f, 16);
  glUniformMatrix4fv(uWorld_, 1, GL_FALSE, f);
  const std::array<double, 9> normals = NormalMatrix(world_);
  ToFloats(normals.data(), f, 9);
  glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, f);
  glUniform4f(uEyeDepth_, static_cast<float>(eye.at(0, 2)), static_cast<float>(eye.at(1, 2)),
              static_cast<float>(eye.at(2, 2)), static_cast<float>(eye.at(3, 2)));
}

void CRenderDevice::ApplyLights() {
  lightsDirty_ = false;
  if (!ready_) return;
  float pos[4 * kMaxActiveLights] = {}, dir[3 * kMaxActiveLights] = {}, col[3 * kMaxActiveLights] = {},
        att[3 * kMaxActiveLights] = {};
  int n = 0;
  for (const auto& [index, on] : lightOn_) {
    if (n == kMaxActiveLights) break;
    const RLight& l = lights_[index];
    const double d = std::sqrt(l.Dx * l.Dx + l.Dy * l.Dy + l.Dz * l.Dz);
    const double values[] = {l.X, l.Y, l.Z, l.R, l.G, l.B, l.Range, l.Att0, l.Att1, d};
    bool finite = true;
    for (double v : values) finite = finite && std::isfinite(v);
    const bool point = l.Type == 1;
    // A light with no direction or with values that are not numbers
    // lights nothing.
    if (!finite || (!point && d == 0)) continue;
    const double p[4] = {l.X, l.Y, l.Z, point ? 1.0 : 0.0};
    ToFloats(p, pos + 4 * n, 4);
    const double towards[3] = {point ? 0 : -l.Dx / d, point ? 0 : -l.Dy / d, point ? 0 : -l.Dz / d};
    ToFloats(towards, dir + 3 * n, 3);
    const double c[3] = {l.R, l.G, l.B};
    ToFloats(c, col + 3 * n, 3);
    const double a[3] = {l.Range, l.Att0, l.Att1};
    ToFloats(a, att + 3 * n, 3);
    ++n;
  }
  glUseProgram(program_);
  glUniform1i(uLightCount_, n);
  glUniform4fv(uLightPosition_, kMaxActiveLights, pos);
  glUniform3fv(uLightDirection_, kMaxActiveLights, dir);
  glUniform3fv(uLightColor_, kMaxActiveLights, col);
  glUniform3fv(uLightAttenuation_, kMaxActiveLights, att);
}

void CRenderDevice::ApplyRasterState() {
  if (!ready_) return;
  if (depth3D_ && hidden_)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  // Render targets keep their top row first, so what the player sees as
  // counter-clockwise is clockwise to GL: its back faces.
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  if (culling_)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  // Flat shading takes a triangle's first vertex. Only then: the rasteriser
  // orders a triangle's corners by this choice, which moves edge pixels of
  // flat pictures by a rounding step.
  glProvokingVertex(flat_ ? GL_FIRST_VERTEX_CONVENTION : GL_LAST_VERTEX_CONVENTION);
  glUseProgram(program_);
  glUniform1i(uLighting_, lighting_ ? 1 : 0);
  glUniform1i(uFlat_, flat_ ? 1 : 0);
  glUniform1i(uFog_, fog_ ? 1 : 0);
  glUniform3f(uFogColor_, ((fogColor_ >> 16) & 255) / 255.0f, ((fogColor_ >> 8) & 255) / 255.0f,
              (fogColor_ & 255) / 255.0f);
  glUniform2f(uFogRange_, static_cast<float>(fogStart_), static_cast<float>(fogEnd_));
}

void CRenderDevice::ClearDepth() {
  if (!ready_) return;
  Flush();
  glEnable(GL_SCISSOR_TEST);
  glScissor(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

RRenderState Flat2D(RRenderState s) {
  s.Depth3D = s.Hidden = s.Lighting = s.Fog = s.Culling = s.Flat = false;
  s.World = MatrixIdentity();
  return s;
}

RRenderState CRenderDevice::State() const {
  RRenderState s;
  s.BlendSrc = blendSrc_;
  s.BlendDest = blendDest_;
  s.Linear = linear_;
  s.Repeat = repeat_;
  s.Modulate = modulate_;
  s.VpX = vpX_;
  s.VpY = vpY_;
  s.VpW = vpW_;
  s.VpH = vpH_;
  s.Depth3D = depth3D_;
  s.Hidden = hidden_;
  s.Lighting = lighting_;
  s.Flat = flat_;
  s.Culling = culling_;
  s.Fog = fog_;
  s.FogColor = fogColor_;
  s.FogStart = fogStart_;
  s.FogEnd = fogEnd_;
  s.RoomView = roomView_;
  s.RoomPerspective = roomPerspective_;
  for (int i = 0; i < 5; ++i) s.View[i] = view_[i];
  s.ViewMatrix = viewMatrix_;
  s.ProjectionMatrix = projectionMatrix_;
  s.World = world_;
  return s;
}

void CRenderDevice::SetState(const RRenderState& s) {
  Flush();
  SetBlend(s.BlendSrc, s.BlendDest);
  linear_ = s.Linear;
  repeat_ = s.Repeat;
  modulate_ = s.Modulate;
  SetViewport(s.VpX, s.VpY, s.VpW, s.VpH);
  depth3D_ = s.Depth3D;
  hidden_ = s.Hidden;
  lighting_ = s.Lighting;
  flat_ = s.Flat;
  culling_ = s.Culling;
  fog_ = s.Fog;
  fogColor_ = s.FogColor;
  fogStart_ = s.FogStart;
  fogEnd_ = s.FogEnd;
  roomView_ = s.RoomView;
  roomPerspective_ = s.RoomPerspective;
  for (int i = 0; i < 5; ++i) view_[i] = s.View[i];
  viewMatrix_ = s.ViewMatrix;
  projectionMatrix_ = s.ProjectionMatrix;
  world_ = s.World;
  worldIdentity_ = world_ == MatrixIdentity();
  projectionDirty_ = true;
  ApplyRasterState();
}

}  // namespace vorlan
