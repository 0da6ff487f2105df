/*
 * Draws batches of vertices through OpenGL. Callers get room in a CPU-side array from Reserve or
 * Reserve3D, and Flush copies the collected vertices into a streaming buffer, pushes transforms
 * and lights that have changed, and issues one draw call. State is recorded in fields, and a
 * change the waiting batch depends on flushes it first, so vertices are drawn under the state they
 * were reserved with. Create builds the GL objects and applies the recorded state, which can
 * therefore be set before it and outlives Release. Both vertex kinds share one count, so a batch
 * holds either 2D or 3D vertices.
 */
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

// Flat drawing (no lights, fog or flat shading asked) keeps a shader of its
// own: the pictures of 2D games stay exactly what they were.
const char* const kFlatVertexShader = R"(#version 330 core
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
const char* const kFlatFragmentShader = R"(#version 330 core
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

// The fixed-function pipeline games were written for: per-vertex lighting
// (directional and point lights, diffuse only: the material has no ambient,
// specular or emissive part), normals carried through the world transform
// without renormalising, and the eye's depth for fog.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in vec3 aNormal;
uniform mat4 uProjection;
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform vec4 uEyeDepth;
uniform bool uLighting;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform vec3 uLightColor[8];
uniform vec3 uLightAttenuation[8];
out vec4 vColor;
flat out vec4 vFlatColor;
out vec2 vTexCoord;
out float vEyeDepth;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uProjection * p;
  vec4 c = aColor;
  if (uLighting) {
    vec3 wp = (uWorld * p).xyz;
    vec3 n = uNormalMatrix * aNormal;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
      vec3 l = uLightDirection[i];
      float att = 1.0;
      if (uLightPosition[i].w > 0.5) {
        vec3 d = uLightPosition[i].xyz - wp;
        float dist = length(d);
        if (dist > uLightAttenuation[i].x) continue;
        l = dist > 0.0 ? d / dist : vec3(0.0);
        float q = uLightAttenuation[i].y + uLightAttenuation[i].z * dist;
        att = q > 0.0 ? 1.0 / q : 1.0;
      }
      sum += uLightColor[i] * (max(dot(n, l), 0.0) * att);
    }
    c = vec4(clamp(aColor.rgb * sum, 0.0, 1.0), aColor.a);
  }
  vColor = c;
  vFlatColor = c;
  vTexCoord = aTexCoord;
  vEyeDepth = dot(uEyeDepth, p);
}
)";

// Fog is linear over the eye's depth, applied to the colour before
// blending.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColor;
flat in vec4 vFlatColor;
in vec2 vTexCoord;
in float vEyeDepth;
uniform sampler2D uTexture;
uniform bool uTextured;
uniform bool uModulate;
uniform bool uAlphaTest;
uniform bool uFlat;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec4 v = uFlat ? vFlatColor : vColor;
  vec4 c = v;
  if (uTextured) {
    vec4 t = texture(uTexture, vTexCoord);
    c = uModulate ? t * v : t;
  }
  if (uAlphaTest && c.a <= 0.0) discard;
  if (uFog) {
    float f = uFogRange.y > uFogRange.x
        ? clamp((uFogRange.y - vEyeDepth) / (uFogRange.y - uFogRange.x), 0.0, 1.0)
        : (vEyeDepth < uFogRange.y ? 1.0 : 0.0);
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  fragColor = c;
}
)";

// Returns 0 when compilation fails, with the shader object already deleted, so the caller has
// nothing to clean up for it.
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

