/*
 * Orders two values and moves single values to and from a stream. WriteValue and ReadValue must
 * agree on field order.
 */
#include "library/ds_value.h"

#include <algorithm>
#include <cmath>

#include "gamedata/stream.h"

namespace vorlan {

int CompareValues(const RValue& a, const RValue& b, double precision) {
  if (a.IsReal()) {
    if (!b.IsReal()) return -1;
    double x = a.RealUnchecked(), y = b.RealUnchecked();
    double tolerance = precision;
    // For 1000 and 1000.0000000005 the tolerance is 1000 * 1e-12 = 1e-9, so they are equal; near
    // zero the floor of 1e-12 applies.
    if (precision == 0.0)
      tolerance = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (std::fabs(x - y) <= tolerance) return 0;
    return x < y ? -1 : 1;
  }
  if (b.IsReal()) return 1;
  // char_traits<char> compares as unsigned bytes, a proper prefix first.
  int c = a.Str().compare(b.Str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void WriteValue(CStream& stream, const RValue& value) {
  stream.WriteInteger(value.Kind());
  stream.WriteReal(value.Real());
  std::string_view s = value.Str();
  stream.WriteInteger(static_cast<int32_t>(s.size()));
  stream.WriteBytes(s.data(), s.size());
}

bool ReadValue(CStream& stream, RValue& value) {
  // All three fields are read before the kind is judged, matching WriteValue, which stores both
  // the real and the string for either kind.
  int32_t kind = stream.ReadInteger();
  double real = stream.ReadReal();
  std::string text = stream.ReadString();
  if (kind == RValue::kReal) {
    value = RValue(real);
    return true;
  }
  if (kind == RValue::kString) {
    value = RValue::String(text);
    return true;
  }
  return false;
}

}  // namespace vorlan
