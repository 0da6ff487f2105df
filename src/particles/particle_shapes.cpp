/*
 * Draws the built-in shapes by evaluating a brightness formula at each pixel. ParticleShapeImage
 * walks the grid, asks Brightness for a value and stores it as the alpha of a white pixel.
 * Brightness picks the formula by shape number and leans on StarRadius for the star,
 * SegmentDistance for the snow crystal and Turbulence for the irregular shapes. No state is kept
 * and the noise seeds are fixed, so a shape number gives the same picture at every call.
 */
#include "particles/particle_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numbers.h"
#include "particles/particle_engine.h"

namespace vorlan {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCentre = kParticleShapeOrigin;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A repeatable pseudo-random value in [0, 1) for a lattice point: the
// irregular shapes must look the same in every run.
double Hash(int32_t x, int32_t y, uint32_t seed) {
  // The casts to unsigned make negative coordinates and overflowing products wrap modulo 2^32,
  // which signed arithmetic would not define.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Dividing by 2^32, one more than the largest hash, keeps the result below 1.
  return static_cast<double>(h) / 4294967296.0;
}

double SmoothNoise(double x, double y, uint32_t seed) {
  // Rounding down instead of towards zero keeps fx and fy in 0..1 for negative coordinates too.
  const int32_t x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  // The weights flatten out at both ends (0.25 becomes 0.156, 0.5 stays 0.5), so no creases show
  // along the lattice lines.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed);
  const double c = Hash(x0, y0 + 1, seed), d = Hash(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Several octaves of noise, about 0..1.
double Turbulence(double x, double y, double scale, uint32_t seed) {
  double sum = 0, weight = 0, amp = 1;
  for (int octave = 0; octave < 4; ++octave) {
    sum += SmoothNoise(x / scale, y / scale, seed + static_cast<uint32_t>(octave)) * amp;
    // The weights add up to 1.875, and dividing by that sum keeps the result in the range of a
    // single octave. With scale 16 the cells are 16, 8, 4 and 2 pixels wide.
    weight += amp;
    amp *= 0.5;
    scale *= 0.5;
  }
  return sum / weight;
}

// Distance from (px, py) to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // Clamping t makes points beyond an end measure to that end; a segment of no length counts as
  // the point a.
  const double t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

// The distance from the centre to the outline of a five-pointed star
// (point up) along the direction `phi` (radians, counter-clockwise, y up).
double StarRadius(double phi, double outer, double inner) {
  const double step = kPi / 5;
  double a = phi - kPi / 2;
  // Wraps the angle, now counted from the top point, into one turn: phi = -pi gives -3/2 pi and
  // becomes pi/2.
  a -= std::floor(a / (2 * kPi)) * 2 * kPi;
  // Ten edges of 36 degrees each; the limit of 9 catches an angle that rounding has pushed up to a
  // full turn.
  const int32_t i = std::min(9, static_cast<int32_t>(a / step));
  const double a0 = kPi / 2 + i * step, a1 = a0 + step;
  const double r0 = i % 2 == 0 ? outer : inner, r1 = i % 2 == 0 ? inner : outer;
  const double px = r0 * std::cos(a0), py = r0 * std::sin(a0);
  const double ex = r1 * std::cos(a1) - px, ey = r1 * std::sin(a1) - py;
  const double ux = std::cos(phi), uy = std::sin(phi);
  // The ray from the centre is cut with the line through the edge's two corners; a zero
  // denominator means they are parallel.
  const double denom = ux * ey - uy * ex;
  return denom != 0 ? (px * ey - py * ex) / denom : outer;
}

// Brightness 0..1 of a shape at pixel (x, y); dx, dy from the centre with
// y pointing up, d the distance, phi the direction.
double Brightness(int32_t shape, int32_t x, int32_t y) {
  const double dx = x - kCentre, dy = kCentre - y;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double phi = std::atan2(dy, dx);
  switch (shape) {
    case 0: {  // pixel
      const double glow = Clamp01(1 - d / 3);
      // Squaring sharpens the dot: 1 at the centre, 0.44 one pixel out, 0 from three pixels on.
      return glow * glow;
    }
    case 1:  // disk
      return Clamp01(28.5 - d);
    case 2: {  // square
      if (x < 4 || x > 59 || y < 4 || y > 59) return 0;
      return (x == 4 || x == 59 || y == 4 || y == 59) ? 0.5 : 1;
    }
    case 3: {  // line
      // Full up to 3 pixels from the middle row, then 0.75, 0.25 and 0 at 4, 5 and 6.
      const double across = Clamp01((5.5 - std::fabs(dy)) / 2);
      const double along = Clamp01(std::min(x - 3, 60 - x) / 3.0);
      return across * along;
    }
    case 4: {  // star
      const double edge = StarRadius(phi, 25, 10);
      // The half pixel puts the outline itself at half brightness, which smooths the edge.
      const double inside = Clamp01(edge - d + 0.5);
      return inside * (0.6 + 0.25 * Clamp01(1 - d / edge));
    }
    case 5:  // circle
      return 0.85 * Clamp01(1 - std::fabs(d - 26) / 2.5);
    case 6:  // ring
      if (d < 8) return 0;
      if (d <= 26) return (d - 8) / 18;
      return Clamp01(1 - (d - 26) / 1.5);
    case 7:  // sphere
      return Clamp01(1 - d / 30);
    case 8: {  // flare
      if (d <= 5) return 1;
      const double halo = Clamp01(1 - (d - 5) / 27);
      const double rays = std::pow(std::fabs(std::cos(3 * phi)), 16) * Clamp01(1 - d / 31) * 0.25;
      // At d = 5 the term 6 - d is still 1, so the solid core passes into the dimmer halo without
      // a jump.
      return Clamp01(std::max(Clamp01(6 - d), halo * halo * 0.7 + rays));
    }
    case 9: {  // spark
      const double centre = Clamp01(1 - d / 5);
      const double fade = Clamp01(1 - d / 20);
      const double main = std::pow(std::fabs(std::cos(2 * phi)), 60) * fade;
      // The quarter-turn shift puts these rays on the diagonals between the main ones; the squared
      // fade makes them shorter.
      const double minor = std::pow(std::fabs(std::cos(2 * phi + kPi / 2)), 80) * fade * fade * 0.7;
      return Clamp01(std::max({centre, main, minor}));
    }
    case 10: {  // explosion
      const double n = Turbulence(x, y, 16, 11);
      // Noise moves the rim between 22 and 32 pixels from the centre, which makes the outline
      // ragged.
      const double reach = 22 + 10 * n;
      return Clamp01((reach - d) / 8) * (0.75 + 0.25 * Turbulence(x, y, 8, 12));
    }
    case 11: {  // cloud
      const double n = Turbulence(x, y, 20, 21);
      // Noise below 0.3 leaves holes and noise above 0.7 is full.
      const double wisps = Clamp01((n - 0.3) * 2.5);
      return 0.2 * wisps * Clamp01((32 - d) / 6);
    }
    case 12: {  // smoke
      const double puff = Clamp01(1 - d / 30);
      return puff * (0.85 + 0.15 * Turbulence(x, y, 8, 31));
    }
    case 13: {  // snow
      double nearest = 1e9;
      for (int arm = 0; arm < 6; ++arm) {
        const double a = kPi / 2 + arm * kPi / 3;
        const double cx = std::cos(a), cy = std::sin(a);
        nearest = std::min(nearest, SegmentDistance(dx, dy, 0, 0, 26 * cx, 26 * cy));
        // Two pairs of side branches on every arm.
        for (const double at : {13.0, 19.0}) {
          const double len = at < 15 ? 7 : 4.5;
          const double bx = at * cx, by = at * cy;
          for (const double turn : {kPi / 3, -kPi / 3}) {
            const double b = a + turn;
            nearest = std::min(nearest, SegmentDistance(dx, dy, bx, by, bx + len * std::cos(b), by + len * std::sin(b)));
          }
        }
      }
      return Clamp01(2.2 - nearest);
    }
    default:
      return 0;
  }
}

}  // namespace

TBitmap32 ParticleShapeImage(int32_t shape) {
  if (shape < 0 || shape >= kParticleShapeCount) return {};
  TBitmap32 image(kParticleShapeSize, kParticleShapeSize);
  for (int32_t y = 0; y < kParticleShapeSize; ++y)
    for (int32_t x = 0; x < kParticleShapeSize; ++x) {
      const uint32_t alpha = static_cast<uint32_t>(RoundToInt(255 * Clamp01(Brightness(shape, x, y))));
      // Transparent pixels stay white as well, so smooth filtering does not blend a dark fringe
      // into the edges. A brightness of 0.2 gives alpha 51, or 0x33FFFFFF.
      image.At(x, y) = alpha << 24 | 0xFFFFFFu;
    }
  return image;
}

}  // namespace vorlan
