// Editing ranges and the decimal count of a float's text form.
#include "extensions/range_step.hpp"

#include <gtest/gtest.h>

#include "platform/text_format.hpp"

using Ravelio::Extentions::RangeStep;

namespace {

// Restores the decimal separator that a test changes.
struct SeparatorGuard {
  // Read when the guard is constructed, so a test has to declare the guard before it changes the
  // separator; otherwise the comma would be saved and put back.
  char saved = engine::text::decimal_separator();
  // Runs on every way out of the test. A comma left in place would turn the counts other tests
  // expect into 0.
  ~SeparatorGuard() { engine::text::set_decimal_separator(saved); }
};

// A sign adds nothing, and a text without a point counts 0. "1.234568E+07" has ten characters
// after its point, exponent included, and is capped at 7.
TEST(RangeStep, PrecisionCountsDecimalsOfTheTextForm) {
  const struct {
    float value;
    int expected;
  } cases[] = {
      {0.25f, 2},       {1.0f, 0},       {0.5f, 1},     {0.1f, 1},          {0.1f + 0.2f, 1},  // "0.3"
      {-2.125f, 3},     {0.0f, 0},       {100.0f, 0},   {0.0001234567f, 7},  // 10 decimals, capped
      {0.01234567f, 7}, {0.1234567f, 7}, {0.00001f, 0},                      // "1E-05"
      {12345678.0f, 7},  // "1.234568E+07": everything after the point counts
  };
  for (const auto& c : cases) EXPECT_EQ(RangeStep::Precision(c.value), c.expected) << c.value;
}

TEST(RangeStep, DecimalCommaGivesNoPrecision) {
  SeparatorGuard guard;
  engine::text::set_decimal_separator(',');
  for (float f : {0.25f, 1.0f, 0.1234567f, 12345678.0f}) EXPECT_EQ(RangeStep::Precision(f), 0) << f;
  EXPECT_EQ(RangeStep(0.0f, 1.0f, 0.05f).m_Precision, 0);
}

TEST(RangeStep, ConstructorsStoreTheRange) {
  RangeStep d;
  EXPECT_EQ(d.m_Min, 0);
  EXPECT_EQ(d.m_Max, 100);
  EXPECT_EQ(d.m_Step, 1);
  EXPECT_EQ(d.m_Precision, 0);
  EXPECT_TRUE(d.m_AllowNonStepReach);
  EXPECT_FALSE(d.m_IsInt);

  RangeStep f(-1.5f, 2.0f, 0.05f);
  EXPECT_EQ(f.m_Min, -1.5f);
  EXPECT_EQ(f.m_Max, 2.0f);
  EXPECT_EQ(f.m_Step, 0.05f);
  // The precision comes from the step alone: 0.05 gives 2, although the minimum -1.5 has one
  // decimal.
  EXPECT_EQ(f.m_Precision, 2);
  EXPECT_TRUE(f.m_AllowNonStepReach);
  EXPECT_FALSE(f.m_IsInt);
  EXPECT_EQ(RangeStep(0.0f, 1.0f).m_Precision, 0);  // default step 1

  // Integer arguments select the constructor that sets m_IsInt.
  RangeStep i(2, 10, 3, false);
  EXPECT_EQ(i.m_Min, 2.0f);
  EXPECT_EQ(i.m_Max, 10.0f);
  EXPECT_EQ(i.m_Step, 3.0f);
  EXPECT_EQ(i.m_Precision, 0);
  EXPECT_FALSE(i.m_AllowNonStepReach);
  EXPECT_TRUE(i.m_IsInt);
}

}  // namespace
