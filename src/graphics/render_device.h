#pragma once
// The drawing device on OpenGL 3.3 core: one shader pair that reproduces the
// fixed-function states games rely on, a render target (the back buffer or
// a surface), and a batch that collects every vertex until some state
// changes, then uploads it once and draws it with one call.
//
// Coordinates follow the classic convention the games were made for: pixel
// centres lie on whole numbers. Render targets are stored with their top row
// first, and the projection adds half a pixel so that GL's centres (at .5)
// meet those; with that orientation the rasteriser's tie rule for edges
// through pixel centres is top-left, as the games expect.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/d3d_math.h"

namespace vorlan {

// 24 bytes: position, device colour (A << 24 | R << 16 | G << 8 | B) and
// texture coordinates.
struct RVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(RVertex) == 24);

// 36 bytes, the 3D vertex: position, normal, device colour, texture
// coordinates.
struct RVertex3D {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(RVertex3D) == 36);

// A light as the 3D functions define it: type 1 point, 3 directional;
// colour channels 0..1; a point light reaches `Range` with the attenuation
// 1 / (Att0 + Att1 * distance).
struct RLight {
  int32_t Type = 3;
  double X = 0, Y = 0, Z = 0;
  double Dx = 0, Dy = 0, Dz = 1;
  double R = 1, G = 1, B = 1;
  double Range = 0;
  double Att0 = 0, Att1 = 0;
};
inline constexpr int32_t kMaxActiveLights = 8;

// Everything that decides how the next vertices are drawn, for modules
// that draw something of their own in between (modal pictures, transitions)
// and must leave the game's state as they found it.
struct RRenderState {
  int32_t BlendSrc = 5, BlendDest = 6;
  bool Linear = true, Repeat = false, Modulate = true;
  int32_t VpX = 0, VpY = 0, VpW = 1, VpH = 1;
  bool Depth3D = false, Hidden = false;
  bool Lighting = false, Flat = false, Culling = false;
  bool Fog = false;
  uint32_t FogColor = 0;
  double FogStart = 0, FogEnd = 1;
  bool RoomView = true, RoomPerspective = false;
  double View[5] = {0, 0, 1, 1, 0};
  RMatrix4 ViewMatrix = MatrixIdentity();
  RMatrix4 ProjectionMatrix = MatrixIdentity();
  RMatrix4 World = MatrixIdentity();
};

// The same state with the 3D states off and no world transform: for flat
// pictures drawn over whatever the game left (transitions, modal forms).
RRenderState Flat2D(RRenderState s);

enum class PrimClass : uint8_t { Points, Lines, Triangles };

// Every state the device keeps, for code that draws in between (a modal
// form) and must leave the game's drawing as it found it.
struct RDeviceSnapshot {
  int32_t BlendSrc = 5, BlendDest = 6;
  bool Linear = true, Repeat = false, Modulate = true, KeepAlphaOpaque = true;
  uint32_t Target = 0;
  int32_t TargetW = 0, TargetH = 0;
  int32_t Viewport[4] = {0, 0, 1, 1};
  double View[5] = {0, 0, 1, 1, 0};
  // Depth, lights, fog, culling and the matrices of 3D mode.
  RRenderState Render;
};

// The blend factors of the game language (bm_zero 1 .. bm_src_alpha_sat 11).
inline constexpr int32_t kBlendSrcAlpha = 5;
inline constexpr int32_t kBlendInvSrcAlpha = 6;

class CRenderDevice {
 public:
  CRenderDevice() = default;
  ~CRenderDevice();
  CRenderDevice(const CRenderDevice&) = delete;
  CRenderDevice& operator=(const CRenderDevice&) = delete;

  // Needs a current GL 3.3 context. False when the shaders or buffers
  // cannot be made.
  bool Create();
  void Release();
  bool Ready() const { return ready_; }
  int32_t MaxTextureSize() const { return maxTextureSize_; }

  // --- state; each flushes the batch first when it changes something
  void SetBlend(int32_t src, int32_t dest);
  void SetTextureFilter(bool linear);
  void SetTextureRepeat(bool repeat);
  void SetTextureModulate(bool modulate);
  // 3D mode: drawing depth is a real z. `hidden` (only in 3D mode): the
  // depth test and a test that drops fragments whose alpha is 0.
  void SetDepthMode(bool use3D, bool hidden);
  void SetLighting(bool on);
  // Flat: each triangle takes the colour of its first vertex.
  void SetFlatShading(bool flat);
  // Culls triangles that appear counter-clockwise.
  void SetCulling(bool on);
  // Linear fog over the eye's distance along its view direction.
  void SetFog(bool on, uint32_t argb, double start, double end);
  void SetLight(int32_t index, const RLight& light);
  // Enabling an index never defined defines a white directional light
  // along +z first. The first kMaxActiveLights enabled lights (by index)
  // shine.
  void EnableLight(int32_t index, bool on);
  // The world transform (applies to every vertex, 2D ones too).
  void SetWorld(const RMatrix4& world);
  const RMatrix4& World() const { return world_; }
  // A view and projection of the game's own (d3d_set_projection...).
  void SetViewMatrix(const RMatrix4& view);
  void SetProjectionMatrix(const RMatrix4& projection);
  // Clears the depth buffer (to the far end) in the current viewport.
  void ClearDepth();
  RRenderState State() const;
  void SetState(const RRenderState& state);
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
  void Viewport(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  // The 2D mapping of the room rectangle (x, y, w, h) turned by `angle`
  // degrees (counter-clockwise on the screen) onto the viewport.
  // `perspective`: the 3D view of the room rectangle, seen from in front
  // of it at the distance of its width.
  void SetViewProjection(double x, double y, double w, double h, double angle, bool perspective = false);
  // Binds a framebuffer (a GL name) of the given size as the target.
  // `keepAlphaOpaque`: the alpha channel is not written (the back buffer
  // has no alpha to blend against: its alpha always reads as 1).
  void SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, bool keepAlphaOpaque);
  uint32_t RenderTarget() const { return target_; }