// Returns 0 on any failure and leaves no shader or program behind.
GLuint LinkProgram(const char* vertex, const char* fragment) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
  if (vs == 0 || fs == 0) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // GL only marks an attached shader for deletion. It lives as long as the program holds it and
  // goes away together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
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
  // Makes a second Create start over instead of leaking the objects of the first.
  Release();
  program_ = LinkProgram(kVertexShader, kFragmentShader);
  flatProgram_ = LinkProgram(kFlatVertexShader, kFlatFragmentShader);
  // Both programs are required, since Flush may pick either for any batch. The names go back to 0
  // so that Release sees nothing left to delete.
  if (program_ == 0 || flatProgram_ == 0) {
    if (program_) glDeleteProgram(program_);
    if (flatProgram_) glDeleteProgram(flatProgram_);
    program_ = flatProgram_ = 0;
    return false;
  }
  // Uniform locations belong to one program, so the four uniforms both programs share are looked
  // up twice and Flush picks the matching set.
  flat_u_.Projection = glGetUniformLocation(flatProgram_, "uProjection");
  flat_u_.Textured = glGetUniformLocation(flatProgram_, "uTextured");
  flat_u_.Modulate = glGetUniformLocation(flatProgram_, "uModulate");
  flat_u_.AlphaTest = glGetUniformLocation(flatProgram_, "uAlphaTest");
  glUseProgram(flatProgram_);
  // glUniform writes to the program in use, hence the glUseProgram before it. Unit 0 is the one
  // Flush binds the texture and sampler to.
  glUniform1i(glGetUniformLocation(flatProgram_, "uTexture"), 0);
  auto loc = [this](const char* name) { return glGetUniformLocation(program_, name); };
  full_u_.Projection = loc("uProjection");
  full_u_.Textured = loc("uTextured");
  full_u_.Modulate = loc("uModulate");
  full_u_.AlphaTest = loc("uAlphaTest");
  uWorld_ = loc("uWorld");
  uNormalMatrix_ = loc("uNormalMatrix");
  uEyeDepth_ = loc("uEyeDepth");
  uLighting_ = loc("uLighting");
  uLightCount_ = loc("uLightCount");
  uLightPosition_ = loc("uLightPosition");
  uLightDirection_ = loc("uLightDirection");
  uLightColor_ = loc("uLightColor");
  uLightAttenuation_ = loc("uLightAttenuation");
  uFlat_ = loc("uFlat");
  uFog_ = loc("uFog");
  uFogColor_ = loc("uFogColor");
  uFogRange_ = loc("uFogRange");
  glUseProgram(program_);
  glUniform1i(loc("uTexture"), 0);

  // The new buffers are empty, so writing starts at their beginning again.
  vboOffset_ = vbo3Offset_ = 0;
  MakeVertexArray(vao3_, vbo3_, true);
  MakeVertexArray(vao_, vbo_, false);

  glGenSamplers(4, samplers_);
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of the index chooses linear filtering and bit 1 repetition, so sampler 3 is linear and
    // repeating. ApplySampler builds its index the same way.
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

  // The arrays get their full size once and Reserve never grows them, so the pointers it hands out
  // are not moved by a reallocation.
  vertices_.resize(kBatchVertices);
  vertices3_.resize(kBatchVertices);
  count_ = 0;
  glEnable(GL_BLEND);  // blending is never switched off
  // With "less or equal", a later shape at exactly the same depth still draws over an earlier one.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Must come before the Apply calls, which return at once while the device is not ready. They
  // bring the new context in line with state recorded earlier.
  ready_ = true;
  ApplyBlend();
  ApplyRasterState();
  // The new programs hold no lights or matrices yet. The two dirty flags make the first batch that
  // is drawn upload them.
  lightsDirty_ = true;
  glViewport(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  projectionDirty_ = true;
  return glGetError() == GL_NO_ERROR;
}

// Deletes the GL objects but keeps the recorded state and the lights, so that a following Create
// can apply them again. The destructor calls this too, so the context that owns the objects must
// still be current then.
void CRenderDevice::Release() {
  if (!ready_ && program_ == 0) return;
  if (program_) glDeleteProgram(program_);
  if (flatProgram_) glDeleteProgram(flatProgram_);
  flatProgram_ = 0;
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo3_) glDeleteBuffers(1, &vbo3_);
  if (vao3_) glDeleteVertexArrays(1, &vao3_);
  if (samplers_[0]) glDeleteSamplers(4, samplers_);
  // Zeroed names, together with ready_ being false, turn a second Release into a no-op.
  program_ = vao_ = vbo_ = vao3_ = vbo3_ = 0;
  for (uint32_t& s : samplers_) s = 0;
  ready_ = false;
  count_ = 0;
}

