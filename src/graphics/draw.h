#pragma once
// The 2D drawing vocabulary: drawing colour, alpha and blend mode, shapes,
// user-built primitives and the textured quads every picture goes through.
// Everything goes into the device's batch; nothing allocates per call.
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/render_device.h"

namespace vorlan {

class CTextureTable;
class Display;

inline constexpr int32_t kMaxPrimitiveVertices = 1001;

class CDraw {
 public:
  CDraw(CRenderDevice& device, CTextureTable& textures, Display& display);

  // --- state
  uint32_t DrawColor = 0xFF000000u;
  double DrawAlpha = 1.0;
  double DrawDepth = 0.0;

  // colour := device colour of (color, DrawAlpha)
  void SetColor(int32_t color);
  // Clamped to 0..1; also the alpha byte of DrawColor.
  void SetAlpha(double alpha);
  int32_t GetColor() const;
  // 0 normal, 1 add, 2 max, 3 subtract; others as 0.
  void SetBlendMode(int32_t mode);
  void SetBlendModeExt(int32_t src, int32_t dest);
  // 0 unless 3D mode is on; then clamped to -16000..16000.
  void SetDrawDepth(double z);
  // 4..64, rounded down to a multiple of 4.
  void SetCirclePrecision(int32_t precision);
  int32_t CirclePrecision() const { return precision_; }
  // The device colour of (color, DrawAlpha).
  uint32_t WithAlpha(int32_t color) const;
  // Clears the current viewport.
  void Clear(int32_t color, double alpha);

  // --- shapes, with explicit device colours
  void Point(double x, double y, uint32_t c);
  void Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
  void LineWidth(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2);
  // Corner colours: top-left, top-right, bottom-right, bottom-left.
  void Rectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                 bool outline);
  void FilledRect(double x1, double y1, double x2, double y2, uint32_t c) { Rectangle(x1, y1, x2, y2, c, c, c, c, false); }
  void RoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t rim, bool outline);
  void Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1, uint32_t c2,
                uint32_t c3, bool outline);
  void Ellipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t rim, bool outline);
  void Circle(double x, double y, double r, uint32_t centre, uint32_t rim, bool outline) {
    Ellipse(x - r, y - r, x + r, y + r, centre, rim, outline);
  }
  void Arrow(double x1, double y1, double x2, double y2, double size);
  void Button(double x1, double y1, double x2, double y2, bool up);
  void Healthbar(double x1, double y1, double x2, double y2, double amount, int32_t backcol, int32_t mincol,
                 int32_t maxcol, int32_t direction, bool showback, bool showborder);
  // A line strip through the points in DrawColor, cut every 500 points.
  void PathPoints(const std::vector<std::pair<double, double>>& points);

  // --- primitives
  void PrimitiveBegin(int32_t kind, int32_t texture);
  void Vertex(double x, double y, uint32_t color, double u, double v);
  void PrimitiveEnd();

  // --- textured quads (angles in radians)
  void DrawTexture(int32_t id, double x, double y);
  void DrawTextureExt(int32_t id, int32_t color, double alpha, double angle, double xscale, double yscale,
                      double xorigin, double yorigin, double x, double y);
  void DrawTexturePart(int32_t id, int32_t color, double alpha, double angle, double left, double top,
                       double width, double height, double xscale, double yscale, double x, double y);
  void DrawTextureGeneral(int32_t id, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha, double angle,
                          double left, double top, double width, double height, double xscale, double yscale,
                          double x, double y);
  void DrawTextureTiled(int32_t id, bool htiled, bool vtiled, int32_t color, double alpha, double areaLeft,
                        double areaTop, double areaWidth, double areaHeight, double x, double y, double xscale,
                        double yscale, double xorigin, double yorigin);

 private:
  // Corners as offsets from (x, y), turned by angle; colours per corner.
  void Quad(uint32_t texture, double x, double y, double angle, const double (&dx)[4], const double (&dy)[4],
            const uint32_t (&colors)[4], double u0, double v0, double u1, double v1);
  void AddLineStrip(const RVertex* v, int32_t n);
  void AddFan(const RVertex* v, int32_t n);
  RVertex V(double x, double y, uint32_t c) const;
  bool Ready() const;

  CRenderDevice& device_;
  CTextureTable& textures_;
  Display& display_;
  int32_t precision_ = 24;
  std::vector<double> cos_;
  std::vector<double> sin_;
  std::vector<RVertex> scratch_;

  int32_t primKind_ = 0;
  int32_t primTexture_ = -1;
  int32_t primCount_ = 0;
  std::vector<RVertex> primVertices_;
};

}  // namespace vorlan
