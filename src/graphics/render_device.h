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
#include <vector>

namespace vorlan {

// 24 bytes: position, device colour (A << 24 | R << 16 | G << 8 | B) and
// texture coordinates.
struct RVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(RVertex) == 24);

enum class PrimClass : uint8_t { Points, Lines, Triangles };

// Every state the device keeps, for code that draws in between (a modal
// form) and must leave the game's drawing as it found it.
struct RDeviceSnapshot {
  int32_t BlendSrc = 5, BlendDest = 6;
  bool Linear = true, Repeat = false, Modulate = true, AlphaTest = false, KeepAlphaOpaque = true;
  uint32_t Target = 0;
  int32_t TargetW = 0, TargetH = 0;
  int32_t Viewport[4] = {0, 0, 1, 1};
  double View[5] = {0, 0, 1, 1, 0};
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
  // Only for 3D drawing: discards fragments whose alpha is 0.
  void SetAlphaTest(bool on);
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
  void Viewport(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
  // The 2D mapping of the room rectangle (x, y, w, h) turned by `angle`
  // degrees (counter-clockwise on the screen) onto the viewport.
  void SetViewProjection(double x, double y, double w, double h, double angle);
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
  // Appends a triangle fan, strip, line strip etc. already expanded.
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
  void ResetDrawCalls() { drawCalls_ = 0; }

 private:
  void ApplyProjection();
  void ApplySampler();
  void ApplyBlend();

  bool ready_ = false;
  uint32_t program_ = 0;
  uint32_t vao_ = 0;
  uint32_t vbo_ = 0;
  uint32_t samplers_[4] = {};
  int32_t uProjection_ = -1;
  int32_t uTextured_ = -1;
  int32_t uModulate_ = -1;
  int32_t uAlphaTest_ = -1;
  int32_t maxTextureSize_ = 2048;

  // Batch.
  std::vector<RVertex> vertices_;
  int32_t count_ = 0;
  PrimClass kind_ = PrimClass::Triangles;
  uint32_t texture_ = 0;
  size_t vboCapacity_ = 0;
  int32_t vboOffset_ = 0;  // vertices of the buffer in use

  // State as asked; pushed to GL at flush time.
  int32_t blendSrc_ = kBlendSrcAlpha;
  int32_t blendDest_ = kBlendInvSrcAlpha;
  bool linear_ = true;
  bool repeat_ = false;
  bool modulate_ = true;
  bool alphaTest_ = false;
  bool keepAlphaOpaque_ = true;
  uint32_t target_ = 0;
  int32_t targetW_ = 0;
  int32_t targetH_ = 0;
  int32_t vpX_ = 0, vpY_ = 0, vpW_ = 1, vpH_ = 1;
  double view_[5] = {0, 0, 1, 1, 0};
  float projection_[16] = {};
  bool projectionDirty_ = true;

  int64_t drawCalls_ = 0;
};

}  // namespace vorlan
