/*
 * Groups attempts by level and model, turns each group into one Row of counts and means, and
 * writes the rows as aligned text or JSON. Summarise does the arithmetic; the two writers only
 * format, except that the text shows the loss rate as a percentage and the JSON as a fraction.
 */
#include "ravelio/balance_table.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/json_parse.hpp"

namespace ravelio::balance {

std::vector<Row> Summarise(const std::vector<Attempt>& attempts) {
  std::vector<std::string> order;
  // The map sorts models by name, which is why `order` remembers their first appearance for the
  // final sort. The pointers refer to the caller's attempts, which stay unchanged meanwhile.
  std::map<std::pair<int, std::string>, std::vector<const Attempt*>> groups;
  for (const auto& a : attempts) {
    if (std::find(order.begin(), order.end(), a.model) == order.end()) order.push_back(a.model);
    groups[{a.level, a.model}].push_back(&a);
  }
  std::vector<Row> rows;
  for (auto& [key, list] : groups) {
    Row r;
    r.level = key.first;
    r.model = key.second;
    std::map<std::uint64_t, int> triesBySeed;
    // Starts from a real attempt, as a start at 0 would hold the minimum down.
    r.rowMin = list.front()->finishRow;
    r.rowMax = list.front()->finishRow;
    std::size_t upgrades = 0;
    // Takes the longest upgrade list in the group, so the sums below stay in bounds; a shorter
    // list adds nothing to the missing places.
    for (const Attempt* a : list) upgrades = std::max(upgrades, a->upgrades.size());
    r.upgrades.assign(upgrades, 0);
    for (const Attempt* a : list) {
      ++r.attempts;
      a->won ? ++r.wins : ++r.losses;
      // Keeps the highest attempt number per seed. If seed 1 wins at once and seed 2 on its third
      // try, attemptsToWin is (1 + 3) / 2 = 2, while lossRate is 2 / 4 = 0.5.
      triesBySeed[a->seed] = std::max(triesBySeed[a->seed], a->attempt);
      r.rowMean += a->finishRow;
      r.rowMin = std::min(r.rowMin, a->finishRow);
      r.rowMax = std::max(r.rowMax, a->finishRow);
      r.capsules += a->capsules;
      r.finishPay += a->finishPay;
      r.pickups += a->pickups;
      r.wheel += a->wheel;
      r.earned += a->earned();
      r.purse += a->purse;
      r.nextPrice += a->nextPrice;
      r.purchases += a->purchases;
      r.seconds += a->seconds;
      for (std::size_t i = 0; i < a->upgrades.size(); ++i) r.upgrades[i] += a->upgrades[i];
    }
    // A double, so the divisions below keep their fractions; a group exists only once it has an
    // attempt, so it is at least 1.
    const double n = r.attempts;
    r.runs = static_cast<int>(triesBySeed.size());
    for (const auto& [seed, tries] : triesBySeed) r.attemptsToWin += tries;
    r.attemptsToWin /= r.runs;
    r.lossRate = r.losses / n;
    // These fields hold sums up to here. A new averaged field must be added to this list as well
    // as to the loop above.
    for (double* v : {&r.rowMean, &r.capsules, &r.finishPay, &r.pickups, &r.wheel, &r.earned, &r.purse,
                      &r.nextPrice, &r.purchases, &r.seconds})
      *v /= n;
    for (double& u : r.upgrades) u /= n;
    rows.push_back(std::move(r));
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
    if (x.level != y.level) return x.level < y.level;
    return std::find(order.begin(), order.end(), x.model) < std::find(order.begin(), order.end(), y.model);
  });
  return rows;
}

// The pointer leads into `rows` and is valid only while that vector is unchanged.
const Row* Find(const std::vector<Row>& rows, int level, const std::string& model) {
  for (const auto& r : rows)
    if (r.level == level && r.model == model) return &r;
  return nullptr;
}

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
  char line[400];
  std::snprintf(line, sizeof line,
                "%5s %-20s %4s %4s %4s %5s %5s %5s %3s %3s %7s %7s %7s %7s %8s %8s %8s %5s %-11s %6s\n", "level",
                "model", "runs", "wins", "loss", "loss%", "tries", "row", "min", "max", "capsule", "finish",
                "pickup", "wheel", "earned", "purse", "price", "buys", "upgrades", "secs");
  out << line;
  for (const auto& r : rows) {
    std::string ups;
    // Joins the means with slashes: 2 and 0.5 give "2.0/0.5".
    for (double u : r.upgrades) {
      char u_text[16];
      std::snprintf(u_text, sizeof u_text, "%s%.1f", ups.empty() ? "" : "/", u);
      ups += u_text;
    }
    // The widths repeat those of the heading and must change together with them. A model name over
    // 20 characters is not cut but pushes its line to the right.
    std::snprintf(line, sizeof line,
                  "%5d %-20s %4d %4d %4d %5.0f %5.2f %5.1f %3d %3d %7.0f %7.0f %7.0f %7.0f %8.0f %8.0f %8.0f "
                  "%5.2f %-11s %6.1f\n",
                  r.level, r.model.c_str(), r.runs, r.wins, r.losses, r.lossRate * 100, r.attemptsToWin,
                  r.rowMean, r.rowMin, r.rowMax, r.capsules, r.finishPay, r.pickups, r.wheel, r.earned,
                  r.purse, r.nextPrice, r.purchases, ups.c_str(), r.seconds);
    out << line;
  }
}

std::string TableJson(const std::vector<Row>& rows, const std::vector<Attempt>& attempts,
                      const std::vector<std::string>& upgradeNames) {
  // The ordered type writes members in the order they are added; the plain one would sort them by
  // name.
  nlohmann::ordered_json j;
  j["upgrades"] = upgradeNames;
  auto& table = j["rows"] = nlohmann::ordered_json::array();
  for (const auto& r : rows) {
    nlohmann::ordered_json o;
    o["level"] = r.level;
    o["model"] = r.model;
    o["runs"] = r.runs;
    o["attempts"] = r.attempts;
    o["wins"] = r.wins;
    o["losses"] = r.losses;
    o["lossRate"] = r.lossRate;
    o["attemptsToWin"] = r.attemptsToWin;
    o["finishRow"] = {{"mean", r.rowMean}, {"min", r.rowMin}, {"max", r.rowMax}};
    o["earnings"] = {{"capsules", r.capsules}, {"finishPay", r.finishPay}, {"pickups", r.pickups},
                     {"wheel", r.wheel},       {"total", r.earned}};
    o["purse"] = r.purse;
    o["nextPrice"] = r.nextPrice;
    o["purchases"] = r.purchases;
    o["upgradeLevels"] = r.upgrades;
    o["seconds"] = r.seconds;
    table.push_back(std::move(o));
  }
  // Members of an ordered object lie in a vector, so adding this one may move "rows"; `table` must
  // not be used from here on.
  auto& list = j["attempts"] = nlohmann::ordered_json::array();
  for (const auto& a : attempts) list.push_back(AttemptJson(a));
  return j.dump(1);
}

}  // namespace ravelio::balance
