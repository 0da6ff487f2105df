#include "graphics/render_device.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace vorlan {

namespace {

constexpr int32_t kBatchVertices = 60000;  // 10,000 quads as triangles
// The vertex buffer holds several batches one after another, so that small
// batches neither wait for the draws before them nor re-allocate storage.
constexpr int32_t kBufferVertices = 4 * kBatchVertices;

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uProjection;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
  gl_Position = uProjection * vec4(aPosition, 1.0);
  vColor = aColor;
  vTexCoord = aTexCoord;
}
)";

// Untextured vertices always show their own colour: "select the texture"
// only concerns pictures.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform bool uModulate;
uniform bool uAlphaTest;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uTextured) {
    vec4 t = texture(uTexture, vTexCoord);
    c = uModulate ? t * vColor : t;
  }
  if (uAlphaTest && c.a <= 0.0) discard;
  fragColor = c;
}
)";

GLuint CompileShader(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLenum BlendFactor(int32_t factor, bool source) {
  switch (factor) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    // A factor the device does not know leaves the usual blending.
    default: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
  }
}

GLenum PrimitiveMode(PrimClass kind) {
  switch (kind) {
    case PrimClass::Points: return GL_POINTS;
    case PrimClass::Lines: return GL_LINES;
    default: return GL_TRIANGLES;
  }
}

}  // namespace

CRenderDevice::~CRenderDevice() { Release(); }

