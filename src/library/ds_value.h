#pragma once
// How the data structures compare values and store them in their text form.
#include <cstdint>

#include "code/value.h"

namespace vorlan {

class CStream;

// -1, 0 or 1. Reals are equal within the precision (with precision 0, within
// a relative 1e-12 that never drops below 1e-12); strings compare by bytes;
// every real is smaller than every string.
int CompareValues(const RValue& a, const RValue& b, double precision);

// Bytes of a value in the stored form: kind, real, string length, bytes.
inline constexpr int64_t kMinStoredValueSize = 4 + 8 + 4;

// int32 kind, double real, int32 length and the bytes.
void WriteValue(CStream& stream, const RValue& value);
// False for a kind that is neither real nor string; a short stream throws
// StreamReadError, as every stream read does.
bool ReadValue(CStream& stream, RValue& value);

// Slots of value storage are added this many at a time.
inline constexpr size_t kStorageStep = 16;

}  // namespace vorlan
