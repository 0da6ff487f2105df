/*
 * Turns reals into text and back, with one pair of functions for text files and another for INI
 * files. ReadRealText pulls characters from a CharSource and builds the value place by place,
 * while WriteRealText cuts to six decimals. FormatIniReal rounds to 15 significant digits, and
 * ParseIniReal gathers the digits of such text as one whole number and scales it once. None of
 * them keeps state between calls.
 */
#include "library/real_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorlan {

double ReadRealText(CharSource& source) {
  double value = 0.0;
  double sign = 1.0;
  double divisor = 1.0;
  while (true) {
    int c = source.Peek();
    if (c < 0 || c == '\r' || c == '\n') break;
    // Taken only after the line-end test, so a line end stays for the caller, while a character
    // that ends the number is already consumed.
    source.Get();
    // The test is on the value, not on whether digits were seen: blanks
    // after a leading zero are skipped too.
    if ((c == ' ' || c == '\t') && value == 0.0) continue;
    if (c == '-' && value == 0.0) {
      sign = -sign;
      continue;
    }
    if (c >= '0' && c <= '9') {
      int d = c - '0';
      // A divisor of 1 means no separator yet. In "2.5" the "." makes it 10, so the 5 adds 0.5 and
      // the divisor becomes 100 for the next place.
      if (divisor == 1.0) {
        value = value * 10.0 + d;
      } else {
        value = value + d / divisor;
        divisor = divisor * 10.0;
      }
      continue;
    }
    if (c == '.' || c == ',') {
      divisor = divisor * 10.0;
      continue;
    }
    break;
  }
  return sign * value;
}

namespace {

std::string NonFinite(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

}  // namespace

std::string WriteRealText(double x) {
  if (!std::isfinite(x)) return " " + NonFinite(x);
  std::string out = " ";
  if (x < 0) {
    out += '-';
    x = -x;
  }
  double whole = std::floor(x);
  double decimals = std::floor((x - whole) * 1000000.0);
  // Room for the largest double, which has 309 whole digits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  out += buffer;
  if (decimals != 0.0) {
    // The zero padding keeps each decimal in its place: 1.0625 gives 62500 here and is written as
    // ".062500".
    std::snprintf(buffer, sizeof buffer, ".%06.0f", decimals);
    out += buffer;
  }
  return out;
}

std::string FormatIniReal(double x, char decimal_separator) {
  if (!std::isfinite(x)) return NonFinite(x);
  if (x == 0.0) return "0";
  char buffer[64];
  // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = x < 0 ? "-" : "";
  if (exponent < -5 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimal_separator;
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    if (exponent < 0) out += '-';
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  } else if (exponent >= 0) {
    // 1234.5 has the digits 12345 and exponent 3, so four digits stand before the separator; 1200
    // has only the digits 12 and is filled up with two zeros.
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += decimal_separator;
      out.append(digits, whole, std::string::npos);
    }
  } else {
    out += '0';
    out += decimal_separator;
    // 0.05 has exponent -2, so one zero goes between the separator and the 5.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

double ParseIniReal(std::string_view text) {
  double mantissa = 0.0;
  int decimals = 0;
  bool negative = false;
  bool in_decimals = false;
  bool in_exponent = false;
  bool exponent_negative = false;
  long exponent = 0;
  for (char c : text) {
    if (c == '.' || c == ',') {
      if (in_decimals || in_exponent) break;
      in_decimals = true;
    } else if (c == 'E' || c == 'e') {
      if (in_exponent) break;
      in_exponent = true;
    } else if (c == '-') {
      if (in_exponent) exponent_negative = !exponent_negative;
      else negative = !negative;
    } else if (c >= '0' && c <= '9') {
      int d = c - '0';
      if (in_exponent) {
        // Far past any double's range; more digits change nothing.
        if (exponent < 100000) exponent = exponent * 10 + d;
      } else {
        mantissa = mantissa * 10.0 + d;
        if (in_decimals) ++decimals;
      }
    } else {
      break;
    }
  }
  if (mantissa == 0.0) return negative ? -0.0 : 0.0;
  // Digits kept as a whole number and scaled once: "0.1" is the double
  // nearest to one tenth, not the sum of rounded places.
  long scale = (exponent_negative ? -exponent : exponent) - decimals;
  // "1.5E3" leaves mantissa 15, one decimal and exponent 3, so the scale is 2 and the result 1500.
  double value = scale >= 0 ? mantissa * std::pow(10.0, static_cast<double>(scale))
                            : mantissa / std::pow(10.0, static_cast<double>(-scale));
  // Infinity divided by infinity, possible with several hundred decimals, is NaN and reads as 0.
  if (std::isnan(value)) value = 0.0;
  return negative ? -value : value;
}

}  // namespace vorlan
