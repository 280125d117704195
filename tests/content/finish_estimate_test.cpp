// The finish-row estimate the autopilot plans by: it rises with every weapon value a gate can give,
// stops short of the rows a beam too short cannot reach in time, and ends at the last row.
#include "content/finish_estimate.hpp"

#include <gtest/gtest.h>

using Ravelio::Content::EstimateFinishRow;
using Ravelio::Content::HandValues;

TEST(FinishEstimate, RisesWithPowerFireRateRangeAndMultiShot) {
  const HandValues base{5, 0.8f, 12, false};
  const float row = EstimateFinishRow(base);
  EXPECT_GT(row, 1);
  EXPECT_LT(row, 19);
  struct Case {
    const char* what;
    HandValues better;
  };
  for (const Case& c : {Case{"power", {10, 0.8f, 12, false}}, Case{"fire rate", {5, 0.4f, 12, false}},
                        Case{"continuous fire", {5, 0.2f, 12, false}}, Case{"range", {5, 0.8f, 20, false}},
                        Case{"multi-shot", {5, 0.8f, 12, true}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(EstimateFinishRow(c.better), row);
  }
}

TEST(FinishEstimate, AShortBeamBreaksLittleAndAHugePowerReachesTheLastRow) {
  // A beam of 0.6 units reaches a capsule only just before the hand meets it.
  EXPECT_LT(EstimateFinishRow({5, 0.8f, 0.4f, false}), EstimateFinishRow({5, 0.8f, 12, false}) - 3);
  EXPECT_FLOAT_EQ(EstimateFinishRow({100000, 0.2f, 25, false}), 19);
  // A row's share shows how much of the capsule the hand would shoot away: always below the next row.
  const float row = EstimateFinishRow({3, 1, 10, false});
  EXPECT_LT(row - static_cast<float>(static_cast<int>(row)), 1);
}
