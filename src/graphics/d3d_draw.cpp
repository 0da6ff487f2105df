/*
 * Turns primitives and simple solids into vertices for the render device, and passes it the world
 * matrix, lights and fog. All geometry goes through Emit, which breaks strips and fans into
 * separate lines and triangles. Solids are emitted between BeginShape and EndShape, which switch
 * texture repeat on and back. The round ones first fill the shared sine and cosine tables through
 * Rim and then build their vertices in one shared scratch buffer, so filling and emitting must not
 * overlap.
 */
#include "graphics/d3d_draw.h"

#include <algorithm>
#include <cmath>

#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/texture_table.h"

namespace vorlan {

namespace {

// Looks at the values after their conversion to float; the colour is an integer and needs no test.
bool Finite(const RVertex3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.nx) &&
         std::isfinite(v.ny) && std::isfinite(v.nz) && std::isfinite(v.u) && std::isfinite(v.v);
}

// Tested before BeginShape, so a refused shape leaves the texture repeat state untouched. A value
// such as 1e300 passes here yet does not fit a float, which is why Emit tests the finished
// vertices again.
bool FiniteCorners(const RShape& s) {
  const double values[] = {s.X1, s.Y1, s.Z1, s.X2, s.Y2, s.Z2, s.HRepeat, s.VRepeat};
  return std::all_of(std::begin(values), std::end(values), [](double d) { return std::isfinite(d); });
}

}  // namespace

CDraw3D::CDraw3D(CRenderDevice& device, CTextureTable& textures, Display& display, CDraw& draw)
    : device_(device), textures_(textures), display_(display), draw_(draw) {}

uint32_t CDraw3D::DrawColor() const { return draw_.DrawColor; }

// ---------------------------------------------------------------- primitives

void CDraw3D::PrimitiveBegin(int32_t kind, int32_t texture) {
  // Kind and texture are only remembered here and take effect in PrimitiveEnd. Vertices left from
  // an earlier primitive are dropped.
  primKind_ = kind;
  primTexture_ = texture;
  vertices_.clear();
}

void CDraw3D::Vertex(double x, double y, double z, double nx, double ny, double nz, uint32_t color, double u,
                     double v) {
  // Vertices beyond the limit are ignored without a report, and PrimitiveEnd draws with those that
  // were kept.
  if (static_cast<int32_t>(vertices_.size()) >= kMax3DVertices) return;
  RVertex3D out = Make(x, y, z, nx, ny, nz, u, v);
  // Make fills in the current draw colour, so the vertex's own colour has to be set after it.
  out.color = color;
  vertices_.push_back(out);
}

void CDraw3D::PrimitiveEnd() {
  Emit(primKind_, primTexture_, vertices_.data(), static_cast<int32_t>(vertices_.size()));
}

RVertex3D CDraw3D::Make(double x, double y, double z, double nx, double ny, double nz, double u, double v) const {
  return RVertex3D{static_cast<float>(x),  static_cast<float>(y),  static_cast<float>(z),
                   static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz),
                   draw_.DrawColor,        static_cast<float>(u),  static_cast<float>(v)};
}

