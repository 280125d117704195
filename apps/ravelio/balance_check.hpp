#pragma once
// The designer's balance targets, kept in "<assets>/Data/Balance.json", and their check against a
// balance table. Model names in targets may end in "*" to take every model that starts so ("lane*":
// every lane held; "random*": random steering with every economy).
//
//   {
//     "run": {"levels": 30, "seeds": 10, "models": ["strong", ...], "economies": ["buy-claim", ...]},
//     "warmUp": {"levels": [1, 3], "except": ["seeker*"]},              no loss on these levels
//     "challenge": {"fromLevel": 5, "minLossRate": {"random*": 0.25}, "maxLossRate": {"strong*": 0.05}},
//                                       the share of lost attempts from that level on, per model
//     "steeringPays": {"fromLevel": 3, "model": "strong", "than": ["none", "lane*"]},
//                                       the model's mean finish row above each other's, every level
//     "risingStakes": {"model": "strong", "levels": [1, 30], "window": 5, "reachRow": 16},
//                                       the best mean row of each window of levels above the last
//                                       window's, each window after the first dipping below its
//                                       predecessor's best, and the reach row reached within them
//     "pace": {"model": "strong", "minSeconds": 20, "maxSeconds": 45, "level1MaxSeconds": 25},
//                                       the mean seconds of every level
//     "economy": {"model": "strong", "purchaseEvery": 3, "untilLevel": 20, "noMaxBefore": 15}
//                                       in every run a purchase within every `purchaseEvery` levels
//                                       up to `untilLevel`, and no upgrade maxed before that level
//   }
// Every member is optional; a target whose levels were not played is reported as not checked.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/json_record.hpp"
#include "ravelio/balance_table.hpp"

namespace ravelio::balance {

struct CheckResult {
  std::vector<std::string> missed;      ///< one line per target missed, saying by how much
  std::vector<std::string> unchecked;   ///< targets the table could not show (levels not played)
  int checked = 0;                      ///< targets looked at
  [[nodiscard]] bool passed() const { return missed.empty(); }
};

/// Reads the targets; throws engine::DataError naming the file and field.
[[nodiscard]] nlohmann::json ReadTargets(const std::filesystem::path& file);

/// Checks the targets against the rows and the attempts they were made from.
[[nodiscard]] CheckResult Check(const nlohmann::json& targets, const std::vector<Row>& rows,
                                const std::vector<Attempt>& attempts);

/// True when `model` is `pattern`, or starts with it less a final "*".
[[nodiscard]] bool Matches(const std::string& pattern, const std::string& model);

}  // namespace ravelio::balance
