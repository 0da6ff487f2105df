/*
 * Builds world, view and projection matrices and derives from a transform the matrix that carries
 * its normals. The functions share no state: each fills a fresh RMatrix4, whose entries start at
 * zero, so only the entries that matter are written. The look-at matrix is put together with the
 * small vector helpers, the others straight from their arguments. Because points are rows, a
 * translation sits in the fourth row, and two steps are combined by giving MatrixMultiply the
 * earlier one on the left.
 */
#include "graphics/d3d_math.h"

#include <cmath>

namespace vorlan {

namespace {

struct V3 {
  double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged, which keeps the division from turning it into NaNs.
V3 Normalize(V3 a) {
  const double len = std::sqrt(Dot(a, a));
  if (len == 0) return a;
  return {a.x / len, a.y / len, a.z / len};
}

}  // namespace

RMatrix4 MatrixIdentity() {
  RMatrix4 r;
  r.at(0, 0) = r.at(1, 1) = r.at(2, 2) = r.at(3, 3) = 1;
  return r;
}

RMatrix4 MatrixTranslation(double x, double y, double z) {
  RMatrix4 r = MatrixIdentity();
  r.at(3, 0) = x;
  r.at(3, 1) = y;
  r.at(3, 2) = z;
  return r;
}

RMatrix4 MatrixScaling(double x, double y, double z) {
  RMatrix4 r;
  r.at(0, 0) = x;
  r.at(1, 1) = y;
  r.at(2, 2) = z;
  r.at(3, 3) = 1;
  return r;
}

RMatrix4 MatrixRotationX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  RMatrix4 r = MatrixIdentity();
  r.at(1, 1) = c;
  r.at(1, 2) = s;
  r.at(2, 1) = -s;
  r.at(2, 2) = c;
  return r;
}

RMatrix4 MatrixRotationY(double a) {
  const double c = std::cos(a), s = std::sin(a);
  RMatrix4 r = MatrixIdentity();
  r.at(0, 0) = c;
  r.at(0, 2) = -s;
  r.at(2, 0) = s;
  r.at(2, 2) = c;
  return r;
}

// Row 0 is where the x axis goes: a quarter turn has c = 0 and s = 1, so (1, 0, 0) becomes (0, 1,
// 0).
RMatrix4 MatrixRotationZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  RMatrix4 r = MatrixIdentity();
  r.at(0, 0) = c;
  r.at(0, 1) = s;
  r.at(1, 0) = -s;
  r.at(1, 1) = c;
  return r;
}

RMatrix4 MatrixRotationAxis(double ax, double ay, double az, double a) {
  const double len = std::sqrt(ax * ax + ay * ay + az * az);
  // Written as a negated test so that a NaN length also ends here; `len <= 0` would let it
  // through.
  if (!(len > 0)) return MatrixIdentity();
  const double x = ax / len, y = ay / len, z = az / len;
  // With the axis (0, 0, 1) the terms below shrink to the entries of MatrixRotationZ: t * z * z +
  // c is 1, and s * z is s.
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  RMatrix4 r = MatrixIdentity();
  r.at(0, 0) = t * x * x + c;
  r.at(0, 1) = t * x * y + s * z;
  r.at(0, 2) = t * x * z - s * y;
  r.at(1, 0) = t * x * y - s * z;
  r.at(1, 1) = t * y * y + c;
  r.at(1, 2) = t * y * z + s * x;
  r.at(2, 0) = t * x * z + s * y;
  r.at(2, 1) = t * y * z - s * x;
  r.at(2, 2) = t * z * z + c;
  return r;
}

RMatrix4 MatrixMultiply(const RMatrix4& a, const RMatrix4& b) {
  RMatrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
      r.at(i, j) = sum;
    }
  return r;
}