// Kinds 1 to 6 are points, separate lines, a line strip, separate triangles, a triangle strip and
// a triangle fan. An unknown kind or a missing device draws nothing.
void CDraw3D::Emit(int32_t kind, int32_t texture, const RVertex3D* v, int32_t n) {
  if (kind < 1 || kind > 6 || !display_.HasDevice()) return;
  // Counts whole primitives and ignores leftover vertices. Seven vertices give 7 points, 3 lines,
  // 6 strip segments, 2 separate triangles, or 5 triangles as a strip or fan.
  int32_t prims = 0;
  switch (kind) {
    case 1: prims = n; break;
    case 2: prims = n / 2; break;
    case 3: prims = n - 1; break;
    case 4: prims = n / 3; break;
    default: prims = n - 2; break;
  }
  // Also catches too few vertices, where the formulas give zero or a negative number.
  if (prims < 1) return;
  // A coordinate that is not a number would reach the rasteriser as
  // garbage: such a primitive is drawn as nothing.
  if (!std::all_of(v, v + n, Finite)) return;
  const RTexture* t = textures_.Get(texture);
  // Texture 0 is passed on when the table has no entry for the index.
  const uint32_t tex = t != nullptr ? t->Texture : 0;
  RVertex3D* out = nullptr;
  switch (kind) {
    case 1:
      // The vertices are written straight into the space the device hands out; when it returns
      // null, the primitive is left out.
      if ((out = device_.Reserve3D(PrimClass::Points, tex, prims))) std::copy(v, v + prims, out);
      break;
    case 2:
      if ((out = device_.Reserve3D(PrimClass::Lines, tex, 2 * prims))) std::copy(v, v + 2 * prims, out);
      break;
    // Inner vertices are written twice: four vertices become the segments 0-1, 1-2 and 2-3.
    case 3:
      if ((out = device_.Reserve3D(PrimClass::Lines, tex, 2 * prims)))
        for (int32_t i = 0; i < prims; ++i) {
          *out++ = v[i];
          *out++ = v[i + 1];
        }
      break;
    case 4:
      if ((out = device_.Reserve3D(PrimClass::Triangles, tex, 3 * prims))) std::copy(v, v + 3 * prims, out);
      break;
    // Five vertices become the triangles 0 1 2, 1 3 2 and 2 3 4.
    case 5:
      // Every other triangle of a strip is turned around so that all face
      // the same way.
      if ((out = device_.Reserve3D(PrimClass::Triangles, tex, 3 * prims)))
        for (int32_t i = 0; i < prims; ++i) {
          *out++ = v[i];
          *out++ = v[(i & 1) ? i + 2 : i + 1];
          *out++ = v[(i & 1) ? i + 1 : i + 2];
        }
      break;
    // Four vertices become the triangles 1 2 0 and 2 3 0.
    case 6:
      // The first vertex of each triangle of a fan is its second vertex
      // (for flat shading); the winding stays.
      if ((out = device_.Reserve3D(PrimClass::Triangles, tex, 3 * prims)))
        for (int32_t i = 1; i <= prims; ++i) {
          *out++ = v[i];
          *out++ = v[i + 1];
          *out++ = v[0];
        }
      break;
  }
}

// ---------------------------------------------------------------- shapes

int32_t CDraw3D::ClampSteps(int32_t steps) { return std::clamp(steps, 3, 128); }

// Shapes may use texture coordinates above 1, since HRepeat and VRepeat count repetitions, so
// repeating is needed whatever the current setting.
void CDraw3D::BeginShape() { device_.SetTextureRepeat(true); }

// Goes back to the setting recorded in display_.States, which BeginShape leaves alone.
void CDraw3D::EndShape() { device_.SetTextureRepeat(display_.States.TextureRepeat); }

// Draws the six sides of a box as separate four-cornered fans. Corners are not shared between
// sides, because each side needs its own normal and texture coordinates.
void CDraw3D::Block(const RShape& s) {
  if (!FiniteCorners(s)) return;
  BeginShape();
  const double dx = s.X2 - s.X1, dy = s.Y2 - s.Y1, dz = s.Z2 - s.Z1;
  // Each face: a corner, the edge along u, the edge along v and the
  // outward normal; the corners run clockwise seen from outside.
  struct Face {
    double ox, oy, oz, ax, ay, az, bx, by, bz, nx, ny, nz;
  };
  // The top, for example, starts at X1, Y1 and runs through X2, Y1 and X2, Y2 to X1, Y2, all at
  // Z2. Changing the sign of one edge would turn that side's winding around.
  const Face faces[6] = {
      {s.X1, s.Y1, s.Z2, dx, 0, 0, 0, dy, 0, 0, 0, 1},     // top
      {s.X1, s.Y2, s.Z1, dx, 0, 0, 0, -dy, 0, 0, 0, -1},   // bottom
      {s.X2, s.Y1, s.Z2, -dx, 0, 0, 0, 0, -dz, 0, -1, 0},  // y1 side
      {s.X1, s.Y2, s.Z2, dx, 0, 0, 0, 0, -dz, 0, 1, 0},    // y2 side
      {s.X1, s.Y1, s.Z2, 0, dy, 0, 0, 0, -dz, -1, 0, 0},   // x1 side
      {s.X2, s.Y2, s.Z2, 0, -dy, 0, 0, 0, -dz, 1, 0, 0},   // x2 side
  };
  for (const Face& f : faces) {
    const RVertex3D v[4] = {
        Make(f.ox, f.oy, f.oz, f.nx, f.ny, f.nz, 0, 0),
        Make(f.ox + f.ax, f.oy + f.ay, f.oz + f.az, f.nx, f.ny, f.nz, s.HRepeat, 0),
        Make(f.ox + f.ax + f.bx, f.oy + f.ay + f.by, f.oz + f.az + f.bz, f.nx, f.ny, f.nz, s.HRepeat, s.VRepeat),
        Make(f.ox + f.bx, f.oy + f.by, f.oz + f.bz, f.nx, f.ny, f.nz, 0, s.VRepeat),
    };
    Emit(6, s.Texture, v, 4);
  }
  EndShape();
}

