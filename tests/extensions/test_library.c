/* A shared library for the extension tests: functions with no, four text
   and sixteen real arguments, texts returned, and a null text. */
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static double calls;
static char joined[256];

/* Counts its calls, so a test sees whether a call happened. */
EXPORT double tl_count(void) { return ++calls; }

EXPORT const char* tl_join4(const char* a, const char* b, const char* c, const char* d) {
  snprintf(joined, sizeof joined, "%s|%s|%s|%s", a, b, c, d);
  return joined;
}

/* Each argument weighted by its position, so order and count both show. */
EXPORT double tl_sum16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                       double a9, double a10, double a11, double a12, double a13, double a14, double a15,
                       double a16) {
  const double v[16] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
  double sum = 0;
  for (int k = 0; k < 16; ++k) sum += (k + 1) * v[k];
  return sum;
}

EXPORT double tl_mixed(double x, const char* s) { return x + (double)strlen(s); }

EXPORT const char* tl_null(void) { return NULL; }

EXPORT double tl_sum8(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8;
}