bool CRenderDevice::Create() {
  Release();
  GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  if (vs == 0 || fs == 0) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  uProjection_ = glGetUniformLocation(program_, "uProjection");
  uTextured_ = glGetUniformLocation(program_, "uTextured");
  uModulate_ = glGetUniformLocation(program_, "uModulate");
  uAlphaTest_ = glGetUniformLocation(program_, "uAlphaTest");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  vboCapacity_ = sizeof(RVertex) * kBufferVertices;
  vboOffset_ = 0;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RVertex),
                        reinterpret_cast<const void*>(offsetof(RVertex, x)));
  glEnableVertexAttribArray(1);
  // The colour's bytes are B, G, R, A in memory.
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RVertex),
                        reinterpret_cast<const void*>(offsetof(RVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RVertex),
                        reinterpret_cast<const void*>(offsetof(RVertex, u)));

  glGenSamplers(4, samplers_);
  for (int i = 0; i < 4; ++i) {
    GLint filter = (i & 1) ? GL_LINEAR : GL_NEAREST;
    GLint wrap = (i & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  maxTextureSize_ = maxSize > 0 ? maxSize : 2048;

  vertices_.resize(kBatchVertices);
  count_ = 0;
  glEnable(GL_BLEND);  // blending is never switched off
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  ready_ = true;
  ApplyBlend();
  glViewport(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  projectionDirty_ = true;
  return glGetError() == GL_NO_ERROR;
}

void CRenderDevice::Release() {
  if (!ready_ && program_ == 0) return;
  if (program_) glDeleteProgram(program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (samplers_[0]) glDeleteSamplers(4, samplers_);
  program_ = vao_ = vbo_ = 0;
  for (uint32_t& s : samplers_) s = 0;
  ready_ = false;
  count_ = 0;
}

void CRenderDevice::SetBlend(int32_t src, int32_t dest) {
  if (src == blendSrc_ && dest == blendDest_) return;
  Flush();
  blendSrc_ = src;
  blendDest_ = dest;
  ApplyBlend();
}

void CRenderDevice::ApplyBlend() {
  if (!ready_) return;
  glBlendFunc(BlendFactor(blendSrc_, true), BlendFactor(blendDest_, false));
}

void CRenderDevice::SetTextureFilter(bool linear) {
  if (linear == linear_) return;
  Flush();
  linear_ = linear;
}

void CRenderDevice::SetTextureRepeat(bool repeat) {
  if (repeat == repeat_) return;
  Flush();
  repeat_ = repeat;
}

void CRenderDevice::SetTextureModulate(bool modulate) {
  if (modulate == modulate_) return;
  Flush();
  modulate_ = modulate;
}

void CRenderDevice::SetAlphaTest(bool on) {
  if (on == alphaTest_) return;
  Flush();
  alphaTest_ = on;
}

void CRenderDevice::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (x == vpX_ && y == vpY_ && w == vpW_ && h == vpH_) return;
  Flush();
  vpX_ = x;
  vpY_ = y;
  vpW_ = w;
  vpH_ = h;
  if (ready_) glViewport(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
  projectionDirty_ = true;
}

void CRenderDevice::Viewport(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  x = vpX_;
  y = vpY_;
  w = vpW_;
  h = vpH_;
}

void CRenderDevice::SetViewProjection(double x, double y, double w, double h, double angle) {
  if (x == view_[0] && y == view_[1] && w == view_[2] && h == view_[3] && angle == view_[4]) return;
  Flush();
  view_[0] = x;
  view_[1] = y;
  view_[2] = w;
  view_[3] = h;
  view_[4] = angle;
  projectionDirty_ = true;
}

void CRenderDevice::ApplyProjection() {
  // Left-handed look-at from the view centre with the up vector turned by
  // the angle, then an orthographic projection of w x -h; in GL's terms the
  // y axis is flipped (top row first in memory) and everything is moved by
  // half a pixel of the viewport.
  const double w = view_[2] == 0 ? 1 : view_[2];
  const double h = view_[3] == 0 ? 1 : view_[3];
  const double cx = view_[0] + view_[2] / 2;
  const double cy = view_[1] + view_[3] / 2;
  const double a = view_[4] * M_PI / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double hx = vpW_ > 0 ? 1.0 / vpW_ : 0;
  const double hy = vpH_ > 0 ? 1.0 / vpH_ : 0;
  double m[16] = {
      2 * c / w,  2 * s / w, 0, -(2 / w) * (c * cx + s * cy) + hx,
      -2 * s / h, 2 * c / h, 0, (2 / h) * (s * cx - c * cy) + hy,
      0,          0,         0, 0,
      0,          0,         0, 1,
  };
  for (int i = 0; i < 16; ++i) projection_[i] = static_cast<float>(m[i]);
  glUniformMatrix4fv(uProjection_, 1, GL_TRUE, projection_);
  projectionDirty_ = false;
}

void CRenderDevice::SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, bool keepAlphaOpaque) {
  Flush();
  target_ = framebuffer;
  targetW_ = width;
  targetH_ = height;
  keepAlphaOpaque_ = keepAlphaOpaque;
  if (!ready_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, keepAlphaOpaque ? GL_FALSE : GL_TRUE);
}

RVertex* CRenderDevice::Reserve(PrimClass kind, uint32_t texture, int32_t count) {
  if (!ready_ || count <= 0 || count > kBatchVertices) return nullptr;
  if (count_ > 0 && (kind != kind_ || texture != texture_ || count_ + count > kBatchVertices)) Flush();
  kind_ = kind;
  texture_ = texture;
  RVertex* out = vertices_.data() + count_;
  count_ += count;
  return out;
}

void CRenderDevice::ApplySampler() {
  glBindSampler(0, samplers_[(linear_ ? 1 : 0) | (repeat_ ? 2 : 0)]);
}

void CRenderDevice::Flush() {
  if (count_ == 0 || !ready_) {
    count_ = 0;
    return;
  }
  glUseProgram(program_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  if (vboOffset_ + count_ > kBufferVertices) {
    // Full: fresh storage, so the upload never waits for earlier draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    vboOffset_ = 0;
  }
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(RVertex) * count_);
  void* dst = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(RVertex) * vboOffset_), bytes,
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (dst == nullptr) {
    count_ = 0;
    return;
  }
  std::memcpy(dst, vertices_.data(), static_cast<size_t>(bytes));
  glUnmapBuffer(GL_ARRAY_BUFFER);
  if (projectionDirty_) ApplyProjection();
  glUniform1i(uTextured_, texture_ != 0 ? 1 : 0);
  glUniform1i(uModulate_, modulate_ ? 1 : 0);
  glUniform1i(uAlphaTest_, alphaTest_ ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  ApplySampler();
  glDrawArrays(PrimitiveMode(kind_), vboOffset_, count_);
  vboOffset_ += count_;
  ++drawCalls_;
  count_ = 0;
}

void CRenderDevice::Clear(uint32_t argb) {
  if (!ready_) return;
  Flush();
  glEnable(GL_SCISSOR_TEST);
  glScissor(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
               ((argb >> 24) & 255) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

bool CRenderDevice::ReadPixels(uint32_t framebuffer, int32_t fbW, int32_t fbH, int32_t x, int32_t y,
                               int32_t w, int32_t h, uint32_t* out) {
  if (!ready_ || x < 0 || y < 0 || w < 1 || h < 1 || int64_t{x} + w > fbW || int64_t{y} + h > fbH) return false;
  Flush();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  bool ok = glGetError() == GL_NO_ERROR;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  return ok;
}

void CRenderDevice::RestoreTarget() {
  if (!ready_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, keepAlphaOpaque_ ? GL_FALSE : GL_TRUE);
  glViewport(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  glEnable(GL_BLEND);
  ApplyBlend();
}

RDeviceSnapshot CRenderDevice::Snapshot() const {
  RDeviceSnapshot s;
  s.BlendSrc = blendSrc_;
  s.BlendDest = blendDest_;
  s.Linear = linear_;
  s.Repeat = repeat_;
  s.Modulate = modulate_;
  s.AlphaTest = alphaTest_;
  s.KeepAlphaOpaque = keepAlphaOpaque_;
  s.Target = target_;
  s.TargetW = targetW_;
  s.TargetH = targetH_;
  Viewport(s.Viewport[0], s.Viewport[1], s.Viewport[2], s.Viewport[3]);
  for (int i = 0; i < 5; ++i) s.View[i] = view_[i];
  return s;
}

void CRenderDevice::Restore(const RDeviceSnapshot& s) {
  SetRenderTarget(s.Target, s.TargetW, s.TargetH, s.KeepAlphaOpaque);
  SetBlend(s.BlendSrc, s.BlendDest);
  SetTextureFilter(s.Linear);
  SetTextureRepeat(s.Repeat);
  SetTextureModulate(s.Modulate);
  SetAlphaTest(s.AlphaTest);
  SetViewport(s.Viewport[0], s.Viewport[1], s.Viewport[2], s.Viewport[3]);
  SetViewProjection(s.View[0], s.View[1], s.View[2], s.View[3], s.View[4]);
}

}  // namespace vorlan