// Draws one upright rectangle over the line from X1, Y1 to X2, Y2, with texture v running from 0
// at Z1 to VRepeat at Z2.
void CDraw3D::Wall(const RShape& s) {
  if (!FiniteCorners(s)) return;
  const double L = std::sqrt((s.X2 - s.X1) * (s.X2 - s.X1) + (s.Y2 - s.Y1) * (s.Y2 - s.Y1));
  // Without a length the wall has no direction, and the normal below would divide by zero.
  if (L == 0) return;
  // The normal is the wall's direction turned by a right angle: a wall from 0, 0 to 10, 0 gets the
  // normal 0, -1.
  const double nx = (s.Y2 - s.Y1) / L, ny = -(s.X2 - s.X1) / L;
  BeginShape();
  const RVertex3D v[4] = {
      Make(s.X1, s.Y1, s.Z1, nx, ny, 0, 0, 0),
      Make(s.X2, s.Y2, s.Z1, nx, ny, 0, s.HRepeat, 0),
      Make(s.X2, s.Y2, s.Z2, nx, ny, 0, s.HRepeat, s.VRepeat),
      Make(s.X1, s.Y1, s.Z2, nx, ny, 0, 0, s.VRepeat),
  };
  Emit(6, s.Texture, v, 4);
  EndShape();
}

// The X1 edge lies at Z1 and the X2 edge at Z2, so different heights give a slope. The normal
// still points straight up, as for a level floor.
void CDraw3D::Floor(const RShape& s) {
  if (!FiniteCorners(s)) return;
  BeginShape();
  const RVertex3D v[4] = {
      Make(s.X1, s.Y1, s.Z1, 0, 0, 1, 0, 0),
      Make(s.X1, s.Y2, s.Z1, 0, 0, 1, 0, s.VRepeat),
      Make(s.X2, s.Y2, s.Z2, 0, 0, 1, s.HRepeat, s.VRepeat),
      Make(s.X2, s.Y1, s.Z2, 0, 0, 1, s.HRepeat, 0),
  };
  Emit(6, s.Texture, v, 4);
  EndShape();
}

// Stores steps + 1 directions, the last repeating the first after a full turn. That extra entry
// closes the ring and lets the texture reach HRepeat at the seam instead of jumping back to 0.
// With 4 steps the angles are 0, 90, 180, 270 and 360 degrees.
void CDraw3D::Rim(const RShape& s, int32_t steps) {
  (void)s;
  cos_.resize(static_cast<size_t>(steps) + 1);
  sin_.resize(static_cast<size_t>(steps) + 1);
  for (int32_t i = 0; i <= steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    cos_[static_cast<size_t>(i)] = std::cos(a);
    sin_[static_cast<size_t>(i)] = std::sin(a);
  }
}

// Draws a disc as a fan around its centre. Rim must have run with the same steps, and whatever
// scratch_ held is lost.
void CDraw3D::Cap(const RShape& s, int32_t steps, double z, bool up) {
  const double cx = (s.X1 + s.X2) / 2, cy = (s.Y1 + s.Y2) / 2;
  const double rx = (s.X2 - s.X1) / 2, ry = (s.Y2 - s.Y1) / 2;
  const double nz = up ? 1 : -1;
  scratch_.clear();
  // The texture lies flat over the cap.
  scratch_.push_back(Make(cx, cy, z, 0, 0, nz, s.HRepeat / 2, s.VRepeat / 2));
  for (int32_t k = 0; k <= steps; ++k) {
    // A cap facing down walks the rim backwards, so that its winding is seen from below.
    const size_t i = static_cast<size_t>(up ? k : steps - k);
    // The cosine's range of -1..1 maps to u from 0 to HRepeat: with HRepeat 2, the two ends get 0
    // and 2, and the centre 1.
    scratch_.push_back(Make(cx + rx * cos_[i], cy + ry * sin_[i], z, 0, 0, nz, s.HRepeat * (1 + cos_[i]) / 2,
                            s.VRepeat * (1 + sin_[i]) / 2));
  }
  Emit(6, s.Texture, scratch_.data(), static_cast<int32_t>(scratch_.size()));
}