RMatrix4 MatrixLookAtLH(double ex, double ey, double ez, double tx, double ty, double tz, double ux, double uy,
                        double uz) {
  const V3 eye{ex, ey, ez};
  const V3 zaxis = Normalize(Sub(V3{tx, ty, tz}, eye));
  // An up vector parallel to the view direction gives a zero cross product, and then both the x
  // and the y axis are zero.
  const V3 xaxis = Normalize(Cross(V3{ux, uy, uz}, zaxis));
  // No normalising needed: both factors are unit length and at right angles.
  const V3 yaxis = Cross(zaxis, xaxis);
  RMatrix4 r;
  const V3 axes[3] = {xaxis, yaxis, zaxis};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = axes[c].x;
    r.at(1, c) = axes[c].y;
    r.at(2, c) = axes[c].z;
    // The fourth row moves the eye to the origin, since the eye's own dot products cancel against
    // it.
    r.at(3, c) = -Dot(axes[c], eye);
  }
  r.at(3, 3) = 1;
  return r;
}

RMatrix4 MatrixPerspectiveFovLH(double fovY, double aspect, double zn, double zf) {
  const double yScale = 1.0 / std::tan(fovY / 2);
  RMatrix4 r;
  r.at(0, 0) = yScale / aspect;
  r.at(1, 1) = yScale;
  // Depth runs from 0 at zn to 1 at zf once divided by w, which entry (2, 3) sets to z. With zn =
  // 1 and zf = 101 the entries are 1.01 and -1.01: z = 1 gives 0, z = 101 gives 101 / 101 = 1.
  // Equal planes would divide by zero.
  r.at(2, 2) = zf / (zf - zn);
  r.at(2, 3) = 1;
  r.at(3, 2) = -zn * zf / (zf - zn);
  return r;
}

RMatrix4 MatrixPerspectiveLH(double w, double h, double zn, double zf) {
  RMatrix4 r;
  // Here w and h are the size of the view at the near plane: x = w / 2 at z = zn ends at 1 after
  // the divide.
  r.at(0, 0) = 2 * zn / w;
  r.at(1, 1) = 2 * zn / h;
  r.at(2, 2) = zf / (zf - zn);
  r.at(2, 3) = 1;
  r.at(3, 2) = zn * zf / (zn - zf);
  return r;
}

RMatrix4 MatrixOrthoLH(double w, double h, double zn, double zf) {
  RMatrix4 r;
  r.at(0, 0) = 2 / w;
  r.at(1, 1) = 2 / h;
  // Nothing is divided by z here, as w stays 1, so depth grows evenly from 0 at zn to 1 at zf.
  r.at(2, 2) = 1 / (zf - zn);
  r.at(3, 2) = zn / (zn - zf);
  r.at(3, 3) = 1;
  return r;
}

std::array<double, 9> NormalMatrix(const RMatrix4& a) {
  const double m00 = a.at(0, 0), m01 = a.at(0, 1), m02 = a.at(0, 2);
  const double m10 = a.at(1, 0), m11 = a.at(1, 1), m12 = a.at(1, 2);
  const double m20 = a.at(2, 0), m21 = a.at(2, 1), m22 = a.at(2, 2);
  // Cofactors: the inverse transpose is the cofactor matrix over the
  // determinant.
  const double c00 = m11 * m22 - m12 * m21, c01 = m12 * m20 - m10 * m22, c02 = m10 * m21 - m11 * m20;
  const double c10 = m02 * m21 - m01 * m22, c11 = m00 * m22 - m02 * m20, c12 = m01 * m20 - m00 * m21;
  const double c20 = m01 * m12 - m02 * m11, c21 = m02 * m10 - m00 * m12, c22 = m00 * m11 - m01 * m10;
  const double det = m00 * c00 + m01 * c01 + m02 * c02;
  std::array<double, 9> r{};
  // An overflowed or NaN determinant gets the same zeros as a singular part.
  if (det == 0 || !std::isfinite(det)) return r;
  const double c[9] = {c00, c01, c02, c10, c11, c12, c20, c21, c22};
  // Scaling by (2, 1, 1) has c00 = 1 and det = 2, so normals shrink to 0.5 along x while the shape
  // stretches.
  for (int i = 0; i < 9; ++i) r[static_cast<size_t>(i)] = c[i] / det;
  return r;
}

bool MatrixFinite(const RMatrix4& a) {
  for (double v : a.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace vorlan
