/*
 * Pins how numbers, bools and patterns turn into text and how text is read back as numbers, mostly
 * through tables of inputs with the exact result expected. Floats are first cut to 7 significant
 * digits and doubles to 15 for their plain texts, while a fixed number of decimals rounds a double
 * on its exact value. The decimal separator is a setting shared by all of these calls, so a test
 * that changes it holds a guard that puts the old one back. Parsing reports bad text with an empty
 * optional; a bad pattern throws.
 */
#include "platform/text_format.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace engine::text;

// Restores the decimal separator when a test ends, pass or fail.
struct SeparatorGuard {
  // Read when the guard is built, so the guard has to be declared before the test sets another
  // separator.
  char saved = decimal_separator();
  ~SeparatorGuard() { set_decimal_separator(saved); }
};

TEST(TextFormat, FixedRoundsHalfAwayFromZeroOnTheExactValue) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Ties are judged on the value the double really holds: 2.5 is an exact tie and goes away from
  // zero to 3, while 0.35 lies just below its tie and gives 0.3. A negative value that rounds to
  // zero loses its minus sign.
  const std::vector<Case> cases = {
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      {-0.5, 0, "-1"},
      {14.9, 0, "15"},
      {25, 0, "25"},
      {0.49999999999999994, 0, "0"},  // just below one half: adding 0.5 and flooring gives 1
      {0.25, 1, "0.3"},               // an exact tie
      {0.35, 1, "0.3"},               // the double is 0.34999999999999997...
      {2.675, 2, "2.67"},             // the double is 2.67499999999999982...
      {1.005, 2, "1.00"},
      {59.88, 1, "59.9"},
      {-1234.5678, 2, "-1234.57"},
      {9.96, 1, "10.0"},  // the carry adds an integer digit
      {999.5, 0, "1000"},
      {3, 3, "3.000"},
      {0.0, 2, "0.00"},
      {-0.0, 0, "0"},
      {-0.04, 1, "0.0"},  // rounds to zero: no minus sign
      {-0.4, 0, "0"},
      {1e21, 0, "1000000000000000000000"},
      {0.1, 20, "0.10000000000000000555"},
      {5e-324, 3, "0.000"},
      {std::nan(""), 2, "NaN"},
      {inf, 0, "Infinity"},
      {-inf, 1, "-Infinity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
}

TEST(TextFormat, FloatTextHasSevenSignificantDigitsAtMost) {
  struct Case {
    float value;
    const char* expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Trailing zeros are dropped, so 0.1f + 0.2f rounds to 0.3000000 and prints as 0.3. Exponents
  // take over where 7 digits no longer reach the units, at 1E+07, and below 0.0001; they have a
  // sign and at least two digits.
  const std::vector<Case> cases = {
      {2.0f, "2"},
      {1.5f, "1.5"},
      {0.1f + 0.2f, "0.3"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {123.456f, "123.456"},
      {100.0f, "100"},
      {-1.5f, "-1.5"},
      {-0.0f, "0"},
      {1234567.0f, "1234567"},
      {1234567.5f, "1234568"},  // exact tie, away from zero
      {1234568.5f, "1234569"},  // exact tie: half-to-even would give 1234568
      {9999999.0f, "9999999"},
      {12345678.0f, "1.234568E+07"},
      {10000000.0f, "1E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {FLT_MAX, "3.402823E+38"},
      {0.0001f, "0.0001"},
      {0.00012345678f, "0.0001234568"},
      {0.00001f, "1E-05"},
      {FLT_MIN, "1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {std::nanf(""), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.expected) << c.value;
}

TEST(TextFormat, DoubleTextHasFifteenSignificantDigitsAtMost) {
  struct Case {
    double value;
    const char* expected;
  };
  // 0.1 + 0.2 is 0.30000000000000004 as a double, and 15 digits round that to 0.3. A number with
  // 15 integer digits still prints in full, while 1e15 needs a sixteenth and switches to an
  // exponent.
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {2.0, "2"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1.0 / 3.0, "0.333333333333333"},
      {-2.5e-7, "-2.5E-07"},
      {1e100, "1E+100"},
  };
  for (const auto& c : cases) EXPECT_EQ(double_text(c.value), c.expected) << c.value;
}

TEST(TextFormat, FixedOfAFloatRoundsItsSevenSignificantDigits) {
  // The game's labels: money popups "+{a:0}$", gate numbers and hit points "0", the frame readout "0.0".
  struct Case {
    float value;
    int decimals;
    const char* expected;
  };
  // A float is rounded twice, to 7 significant digits and then to the decimals asked for. 0.35f
  // becomes 0.3500000, a tie, and so 0.4. 12345678.0f becomes 1.234568E+07, so its last digits
  // print as 80 even with no decimals.
  const std::vector<Case> cases = {
      {2.5f, 0, "3"},
      {-2.5f, 0, "-3"},
      {14.9f, 0, "15"},
      {2.6f, 0, "3"},
      {-5.0f, 0, "-5"},
      {-0.4f, 0, "0"},
      {0.35f, 1, "0.4"},  // the float is 0.34999999...
      {0.45f, 1, "0.5"},
      {2.4999999f, 0, "3"},  // 7 digits give 2.500000
      {16.7f, 0, "17"},
      {59.88f, 1, "59.9"},
      {59.85f, 1, "59.9"},  // held as 59.8499985
      {9.96f, 1, "10.0"},
      {1234567.5f, 0, "1234568"},
      {12345678.0f, 0, "12345680"},
      {0.0001234567f, 9, "0.000123457"},
      {0.0f, 1, "0.0"},
      {std::numeric_limits<float>::infinity(), 0, "Infinity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
  // The argument's type picks the rule: the same 0.35 gives 0.4 as a float above.
  EXPECT_EQ(fixed(0.35, 1), "0.3");  // a double keeps its exact value
  EXPECT_EQ(fixed(7, 1), "7.0");
  EXPECT_EQ(fixed(-12, 0), "-12");
}

TEST(TextFormat, ParsesNumbersOfRemoteListsAndNames) {
  struct IntCase {
    const char* text;
    std::optional<int> expected;
  };
  // Spaces around the number and a leading sign are accepted, but the rest must be decimal digits.
  // A value past the int range gives no result instead of being clamped, as 2147483648 shows.
  const std::vector<IntCase> ints = {
      {"100", 100},
      {" -7 ", -7},
      {"+3", 3},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"1.0", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : ints) EXPECT_EQ(parse_int(c.text), c.expected) << '"' << c.text << '"';

  struct FloatCase {
    const char* text;
    std::optional<float> expected;
  };
  // Too small and too large are treated differently: 1e-60 becomes zero, while 1e39 gives no
  // result. "NaN" and "Infinity" are refused although float_text writes them, so those texts do
  // not read back.
  const std::vector<FloatCase> floats = {
      {"0.8", 0.8f},           {"1", 1.0f},          {"-0.5", -0.5f},       {"+2", 2.0f},
      {" 1.5\t", 1.5f},        {"5.", 5.0f},         {".5", 0.5f},          {"007.5", 7.5f},
      {"1e3", 1000.0f},        {"2.5E-2", 0.025f},   {"1e-60", 0.0f},       {"1e39", std::nullopt},
      {"", std::nullopt},      {".", std::nullopt},  {"abc", std::nullopt}, {"1,5", std::nullopt},
      {"1.2.3", std::nullopt}, {"1e", std::nullopt}, {"NaN", std::nullopt}, {"Infinity", std::nullopt},
      {"0x1p3", std::nullopt},
  };
  for (const auto& c : floats) EXPECT_EQ(parse_float(c.text), c.expected) << '"' << c.text << '"';
  // The comparison with 0 cannot see the sign, so signbit is checked as well. Even -1e-60, which
  // shrinks to zero, has to stay negative.
  for (const char* negative_zero : {"-0", "-0.0", "-00", "-0e5", "-1e-60"}) {
    auto v = parse_float(negative_zero);
    ASSERT_TRUE(v) << negative_zero;
    EXPECT_TRUE(*v == 0 && std::signbit(*v)) << negative_zero << " keeps its sign";
  }
  EXPECT_FALSE(std::signbit(*parse_float("0")));
  {
    // The inner block ends the guard's life here, so the comma does not reach the checks after it.
    SeparatorGuard guard;
    set_decimal_separator(',');
    EXPECT_EQ(parse_float("1,5"), 1.5f);
    EXPECT_EQ(parse_float("1.5"), std::nullopt);
    EXPECT_EQ(parse_float("1.5", '.'), 1.5f);  // a fixed separator ignores the setting
    EXPECT_EQ(parse_float("1,5", '.'), std::nullopt);
  }

  using V = std::vector<std::string>;
  // Empty pieces are kept, so n separators give n + 1 pieces: "1**2*" has three and yields four,
  // and an empty text yields one empty piece.
  EXPECT_EQ(split("100*250*500", '*'), (V{"100", "250", "500"}));
  EXPECT_EQ(split("1**2*", '*'), (V{"1", "", "2", ""}));
  EXPECT_EQ(split("", '*'), (V{""}));
}

TEST(TextFormat, BoolAndIntTexts) {
  EXPECT_EQ(bool_text(true), "True");
  EXPECT_EQ(bool_text(false), "False");
  struct Case {
    long long value;
    const char* expected;
  };
  // LLONG_MIN is the hard case, because its absolute value does not fit a long long and simply
  // negating it would overflow.
  const std::vector<Case> cases = {{0, "0"},
                                   {42, "42"},
                                   {-7, "-7"},
                                   {LLONG_MAX, "9223372036854775807"},
                                   {LLONG_MIN, "-9223372036854775808"}};
  for (const auto& c : cases) EXPECT_EQ(int_text(c.value), c.expected);
}

TEST(TextFormat, DecimalSeparatorAppliesToEveryNumberText) {
  SeparatorGuard guard;
  // Holds only while every earlier test in the same process has put the separator back.
  EXPECT_EQ(decimal_separator(), '.');
  set_decimal_separator(',');
  EXPECT_EQ(decimal_separator(), ',');
  EXPECT_EQ(fixed(1.5, 1), "1,5");
  // With no decimals there is nothing to separate, so the setting must not show.
  EXPECT_EQ(fixed(2.5, 0), "3");
  EXPECT_EQ(float_text(1.5f), "1,5");
  EXPECT_EQ(float_text(12345678.0f), "1,234568E+07");
  EXPECT_EQ(double_text(0.25), "0,25");
  EXPECT_EQ(format("Claim {0}x", 1.5f), "Claim 1,5x");
}

TEST(TextFormat, FormatReplacesPlaceholders) {
  const std::string folder = "Levels";
  // Indexes may repeat, as in {0}{1}{0}, and may have more than one digit: {10} means the eleventh
  // argument, not argument 1 followed by a 0. Doubled braces stand for single ones.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {format("Level {0}", 3), "Level 3"},
      {format("{0}/Level {1}", folder, 2), "Levels/Level 2"},
      {format("Claim {0}x", 1.5f), "Claim 1.5x"},
      {format("Claim {0}x", 2.0f), "Claim 2x"},
      {format("set it {0}.", true), "set it True."},
      {format("{0}{1}{0}", 'a', std::string_view("b")), "aba"},
      {format("{0} {1} {2}", -4LL, 7u, 0.1 + 0.2), "-4 7 0.3"},
      {format("{{0}} is {0}", "x"), "{0} is x"},
      {format("}}{{"), "}{"},
      {format("no placeholders"), "no placeholders"},
      {format(""), ""},
      {format("{10}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"), "ten"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST(TextFormat, FormatRejectsBadPatterns) {
  EXPECT_THROW(format("{1}", 0), std::invalid_argument);  // no argument 1
  EXPECT_THROW(format("Level {0}"), std::invalid_argument);
  const std::vector<const char*> bad = {"{", "{0", "}", "a } b", "{}", "{x}", "{0:F2}", "{ 0}", "{-1}"};
  // One argument is passed, so index 0 exists and these patterns fail for their form and not for a
  // missing argument. Format options such as {0:F2} and spaces inside the braces are refused too.
  for (const char* pattern : bad) EXPECT_THROW(format(pattern, 1), std::invalid_argument) << pattern;
}

}  // namespace
