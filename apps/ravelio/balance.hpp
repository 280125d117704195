#pragma once
// `ravelio balance`: the designer's balancing tool. Every player model plays levels 1..N for seeds
// 1..S (balance_run.hpp), in worker processes on every core; the attempts are summed up into a table
// per level and model (balance_table.hpp), printed and optionally written as JSON; with `check` the
// designer's targets of "<assets>/Data/Balance.json" are checked (balance_check.hpp) and every target
// missed is listed. The targets file's "run" member gives the levels, seeds, models and economies
// that the options leave unset.
//
// Exit codes: 0 done (and every target met), 1 a target missed or a run failed, 2 bad usage or data.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ravelio/options.hpp"

namespace ravelio {

struct BalanceOptions {
  Folders folders;
  std::optional<int> levels;                          ///< default 30
  std::optional<int> seeds;                           ///< default 10
  std::optional<std::vector<std::string>> models;     ///< default every steering
  std::optional<std::vector<std::string>> economies;  ///< default every economy
  int jobs = 0;                                       ///< worker processes; 0: one per core
  int fps = 60;
  int maxAttempts = 4;    ///< lost attempts at a level before a run moves on
  bool check = false;     ///< check the targets
  bool table = true;      ///< print the table
  std::filesystem::path json;  ///< write the table here (empty: not)
  bool progress = false;  ///< a progress bar on `err`
};

/// `ravelio balance` (see the top); returns an exit code.
int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ravelio
