#pragma once
// The balance table: the attempts of every run summed up per level and model, printed as text and
// written as JSON.
//
// Per level and model: runs (seeds), attempts, wins, losses, the loss rate (losses / attempts),
// attempts until the win (mean over the runs that won; a run that moved on without a win counts its
// attempts), the finish row over all attempts (mean, min, max; a loss counts its row), the mean
// earnings per attempt by source and in total, the mean purse at the start against the mean price of
// the next upgrade, the mean purchases before the level, the mean upgrade levels and the mean seconds.
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "balance/balance_run.hpp"

namespace ravelio::balance {

struct Row {
  int level = 0;
  std::string model;
  int runs = 0, attempts = 0, wins = 0, losses = 0;
  double lossRate = 0, attemptsToWin = 0;
  double rowMean = 0;
  int rowMin = 0, rowMax = 0;
  double capsules = 0, finishPay = 0, pickups = 0, wheel = 0, earned = 0;
  double purse = 0, nextPrice = 0, purchases = 0, seconds = 0;
  std::vector<double> upgrades;  ///< mean levels bought of each upgrade
};

/// Rows by level, then by the models' order of first appearance.
[[nodiscard]] std::vector<Row> Summarise(const std::vector<Attempt>& attempts);

/// The row of `model` at `level`, or null.
[[nodiscard]] const Row* Find(const std::vector<Row>& rows, int level, const std::string& model);

/// The table as aligned text, one line per level and model.
void PrintTable(const std::vector<Row>& rows, std::ostream& out);

/// The table and every attempt as one JSON document.
[[nodiscard]] std::string TableJson(const std::vector<Row>& rows, const std::vector<Attempt>& attempts,
                                    const std::vector<std::string>& upgradeNames);

}  // namespace ravelio::balance
