#pragma once
// 3D drawing: the primitive buffer with normals, the solid shapes (blocks,
// cylinders, cones, ellipsoids, walls, floors), the world transform with
// its stack, lights and fog. Everything goes into the device's 3D batch.
#include <cstdint>
#include <vector>

#include "graphics/d3d_math.h"
#include "graphics/render_device.h"

namespace vorlan {

class CDraw;
class CTextureTable;
class Display;

inline constexpr int32_t kMax3DVertices = 32001;
inline constexpr int32_t kTransformStackSize = 1001;

// The corners and texture repeats every shape takes.
struct RShape {
  double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
  int32_t Texture = -1;
  double HRepeat = 1, VRepeat = 1;
  bool Closed = true;
  int32_t Steps = 24;
};

class CDraw3D {
 public:
  CDraw3D(CRenderDevice& device, CTextureTable& textures, Display& display, CDraw& draw);

  // --- the primitive buffer
  void PrimitiveBegin(int32_t kind, int32_t texture);
  // Nothing once kMax3DVertices are buffered.
  void Vertex(double x, double y, double z, double nx, double ny, double nz, uint32_t color, double u, double v);
  void PrimitiveEnd();
  int32_t VertexCount() const { return static_cast<int32_t>(vertices_.size()); }
  // The 2D drawing colour, which untinted vertices and shapes take.
  uint32_t DrawColor() const;

  // --- shapes, in the drawing colour
  void Block(const RShape& s);
  void Cylinder(const RShape& s);
  void Cone(const RShape& s);
  void Ellipsoid(const RShape& s);
  void Wall(const RShape& s);
  void Floor(const RShape& s);
  // 3..128.
  static int32_t ClampSteps(int32_t steps);

  // --- world transform (angles in degrees, turned as the functions ask)
  void SetWorld(const RMatrix4& m);
  // world := world * m: m applies after what is already set.
  void AddWorld(const RMatrix4& m);
  void StackClear() { top_ = -1; }
  bool StackEmpty() const { return top_ < 0; }
  bool StackPush();
  bool StackPop();
  bool StackTop();
  bool StackDiscard();

  // --- lights and fog
  void DefineDirectionalLight(int32_t index, double dx, double dy, double dz, int32_t color);
  void DefinePointLight(int32_t index, double x, double y, double z, double range, int32_t color);
  void EnableLight(int32_t index, bool on);
  void SetFog(bool on, int32_t color, double start, double end);

 private:
  // Draws `n` vertices as a primitive of that kind (1..6) with the texture
  // of that index (none when it does not exist); nothing when a vertex is
  // not finite.
  void Emit(int32_t kind, int32_t texture, const RVertex3D* v, int32_t n);
  RVertex3D Make(double x, double y, double z, double nx, double ny, double nz, double u, double v) const;
  // Shapes draw with texture repetition on.
  void BeginShape();
  void EndShape();
  void Rim(const RShape& s, int32_t steps);
  void Cap(const RShape& s, int32_t steps, double z, bool up);

  CRenderDevice& device_;
  CTextureTable& textures_;
  Display& display_;
  CDraw& draw_;

  int32_t primKind_ = 0;
  int32_t primTexture_ = -1;
  std::vector<RVertex3D> vertices_;
  std::vector<RVertex3D> scratch_;
  std::vector<double> cos_, sin_;

  std::vector<RMatrix4> stack_;
  int32_t top_ = -1;
};

}  // namespace vorlan