// The cross-section is an ellipse filling the X and Y range. The side is one strip alternating
// between top and bottom, so 3 steps give 8 vertices and 6 triangles.
void CDraw3D::Cylinder(const RShape& s) {
  if (!FiniteCorners(s)) return;
  const int32_t steps = ClampSteps(s.Steps);
  Rim(s, steps);
  BeginShape();
  const double cx = (s.X1 + s.X2) / 2, cy = (s.Y1 + s.Y2) / 2;
  const double rx = (s.X2 - s.X1) / 2, ry = (s.Y2 - s.Y1) / 2;
  if (s.Closed) Cap(s, steps, s.Z2, true);
  // Cap has left its own vertices in the buffer; without this they would become part of the side.
  scratch_.clear();
  for (int32_t i = 0; i <= steps; ++i) {
    const double c = cos_[static_cast<size_t>(i)], sn = sin_[static_cast<size_t>(i)];
    const double u = s.HRepeat * i / steps;
    // The normal is that of a round cylinder, even where the two radii differ.
    scratch_.push_back(Make(cx + rx * c, cy + ry * sn, s.Z2, c, sn, 0, u, s.VRepeat));
    scratch_.push_back(Make(cx + rx * c, cy + ry * sn, s.Z1, c, sn, 0, u, 0));
  }
  Emit(5, s.Texture, scratch_.data(), static_cast<int32_t>(scratch_.size()));
  // Must follow the Emit above, because Cap overwrites the side's vertices.
  if (s.Closed) Cap(s, steps, s.Z1, false);
  EndShape();
}

// Built like the cylinder's side, but with the upper ring drawn together to one point at Z2; only
// the base can have a cap.
void CDraw3D::Cone(const RShape& s) {
  if (!FiniteCorners(s)) return;
  const int32_t steps = ClampSteps(s.Steps);
  Rim(s, steps);
  BeginShape();
  const double cx = (s.X1 + s.X2) / 2, cy = (s.Y1 + s.Y2) / 2;
  const double rx = (s.X2 - s.X1) / 2, ry = (s.Y2 - s.Y1) / 2;
  scratch_.clear();
  for (int32_t i = 0; i <= steps; ++i) {
    const double c = cos_[static_cast<size_t>(i)], sn = sin_[static_cast<size_t>(i)];
    const double u = s.HRepeat * i / steps;
    // The tip is repeated for each step so that it can carry that step's u. Its normal points up,
    // while the rim's normals are horizontal. Every other triangle of the strip has two corners at
    // the tip and so covers no area.
    scratch_.push_back(Make(cx, cy, s.Z2, 0, 0, 1, u, s.VRepeat));
    scratch_.push_back(Make(cx + rx * c, cy + ry * sn, s.Z1, c, sn, 0, u, 0));
  }
  Emit(5, s.Texture, scratch_.data(), static_cast<int32_t>(scratch_.size()));
  if (s.Closed) Cap(s, steps, s.Z1, false);
  EndShape();
}

// Stacks horizontal bands from Z2 down to Z1, each emitted as its own strip. With 24 steps there
// are 12 bands of 50 vertices, or 48 triangles each.
void CDraw3D::Ellipsoid(const RShape& s) {
  if (!FiniteCorners(s)) return;
  const int32_t steps = ClampSteps(s.Steps);
  Rim(s, steps);
  BeginShape();
  const double cx = (s.X1 + s.X2) / 2, cy = (s.Y1 + s.Y2) / 2, cz = (s.Z1 + s.Z2) / 2;
  const double rx = (s.X2 - s.X1) / 2, ry = (s.Y2 - s.Y1) / 2, rz = (s.Z2 - s.Z1) / 2;
  // Half as many bands as steps, rounded up, because top to bottom is only half a turn: 5 steps
  // give 3 bands.
  const int32_t rings = (steps + 1) / 2;
  for (int32_t j = 0; j < rings; ++j) {
    scratch_.clear();
    for (int32_t i = 0; i <= steps; ++i) {
      const double c = cos_[static_cast<size_t>(i)], sn = sin_[static_cast<size_t>(i)];
      const double u = s.HRepeat * i / steps;
      // Adds the band's upper and lower point in this direction. Neighbouring bands compute their
      // common edge from the same k, so they meet without a gap.
      for (int32_t k = j; k <= j + 1; ++k) {
        const double theta = k * M_PI / rings;
        const double st = std::sin(theta), ct = std::cos(theta);
        // Texture v is 0 at Z2 and grows downwards, the other way round from the cylinder and the
        // cone.
        scratch_.push_back(Make(cx + rx * st * c, cy + ry * st * sn, cz + rz * ct, st * c, st * sn, ct, u,
                                s.VRepeat * k / rings));
      }
    }
    Emit(5, s.Texture, scratch_.data(), static_cast<int32_t>(scratch_.size()));
  }
  EndShape();
}