bool CRenderDevice::MakeVertexArray(uint32_t& vao, uint32_t& vbo, bool threeD) {
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  // The buffer has to be bound before the attribute pointers are set, because each pointer call
  // stores the buffer bound at that moment in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const size_t stride = threeD ? sizeof(RVertex3D) : sizeof(RVertex);
  // Only reserves storage for four full batches; Flush fills it piece by piece.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stride * kBufferVertices), nullptr, GL_STREAM_DRAW);
  // With a buffer bound, GL reads the pointer argument as a byte offset into it.
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  const GLsizei s = static_cast<GLsizei>(stride);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  // The colour's bytes are B, G, R, A in memory.
  if (threeD) {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, at(offsetof(RVertex3D, x)));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offsetof(RVertex3D, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, at(offsetof(RVertex3D, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, s, at(offsetof(RVertex3D, nx)));
  } else {
    // No normal: it reads as (0, 0, 0), which no light reaches.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, at(offsetof(RVertex, x)));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offsetof(RVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, at(offsetof(RVertex, u)));
    // This constant value is context state, not part of the vertex array. It is used for any draw
    // whose vertex array leaves attribute 3 disabled.
    glVertexAttrib3f(3, 0, 0, 0);
  }
  return vao != 0 && vbo != 0;
}

// The batch is flushed before the fields change, so vertices already collected keep the old
// blending. Setting the same factors again returns early and does not break up the batch.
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
  // No GL call is needed here: ApplySampler reads the flag when the next batch is drawn.
  linear_ = linear;
}

// Repetition is part of the batch's key instead: the 3D shapes switch it
// on and off around every shape, which must not cost a draw each.
void CRenderDevice::SetTextureRepeat(bool repeat) { repeat_ = repeat; }

void CRenderDevice::SetTextureModulate(bool modulate) {
  if (modulate == modulate_) return;
  Flush();
  modulate_ = modulate;
}

void CRenderDevice::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (x == vpX_ && y == vpY_ && w == vpW_ && h == vpH_) return;
  Flush();
  vpX_ = x;
  vpY_ = y;
  vpW_ = w;
  vpH_ = h;
  // GL rejects negative sizes, so they are clamped for the call while the fields keep what was
  // asked for.
  if (ready_) glViewport(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
  // The projection contains a half-pixel shift computed from the viewport's size, so it has to be
  // rebuilt.
  projectionDirty_ = true;
}

void CRenderDevice::Viewport(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
  x = vpX_;
  y = vpY_;
  w = vpW_;
  h = vpH_;
}

void CRenderDevice::SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, bool keepAlphaOpaque) {
  // Waiting vertices belong to the old target and must be drawn before the binding changes. The
  // viewport is not touched, so a caller switching to a target of another size sets it separately.
  Flush();
  target_ = framebuffer;
  targetW_ = width;
  targetH_ = height;
  keepAlphaOpaque_ = keepAlphaOpaque;
  if (!ready_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, keepAlphaOpaque ? GL_FALSE : GL_TRUE);
}

// Tells whether more vertices can join the waiting batch: everything fixed per draw call must
// match, and the total must fit. With 59,998 vertices waiting, a quad of 6 would make 60,004 and
// is refused.
bool CRenderDevice::BatchTakes(PrimClass kind, uint32_t texture, int32_t count, bool threeD) const {
  return kind == kind_ && texture == texture_ && threeD == batch3D_ && repeat_ == batchRepeat_ &&
         count_ + count <= kBatchVertices;
}

// Returns a pointer into the CPU-side array and counts the vertices as present immediately. The
// caller must fill them before doing anything that can flush, or unfinished vertices are uploaded.
// A request larger than a whole batch gets null and has to be split.
RVertex* CRenderDevice::Reserve(PrimClass kind, uint32_t texture, int32_t count) {
  if (!ready_ || count <= 0 || count > kBatchVertices) return nullptr;
  // Flush sets count_ back to 0, so the pointer below then starts at the front of the array.
  if (count_ > 0 && !BatchTakes(kind, texture, count, false)) Flush();
  kind_ = kind;
  texture_ = texture;
  batch3D_ = false;
  // Kept with the batch because repeat_ may already have changed again by the time the batch is
  // drawn.
  batchRepeat_ = repeat_;
  RVertex* out = vertices_.data() + count_;
  count_ += count;
  return out;
}

