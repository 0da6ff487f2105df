#include "code/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/numbers.h"

namespace vorlan {

namespace {

// The decimal digits of |x| (no trailing zeros) and the power of ten of the
// first one: |x| = 0.d0d1d2... × 10^(exp10 + 1).
struct Decimal {
  char digits[24];
  int32_t count = 0;
  int32_t exp10 = 0;
};

// 18 significant digits, correctly rounded from the binary value.
Decimal ToDecimal(double magnitude) {
  Decimal d;
  if (magnitude == 0.0) return d;
  // Exact digits without printf's slow general path; the same text as
  // "%.17e" would give.
  char buffer[40];
  auto [last, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                  std::chars_format::scientific, 17);
  *last = '\0';
  const char* p = buffer;
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  if (*p == 'e') d.exp10 = std::atoi(p + 1);
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundDigits(Decimal& d, int32_t keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int32_t i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
      // 0.999... became 1.000...: one more digit in front.
      d.digits[0] = '1';
      d.count = 1;
      ++d.exp10;
    } else {
      ++d.digits[i];
      d.count = i + 1;
    }
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

}  // namespace

bool FormatFixed(double x, int32_t decimals, int32_t maxSignificant, std::string& out) {
  if (!std::isfinite(x)) return false;
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  maxSignificant = std::clamp(maxSignificant, 1, 18);
  Decimal d = ToDecimal(std::fabs(x));
  if (d.count > 0) {
    // Both limits are positions counted from the first digit; the nearer wins.
    int64_t keep = std::min<int64_t>(maxSignificant, int64_t{d.exp10} + 1 + decimals);
    RoundDigits(d, static_cast<int32_t>(std::max<int64_t>(keep, -1)));
  }
  std::string s;
  if (d.count > 0 && x < 0) s.push_back('-');
  if (d.count == 0 || d.exp10 < 0) {
    s.push_back('0');
  } else {
    for (int32_t i = 0; i <= d.exp10; ++i) s.push_back(i < d.count ? d.digits[i] : '0');
  }
  if (decimals > 0) {
    s.push_back('.');
    for (int32_t k = 1; k <= decimals; ++k) {
      int32_t i = d.exp10 + k;
      s.push_back(d.count > 0 && i >= 0 && i < d.count ? d.digits[i] : '0');
    }
  }
  out = std::move(s);
  return true;
}

std::string RealToString(double x) {
  // 2^63: the doubles in [-2^63, 2^63) that are whole numbers fit int64.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (std::isfinite(x) && x == std::nearbyint(x) && x >= -kTwo63 && x < kTwo63) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, RoundToInt64(x));
    return std::string(buffer, end);
  }
  std::string out;
  if (!FormatFixed(x, 2, 10, out)) return "ERROR";
  return out;
}

bool ParseReal(std::string_view text, double& out) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t first = 0, last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  if (first == last) {
    out = 0.0;
    return true;
  }
  // Only plain spaces may surround the number itself.
  first = 0;
  last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  std::string_view number = text.substr(first, last - first);

  size_t p = 0;
  auto isDigit = [&](size_t i) { return i < number.size() && number[i] >= '0' && number[i] <= '9'; };
  bool negative = false;
  if (p < number.size() && (number[p] == '+' || number[p] == '-')) negative = number[p++] == '-';
  const size_t mantissaStart = p;
  size_t digits = 0;
  // Power of ten of the first non-zero digit, for telling overflow from
  // underflow when the value is out of range.
  int64_t leading = 0;
  bool seenNonZero = false;
  int64_t integerDigits = 0;
  while (isDigit(p)) {
    if (!seenNonZero && number[p] != '0') {
      seenNonZero = true;
      leading = integerDigits;
    }
    ++integerDigits;
    ++digits;
    ++p;
  }
  if (seenNonZero) leading = integerDigits - 1 - leading;
  if (p < number.size() && number[p] == '.') {
    ++p;
    int64_t fractionDigit = 0;
    while (isDigit(p)) {
      ++fractionDigit;
      if (!seenNonZero && number[p] != '0') {
        seenNonZero = true;
        leading = -fractionDigit;
      }
      ++digits;
      ++p;
    }
  }
  if (digits == 0) return false;
  int64_t exponent = 0;
  if (p < number.size() && (number[p] == 'e' || number[p] == 'E')) {
    ++p;
    bool expNegative = false;
    if (p < number.size() && (number[p] == '+' || number[p] == '-')) expNegative = number[p++] == '-';
    if (!isDigit(p)) return false;
    while (isDigit(p)) {
      if (exponent < 100000) exponent = exponent * 10 + (number[p] - '0');
      ++p;
    }
    if (expNegative) exponent = -exponent;
  }
  if (p != number.size()) return false;

  double value = 0.0;
  const char* begin = number.data() + mantissaStart;
  const char* end = number.data() + number.size();
  auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (!seenNonZero || leading + exponent < 0) {
      value = 0.0;  // too small for a real: it reads as 0
    } else {
      return false;
    }
  } else if (ec != std::errc() || stop != end) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace vorlan