// ---------------------------------------------------------------- transforms

void CDraw3D::SetWorld(const RMatrix4& m) { device_.SetWorld(m); }

// The current matrix is the left factor; exchanging the two would give a different transform.
void CDraw3D::AddWorld(const RMatrix4& m) { device_.SetWorld(MatrixMultiply(device_.World(), m)); }

// Saves the current world matrix without changing it. top_ is the index of the newest entry and is
// negative when the stack is empty, so at most kTransformStackSize matrices fit.
bool CDraw3D::StackPush() {
  if (top_ >= kTransformStackSize - 1) return false;
  ++top_;
  // The storage grows on demand and is kept when entries are removed, so later pushes reuse the
  // slots.
  if (static_cast<int32_t>(stack_.size()) <= top_) stack_.resize(static_cast<size_t>(top_) + 1);
  stack_[static_cast<size_t>(top_)] = device_.World();
  return true;
}

// Restores the newest saved matrix and removes it. An empty stack gives false and leaves the world
// matrix alone.
bool CDraw3D::StackPop() {
  if (top_ < 0) return false;
  device_.SetWorld(stack_[static_cast<size_t>(top_)]);
  --top_;
  return true;
}

// Restores like StackPop but keeps the entry, so the same matrix can be restored again.
bool CDraw3D::StackTop() {
  if (top_ < 0) return false;
  device_.SetWorld(stack_[static_cast<size_t>(top_)]);
  return true;
}

// Removes the newest entry without touching the world matrix.
bool CDraw3D::StackDiscard() {
  if (top_ < 0) return false;
  --top_;
  return true;
}

// ---------------------------------------------------------------- lights and fog

namespace {

void LightColor(int32_t color, RLight& l) {
  l.R = (color & 255) / 255.0;
  l.G = ((color >> 8) & 255) / 255.0;
  l.B = ((color >> 16) & 255) / 255.0;
}

}  // namespace

// The direction is passed on as given, without being scaled to length 1.
void CDraw3D::DefineDirectionalLight(int32_t index, double dx, double dy, double dz, int32_t color) {
  RLight l;
  l.Type = 3;
  l.Dx = dx;
  l.Dy = dy;
  l.Dz = dz;
  LightColor(color, l);
  device_.SetLight(index, l);
}

void CDraw3D::DefinePointLight(int32_t index, double x, double y, double z, double range, int32_t color) {
  RLight l;
  l.Type = 1;
  l.X = x;
  l.Y = y;
  l.Z = z;
  l.Dx = l.Dy = l.Dz = 0;
  l.Range = range;
  l.Att0 = 1;
  // Ties the falloff to the range: 200 gives 0.02. A range of zero or less gives 0 instead of a
  // division by zero.
  l.Att1 = range > 0 ? 4 / range : 0;
  LightColor(color, l);
  device_.SetLight(index, l);
}

void CDraw3D::EnableLight(int32_t index, bool on) { device_.EnableLight(index, on); }

// Stores the settings in display_.States and sends them to the device, so both must be changed
// together. The record keeps the game's colour value, while the device gets the converted, opaque
// one.
void CDraw3D::SetFog(bool on, int32_t color, double start, double end) {
  RDeviceStates& st = display_.States;
  st.FogOn = on;
  st.FogColor = color;
  st.FogStart = start;
  st.FogEnd = end;
  device_.SetFog(on, DeviceColor(color, 1.0), start, end);
}

}  // namespace vorlan