RVertex3D* CRenderDevice::Reserve3D(PrimClass kind, uint32_t texture, int32_t count) {
  if (!ready_ || count <= 0 || count > kBatchVertices) return nullptr;
  if (projectionDirty_) {
    // Whether the transforms are finite is only known once they are made.
    Flush();
    // Flush returns before its own projection step when the batch is empty, so the transforms are
    // applied here as well to bring transformFinite_ up to date.
    ApplyProjection();
  }
  if (!transformFinite_) return nullptr;
  if (count_ > 0 && !BatchTakes(kind, texture, count, true)) Flush();
  kind_ = kind;
  texture_ = texture;
  batch3D_ = true;
  batchRepeat_ = repeat_;
  RVertex3D* out = vertices3_.data() + count_;
  count_ += count;
  return out;
}

void CRenderDevice::ApplySampler() {
  // A bound sampler object overrides the texture's own filter and wrap settings, so textures never
  // have to be modified for this.
  glBindSampler(0, samplers_[(linear_ ? 1 : 0) | (batchRepeat_ ? 2 : 0)]);
}

// Draws the waiting batch and leaves it empty on every path, including the ones that draw nothing.
void CRenderDevice::Flush() {
  if (count_ == 0 || !ready_) {
    count_ = 0;
    return;
  }
  // The batch still counts as a draw call, but no GL work is done and the dirty flags stay set for
  // the next real draw.
  if (suspended_) {
    ++drawCalls_;
    count_ = 0;
    return;
  }
  // Lights and fog need the full shader; everything else is drawn by the
  // flat one.
  const bool full = batch3D_ || lighting_ || fog_ || flat_;
  glUseProgram(full ? program_ : flatProgram_);
  const RProgramUniforms& u = full ? full_u_ : flat_u_;
  const size_t stride = batch3D_ ? sizeof(RVertex3D) : sizeof(RVertex);
  const void* source = batch3D_ ? static_cast<const void*>(vertices3_.data()) : vertices_.data();
  // A reference, so that the increment at the end moves the position of whichever buffer this
  // batch used.
  int32_t& offset = batch3D_ ? vbo3Offset_ : vboOffset_;
  glBindVertexArray(batch3D_ ? vao3_ : vao_);
  glBindBuffer(GL_ARRAY_BUFFER, batch3D_ ? vbo3_ : vbo_);
  // The buffer holds 240,000 vertices: a full batch at offset 180,000 still fits exactly, and the
  // next one of any size starts over at 0.
  if (offset + count_ > kBufferVertices) {
    // Full: fresh storage, so the upload never waits for earlier draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stride * kBufferVertices), nullptr, GL_STREAM_DRAW);
    offset = 0;
  }
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(stride * count_);
  // The unsynchronised flag skips waiting for the GPU. That relies on the offset only moving
  // forward within one storage, so no earlier draw reads the range being written.
  void* dst = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(stride * offset), bytes,
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  // If mapping fails, the batch is dropped and the offset stays where it was.
  if (dst == nullptr) {
    count_ = 0;
    return;
  }
  std::memcpy(dst, source, static_cast<size_t>(bytes));
  glUnmapBuffer(GL_ARRAY_BUFFER);
  // Has to run before transformFinite_ is tested below, because this call is what updates it.
  if (projectionDirty_) ApplyProjection();
  if (lightsDirty_) ApplyLights();
  // ApplyProjection and ApplyLights leave the full program bound, so the batch's own program is
  // selected again before its uniforms are set.
  glUseProgram(full ? program_ : flatProgram_);
  // With an infinite or NaN matrix the draw is skipped, although the vertices were uploaded and
  // the offset still advances past them.
  if (transformFinite_) {
    glUniform1i(u.Textured, texture_ != 0 ? 1 : 0);
    glUniform1i(u.Modulate, modulate_ ? 1 : 0);
    // Fragments with zero alpha are dropped only while the depth test is on. Otherwise they would
    // write depth and hide what is drawn behind them later.
    glUniform1i(u.AlphaTest, depth3D_ && hidden_ ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    ApplySampler();
    // The first vertex is given in vertices, not bytes, and lets one vertex array serve every
    // position in the buffer.
    glDrawArrays(PrimitiveMode(kind_), offset, count_);
    ++drawCalls_;
  }
  offset += count_;
  count_ = 0;
}

void CRenderDevice::Clear(uint32_t argb) {
  if (!ready_) return;
  // Earlier drawing has to reach the target first, or it would appear on top of the cleared area.
  Flush();
  // glClear ignores the viewport but respects the scissor rectangle, so the scissor is what limits
  // the clear to the viewport.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  // Splits A, R, G, B from the highest byte down: 0x80FF0000 becomes red 1.0 with alpha 128 / 255.
  // The alpha is not written while the target's colour mask excludes it.
  glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
               ((argb >> 24) & 255) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

bool CRenderDevice::ReadPixels(uint32_t framebuffer, int32_t fbW, int32_t fbH, int32_t x, int32_t y,
                               int32_t w, int32_t h, uint32_t* out) {
  // The sums are taken in 64 bits so that a large x or w cannot wrap around and pass the bounds
  // check.
  if (!ready_ || x < 0 || y < 0 || w < 1 || h < 1 || int64_t{x} + w > fbW || int64_t{y} + h > fbH) return false;
  // The framebuffer being read may be the current target, so waiting vertices must be in it first.
  Flush();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // Pixels of 4 bytes with alignment 4 and no row length give rows without padding, so out needs
  // room for exactly w * h values.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // This format and type pair yields A << 24 | R << 16 | G << 8 | B in each value, the same layout
  // as the device colours.
  glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  bool ok = glGetError() == GL_NO_ERROR;
  // Only the read binding was changed, so only that one goes back to the current target; drawing
  // was never redirected.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
  return ok;
}

// Sends the recorded target, colour mask, viewport, blending and raster state to GL again.
// Program, vertex array, buffer, texture and sampler are left out because Flush binds them for
// each batch it draws.
void CRenderDevice::RestoreTarget() {
  if (!ready_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, keepAlphaOpaque_ ? GL_FALSE : GL_TRUE);
  glViewport(vpX_, vpY_, vpW_ < 0 ? 0 : vpW_, vpH_ < 0 ? 0 : vpH_);
  glEnable(GL_BLEND);
  ApplyBlend();
  ApplyRasterState();
}

// Copies the recorded state without flushing. Of the lights only the on/off switch for lighting is
// included, not the definitions or which of them are enabled.
RDeviceSnapshot CRenderDevice::Snapshot() const {
  RDeviceSnapshot s;
  s.BlendSrc = blendSrc_;
  s.BlendDest = blendDest_;
  s.Linear = linear_;
  s.Repeat = repeat_;
  s.Modulate = modulate_;
  s.KeepAlphaOpaque = keepAlphaOpaque_;
  s.Target = target_;
  s.TargetW = targetW_;
  s.TargetH = targetH_;
  Viewport(s.Viewport[0], s.Viewport[1], s.Viewport[2], s.Viewport[3]);
  for (int i = 0; i < 5; ++i) s.View[i] = view_[i];
  s.Render = State();
  return s;
}

void CRenderDevice::Restore(const RDeviceSnapshot& s) {
  // Comes first so that its flush draws anything still waiting into the target it was meant for,
  // under the state that was set for it.
  SetRenderTarget(s.Target, s.TargetW, s.TargetH, s.KeepAlphaOpaque);
  SetBlend(s.BlendSrc, s.BlendDest);
  SetTextureFilter(s.Linear);
  SetTextureRepeat(s.Repeat);
  SetTextureModulate(s.Modulate);
  SetViewport(s.Viewport[0], s.Viewport[1], s.Viewport[2], s.Viewport[3]);
  SetViewProjection(s.View[0], s.View[1], s.View[2], s.View[3], s.View[4]);
  // Must stay last: SetViewProjection marks the view as a room view and recomputes the matrices,
  // and SetState then puts back the saved flags and matrices, including ones the game set itself.
  SetState(s.Render);
}

}  // namespace vorlan
