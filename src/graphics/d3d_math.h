#pragma once
// 4 x 4 matrices in the row-vector convention of the 3D drawing functions
// (a point is a row, p' = p * M, so A * B applies A first), with the
// left-handed look-at and projection formulas games were written against.
#include <array>
#include <cstddef>

namespace vorlan {

struct RMatrix4 {
  std::array<double, 16> m{};  // row-major: m[4 * row + col]
  double& at(int r, int c) { return m[static_cast<std::size_t>(4 * r + c)]; }
  double at(int r, int c) const { return m[static_cast<std::size_t>(4 * r + c)]; }
  bool operator==(const RMatrix4&) const = default;
};

RMatrix4 MatrixIdentity();
RMatrix4 MatrixTranslation(double x, double y, double z);
RMatrix4 MatrixScaling(double x, double y, double z);
// Turns by `radians` about the axis (left-handed: clockwise looking from
// the positive axis towards the origin).
RMatrix4 MatrixRotationX(double radians);
RMatrix4 MatrixRotationY(double radians);
RMatrix4 MatrixRotationZ(double radians);
// The axis need not be unit length; a zero axis gives the identity.
RMatrix4 MatrixRotationAxis(double ax, double ay, double az, double radians);
RMatrix4 MatrixMultiply(const RMatrix4& a, const RMatrix4& b);
RMatrix4 MatrixLookAtLH(double ex, double ey, double ez, double tx, double ty, double tz, double ux, double uy,
                        double uz);
RMatrix4 MatrixPerspectiveFovLH(double fovY, double aspect, double zn, double zf);
RMatrix4 MatrixPerspectiveLH(double w, double h, double zn, double zf);
RMatrix4 MatrixOrthoLH(double w, double h, double zn, double zf);
// The matrix that carries normals through `a` (row vectors): the inverse
// transpose of its upper 3 x 3 part, row-major. A singular part gives
// zeros (such a transform flattens the shape, which then has no lit side).
std::array<double, 9> NormalMatrix(const RMatrix4& a);
// True when every entry is finite.
bool MatrixFinite(const RMatrix4& a);

}  // namespace vorlan
