#include "library/real_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlan {
namespace {

class StringSource : public CharSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  int Peek() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  int Get() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
  std::string Rest() const { return text_.substr(pos_); }

 private:
  std::string text_;
  size_t pos_ = 0;
};

TEST(ReadRealText, CasesAndWhatIsLeft) {
  struct Case {
    const char* text;
    double value;
    const char* rest;
  };
  const Case cases[] = {
      {"  12.5abc", 12.5, "bc"},        // the ending character is consumed
      {"1.2.3", 1.203, ""},             // each further point skips a decimal place
      {"3,25\r\nnext", 3.25, "\r\nnext"},  // comma as point; line end stays
      {"42\nnext", 42, "\nnext"},
      {"7\rnext", 7, "\rnext"},
      {"-5", -5, ""},
      {"--5", 5, ""},                   // each minus before a digit flips
      {"- 5", -5, ""},
      {"0 7", 7, ""},                   // blanks after a leading zero are skipped
      {"\t\t8", 8, ""},
      {"5 7", 5, "7"},                  // a blank after a digit ends the number
      {"5-3", 5, "3"},                  // a minus after a digit ends it too
      {"", 0, ""},
      {"\r\n", 0, "\r\n"},
      {"x9", 0, "9"},
      {".5", 0.5, ""},
      {"0.05", 0.05, ""},
      {"1e5", 1, "5"},
  };
  for (const Case& c : cases) {
    StringSource source(c.text);
    double v = ReadRealText(source);
    EXPECT_DOUBLE_EQ(c.value, v) << '"' << c.text << '"';
    EXPECT_EQ(c.rest, source.Rest()) << '"' << c.text << '"';
  }
}

TEST(ReadRealText, DecimalsAccumulateAsGiven) {
  // The decimals are added place by place, not parsed as a whole: the
  // result is the sum 1 + 0.2 + 0.003 in doubles.
  StringSource source("1.2.3");
  EXPECT_EQ(1.0 + 2.0 / 10.0 + 3.0 / 1000.0, ReadRealText(source));
}

TEST(WriteRealText, Forms) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {3, " 3"},
      {7, " 7"},
      {0, " 0"},
      {2.5, " 2.500000"},
      {-2.5, " -2.500000"},
      {0.25, " 0.250000"},
      {0.000001, " 0.000001"},
      {0.0000009, " 0"},              // below the sixth decimal: cut away
      {1.9999999, " 1.999999"},       // cut, not rounded
      {-0.5, " -0.500000"},
      {1e15, " 1000000000000000"},
      {-3, " -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, WriteRealText(c.x)) << c.x;
}

TEST(FormatIniReal, GeneralForm) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-1, "-1"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {-0.0000015, "-1.5E-6"},
      {100, "100"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, FormatIniReal(c.x, '.')) << c.x;
  EXPECT_EQ("2,5", FormatIniReal(2.5, ','));
  EXPECT_EQ("1,5E-6", FormatIniReal(0.0000015, ','));
}

TEST(ParseIniReal, Cases) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"2.5", 2.5},
      {"2,5", 2.5},
      {"1e3", 1000},
      {"1E-6", 1e-6},
      {"1.5E-6", 1.5e-6},
      {"-2", -2},
      {"2-", -2},      // a minus toggles the sign wherever it stands
      {"-1e-3", -0.001},
      {"1e-3-", 1000},  // in the exponent a minus toggles the exponent's sign
      {" 5", 0},       // a blank ends the scan before anything was read
      {"+5", 0},
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"1.2.3", 1.2},  // a second point ends the scan
      {"1e2e3", 100},  // so does a second exponent
      {"1e2.5", 100},  // and a point inside the exponent
      {"0.1", 0.1},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"0e99999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, ParseIniReal(c.text)) << '"' << c.text << '"';
}

TEST(ParseIniReal, ReadsBackWhatFormatWrites) {
  const double values[] = {0, 1, -1, 2.5, 0.1, 1.0 / 3.0, 1e20, 1e-6, -123.456, 98765.4321, 1e-300, 1.7e308};
  for (double x : values) {
    for (char separator : {'.', ','}) {
      double back = ParseIniReal(FormatIniReal(x, separator));
      EXPECT_NEAR(x, back, std::fabs(x) * 1e-14) << FormatIniReal(x, separator);
    }
  }
}

}  // namespace
}  // namespace vorlan
