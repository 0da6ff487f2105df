#pragma once
// Reals as text and text as reals, the way the game language writes and
// reads them: always "." as the decimal point, whatever the host's locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan {

// The most decimals a fixed-notation text gets; more would only add zeros
// after the 18 significant digits a real is written with.
inline constexpr int32_t kMaxFixedDecimals = 18;

// Fixed notation with exactly `decimals` decimals (clamped to 0 to
// kMaxFixedDecimals), x first rounded to at most maxSignificant (1 to 18)
// significant digits and to `decimals` decimals, halves away from zero. A
// value that rounds to zero has no sign. False (out untouched) for an
// infinity or NaN.
bool FormatFixed(double x, int32_t decimals, int32_t maxSignificant, std::string& out);

// The language's text of a real: a whole number in the 64-bit range in full
// ("3", "-12"), anything else rounded to at most 10 significant digits and 2
// decimals and written with exactly two ("0.50", "123456790.00"); "ERROR"
// for an infinity or NaN.
std::string RealToString(double x);

// Reads text as a number: spaces around an optional sign, digits with an
// optional "." and an optional exponent. Text that is empty apart from
// spaces and control characters reads as 0. False for anything else and for
// a number beyond the range of a real; one too small for it reads as 0.
bool ParseReal(std::string_view text, double& out);

}  // namespace vorlan