  // --- drawing
  // Room for `count` vertices of that class with that texture (GL name, 0
  // for none); the caller fills all of them. Flushes first when the batch
  // cannot take them. Null when the device is not ready.
  RVertex* Reserve(PrimClass kind, uint32_t texture, int32_t count);
  // The same for 3D vertices. Null also while the transforms are not
  // finite: such a picture is drawn as nothing.
  RVertex3D* Reserve3D(PrimClass kind, uint32_t texture, int32_t count);
  void Flush();
  // Clears the viewport of the current target to a device colour.
  void Clear(uint32_t argb);
  // Reads w x h pixels at (x, y) of a framebuffer of size fbW x fbH, top row
  // first, in TBitmap32 layout. False when the rectangle leaves it.
  bool ReadPixels(uint32_t framebuffer, int32_t fbW, int32_t fbH, int32_t x, int32_t y, int32_t w,
                  int32_t h, uint32_t* out);
  // Binds the current target again after someone else used GL.
  void RestoreTarget();
  RDeviceSnapshot Snapshot() const;
  void Restore(const RDeviceSnapshot& s);

  // Number of draw calls issued since the last reset (for tests and
  // benchmarks of the batching).
  int64_t DrawCalls() const { return drawCalls_; }
  // Benchmarks: batches are built as usual but dropped instead of drawn,
  // to weigh the CPU's part of a frame alone.
  void SetDrawingSuspended(bool suspended) { suspended_ = suspended; }
  void ResetDrawCalls() { drawCalls_ = 0; }

 private:
  void ApplyProjection();
  void ApplyLights();
  void ApplyRasterState();
  void ApplySampler();
  void ApplyBlend();
  bool MakeVertexArray(uint32_t& vao, uint32_t& vbo, bool threeD);
  bool BatchTakes(PrimClass kind, uint32_t texture, int32_t count, bool threeD) const;

  // Where a program keeps the uniforms every batch sets.
  struct RProgramUniforms {
    int32_t Projection = -1, Textured = -1, Modulate = -1, AlphaTest = -1;
  };

  bool ready_ = false;
  uint32_t program_ = 0;      // lights, fog, flat shading, 3D vertices
  uint32_t flatProgram_ = 0;  // everything else
  RProgramUniforms full_u_, flat_u_;
  uint32_t vao_ = 0;
  uint32_t vbo_ = 0;
  uint32_t vao3_ = 0;
  uint32_t vbo3_ = 0;
  uint32_t samplers_[4] = {};
  int32_t uWorld_ = -1, uNormalMatrix_ = -1, uEyeDepth_ = -1;
  int32_t uLighting_ = -1, uLightCount_ = -1, uLightPosition_ = -1, uLightDirection_ = -1;
  int32_t uLightColor_ = -1, uLightAttenuation_ = -1;
  int32_t uFlat_ = -1, uFog_ = -1, uFogColor_ = -1, uFogRange_ = -1;
  int32_t maxTextureSize_ = 2048;

  // Batch.
  std::vector<RVertex> vertices_;
  std::vector<RVertex3D> vertices3_;
  bool batch3D_ = false;
  bool batchRepeat_ = false;
  int32_t count_ = 0;
  PrimClass kind_ = PrimClass::Triangles;
  uint32_t texture_ = 0;
  int32_t vboOffset_ = 0;  // vertices of the buffer in use
  int32_t vbo3Offset_ = 0;

  // State as asked; pushed to GL at flush time.
  int32_t blendSrc_ = kBlendSrcAlpha;
  int32_t blendDest_ = kBlendInvSrcAlpha;
  bool linear_ = true;
  bool repeat_ = false;
  bool modulate_ = true;
  bool keepAlphaOpaque_ = true;
  uint32_t target_ = 0;
  int32_t targetW_ = 0;
  int32_t targetH_ = 0;
  int32_t vpX_ = 0, vpY_ = 0, vpW_ = 1, vpH_ = 1;
  double view_[5] = {0, 0, 1, 1, 0};
  // The transforms came from SetViewProjection (else from the game).
  bool roomView_ = true;
  bool roomPerspective_ = false;
  RMatrix4 viewMatrix_ = MatrixIdentity();
  RMatrix4 projectionMatrix_ = MatrixIdentity();
  RMatrix4 world_ = MatrixIdentity();
  bool worldIdentity_ = true;
  bool transformFinite_ = true;
  bool projectionDirty_ = true;

  bool depth3D_ = false;
  bool hidden_ = false;
  bool lighting_ = false;
  bool flat_ = false;
  bool culling_ = false;
  bool fog_ = false;
  uint32_t fogColor_ = 0;
  double fogStart_ = 0, fogEnd_ = 1;
  std::map<int32_t, RLight> lights_;
  std::map<int32_t, bool> lightOn_;
  bool lightsDirty_ = true;

  int64_t drawCalls_ = 0;
  bool suspended_ = false;
};

}  // namespace vorlan
