/*
 * Judges a finished balance table against the designer's targets. ReadTargets loads the file and
 * checks only its outer shape; Check then finds the highest level played and runs one Checker
 * method per target present, in a fixed order. The methods read their own fields with defaults,
 * add a line to `missed` or `unchecked` in the shared result, and throw DataError on a field of
 * the wrong type, which ends the check. Most work on the summed rows; Economy needs the single
 * attempts, as it follows one seed from level to level.
 */
#include "ravelio/balance_check.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/data_file.hpp"
#include "platform/error.hpp"
#include "platform/json_parse.hpp"

namespace ravelio::balance {

namespace {

// Hands three doubles to snprintf whatever the format uses; surplus arguments are ignored. Formats
// must therefore hold at most three conversions, each for a double: levels and rows are printed
// with "%.0f", not "%d". Text beyond 199 characters is cut.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Only an absent field gives the fallback; a field that is present with another type, null
// included, is an error.
double Number(const nlohmann::json& o, const char* field, double fallback) {
  const auto it = o.find(field);
  if (it == o.end()) return fallback;
  if (!it->is_number()) throw engine::DataError("expected a number, got " + it->dump(), field);
  return it->get<double>();
}

std::string Text(const nlohmann::json& o, const char* field, const char* fallback) {
  const auto it = o.find(field);
  if (it == o.end()) return fallback;
  if (!it->is_string()) throw engine::DataError("expected a string, got " + it->dump(), field);
  return it->get<std::string>();
}

// An absent field gives an empty list: for "except" no model is exempt, for "than" there is
// nothing to compare with.
std::vector<std::string> Texts(const nlohmann::json& o, const char* field) {
  std::vector<std::string> list;
  const auto it = o.find(field);
  if (it == o.end()) return list;
  if (!it->is_array()) throw engine::DataError("expected a list of names", field);
  for (const auto& v : *it) {
    if (!v.is_string()) throw engine::DataError("expected a list of names", field);
    list.push_back(v.get<std::string>());
  }
  return list;
}

std::pair<int, int> Levels(const nlohmann::json& o, const char* field, std::pair<int, int> fallback) {
  const auto it = o.find(field);
  if (it == o.end()) return fallback;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
    throw engine::DataError("expected [first, last]", field);
  return {(*it)[0].get<int>(), (*it)[1].get<int>()};
}

// Holds references, so the rows and attempts must outlive it. Check fills it by position, which
// ties the order of the first three fields to that call.
struct Checker {
  const std::vector<Row>& rows;
  const std::vector<Attempt>& attempts;
  CheckResult result;
  // The highest level in the rows, set by Check; 0 when there are none.
  int lastLevel = 0;

  void Miss(const std::string& target, const std::string& what) { result.missed.push_back(target + ": " + what); }

  // Tells whether the runs got as far as `level`. If not, it notes the target as unchecked, and
  // the caller returns without judging it.
  bool Played(const std::string& target, int level) {
    if (level <= lastLevel) return true;
    result.unchecked.push_back(target + ": needs level " + std::to_string(level) + ", played to " +
                               std::to_string(lastLevel));
    return false;
  }

  void WarmUp(const nlohmann::json& t) {
    ++result.checked;
    const auto [first, last] = Levels(t, "levels", {1, 3});
    const auto except = Texts(t, "except");
    for (const auto& r : rows) {
      // One lost attempt in a row is enough to miss, unless a pattern in "except" covers the
      // model.
      if (r.level < first || r.level > last || r.losses == 0) continue;
      if (std::any_of(except.begin(), except.end(), [&](const std::string& p) { return Matches(p, r.model); }))
        continue;
      Miss("warm-up", "level " + std::to_string(r.level) + ", " + r.model + ": " + std::to_string(r.losses) +
                          " of " + std::to_string(r.attempts) + " attempts lost");
    }
  }

  // Serves both limits: `atLeast` turns the comparison round, and a rate equal to the limit passes
  // either way. Each pattern counts as one target, but each model it matches is judged by itself,
  // so one pattern can give several misses.
  void LossRates(const nlohmann::json& t, int from, const char* field, bool atLeast) {
    const auto it = t.find(field);
    if (it == t.end()) return;
    if (!it->is_object()) throw engine::DataError("expected {\"model\": rate}", field);
    for (const auto& [pattern, limit] : it->items()) {
      if (!limit.is_number()) throw engine::DataError("expected a number", std::string(field) + "." + pattern);
      ++result.checked;
      // Counts are summed before dividing, so levels with more attempts weigh more: 0 of 10 lost
      // on one level and 6 of 14 on the next give 6 / 24 = 25%, not the 21% mean of the two rates.
      std::map<std::string, std::pair<int, int>> byModel;  // losses, attempts
      for (const auto& r : rows)
        if (r.level >= from && Matches(pattern, r.model)) {
          byModel[r.model].first += r.losses;
          byModel[r.model].second += r.attempts;
        }
      if (byModel.empty()) result.unchecked.push_back("challenge: no level from " + std::to_string(from) +
                                                      " played by " + pattern);
      for (const auto& [model, counts] : byModel) {
        const double rate = static_cast<double>(counts.first) / counts.second;
        const double want = limit.get<double>();
        if (atLeast ? rate < want : rate > want)
          Miss("challenge", model + Format(" loses %.0f%% of the attempts from level %.0f on", rate * 100, from) +
                                (atLeast ? " (at least " : " (at most ") + Format("%.0f%%)", want * 100));
      }
    }
  }

  void Challenge(const nlohmann::json& t) {
    const int from = static_cast<int>(Number(t, "fromLevel", 5));
    if (!Played("challenge", from)) return;
    LossRates(t, from, "minLossRate", true);
    LossRates(t, from, "maxLossRate", false);
  }

  // Compares mean finish rows level by level. `model` must equal the row's name exactly, while the
  // entries of "than" are patterns.
  void SteeringPays(const nlohmann::json& t) {
    ++result.checked;
    const int from = static_cast<int>(Number(t, "fromLevel", 3));
    const std::string model = Text(t, "model", "strong");
    const auto than = Texts(t, "than");
    if (!Played("steering pays", from)) return;
    for (const auto& strong : rows) {
      if (strong.level < from || strong.model != model) continue;
      for (const auto& weak : rows) {
        // A pattern may cover the model itself; without this test it would be compared with its
        // own row and miss on the tie.
        if (weak.level != strong.level || weak.model == model) continue;
        if (std::none_of(than.begin(), than.end(), [&](const std::string& p) { return Matches(p, weak.model); }))
          continue;
        if (strong.rowMean <= weak.rowMean)
          Miss("steering pays", "level " + std::to_string(strong.level) + ": " + model +
                                    Format(" reaches row %.1f, ", strong.rowMean) + weak.model +
                                    Format(" %.1f", weak.rowMean));
      }
    }
  }

  // Walks the levels in windows and asks for a rising best with a dip in between. With the peak
  // before at 10.0, a window of means 9.0, 11.0 and 12.5 passes: 12.5 is above 10.0, and 9.0 is
  // below it.
  void RisingStakes(const nlohmann::json& t) {
    ++result.checked;
    const std::string model = Text(t, "model", "strong");
    const auto [first, last] = Levels(t, "levels", {1, 30});
    // At least 1, or the loop over the windows would not move on.
    const int window = std::max(1, static_cast<int>(Number(t, "window", 5)));
    const int reach = static_cast<int>(Number(t, "reachRow", 16));
    if (!Played("rising stakes", last)) return;
    // Negative means no window has set a peak yet, so the first window is not compared with
    // anything.
    double lastPeak = -1;
    int best = 0;
    for (int start = first; start <= last; start += window) {
      // The last window may be shorter: levels 1 to 12 by 5 give 1-5, 6-10 and 11-12.
      const int end = std::min(last, start + window - 1);
      double peak = -1, low = 1e9;
      for (int level = start; level <= end; ++level) {
        const Row* r = Find(rows, level, model);
        if (!r) continue;
        peak = std::max(peak, r->rowMean);
        low = std::min(low, r->rowMean);
        // Uses the furthest single attempt, not the mean, so one good attempt can meet the reach
        // row.
        best = std::max(best, r->rowMax);
      }
      const std::string span = "levels " + std::to_string(start) + "-" + std::to_string(end);
      if (lastPeak >= 0 && peak <= lastPeak)
        Miss("rising stakes", span + Format(": best mean row %.1f, not above the %.1f before", peak, lastPeak));
      if (lastPeak >= 0 && low >= lastPeak)
        Miss("rising stakes", span + Format(": no rest (lowest mean row %.1f, the peak before %.1f)", low, lastPeak));
      // Keeps the highest peak so far, so a weak window does not lower the bar: after peaks of 8
      // and 6, the third window must beat 8.
      lastPeak = std::max(lastPeak, peak);
    }
    if (best < reach)
      Miss("rising stakes", Format("the furthest row by level %.0f is %.0f, not %.0f", last, best, reach));
  }

  void Pace(const nlohmann::json& t) {
    ++result.checked;
    const std::string model = Text(t, "model", "strong");
    const double lo = Number(t, "minSeconds", 20), hi = Number(t, "maxSeconds", 45);
    // Without a limit of its own, level 1 takes the general maximum. With limits of 20, 45 and 25,
    // a mean of 26 s misses on level 1 and passes on level 2.
    const double first = Number(t, "level1MaxSeconds", hi);
    for (const auto& r : rows) {
      if (r.model != model) continue;
      const double top = r.level == 1 ? first : hi;
      if (r.seconds < lo || r.seconds > top)
        Miss("pace", "level " + std::to_string(r.level) + Format(" lasts %.1f s (%.0f to %.0f s)", r.seconds, lo, top));
    }
  }

  void Economy(const nlohmann::json& t) {
    ++result.checked;
    const std::string model = Text(t, "model", "strong");
    const int every = std::max(1, static_cast<int>(Number(t, "purchaseEvery", 3)));
    const int until = static_cast<int>(Number(t, "untilLevel", 20));
    const int noMax = static_cast<int>(Number(t, "noMaxBefore", 15));
    // Both parts of the target need their levels, so the later of the two must have been played.
    if (!Played("economy", std::max(until, noMax))) return;
    std::map<std::uint64_t, std::set<int>> bought;
    std::set<std::uint64_t> seeds;
    std::map<std::uint64_t, int> maxedAt;
    for (const auto& a : attempts) {
      // Only the first try at a level counts; retries are left out.
      if (a.model != model || a.attempt != 1) continue;
      seeds.insert(a.seed);
      if (a.purchases > 0) bought[a.seed].insert(a.level);
      if (std::find(a.maxed.begin(), a.maxed.end(), true) != a.maxed.end() &&
          (!maxedAt.count(a.seed) || a.level < maxedAt[a.seed]))
        maxedAt[a.seed] = a.level;
    }
    for (std::uint64_t seed : seeds) {
      // A seed without purchases gets an empty set here, so it still reaches the test after the
      // loop.
      const auto& levels = bought[seed];
      int last = 1;  // the first level is played with an empty purse
      for (int level : levels) {
        if (level > until) break;
        // With 3 levels allowed, purchases at 2, 5 and 9 miss once here, as 9 - 5 = 4.
        if (level - last > every)
          Miss("economy", model + " seed " + std::to_string(seed) + ": no purchase from level " +
                              std::to_string(last) + " to " + std::to_string(level));
        last = level;
      }
      // Uses >= because `until` itself passed without a purchase: with 3 and 20, a last purchase
      // at 17 leaves 18, 19 and 20 empty and misses, while 18 passes.
      if (until - last >= every)
        Miss("economy", model + " seed " + std::to_string(seed) + ": no purchase after level " + std::to_string(last) +
                            " up to " + std::to_string(until));
      if (maxedAt.count(seed) && maxedAt[seed] < noMax)
        Miss("economy", model + " seed " + std::to_string(seed) + ": an upgrade is maxed at level " +
                            std::to_string(maxedAt[seed]) + " (not before " + std::to_string(noMax) + ")");
    }
  }
};

}  // namespace

bool Matches(const std::string& pattern, const std::string& model) {
  // rfind from position 0 tests for a prefix. A lone "*" leaves an empty prefix and matches each
  // model; a "*" elsewhere is an ordinary character.
  if (!pattern.empty() && pattern.back() == '*') return model.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == model;
}

nlohmann::json ReadTargets(const std::filesystem::path& file) {
  try {
    nlohmann::json j = engine::json::parse(engine::read_data_file(file));
    if (!j.is_object()) throw engine::DataError("expected a JSON object");
    for (const char* key : {"run", "warmUp", "challenge", "steeringPays", "risingStakes", "pace", "economy"})
      if (j.contains(key) && !j[key].is_object()) throw engine::DataError("expected an object", key);
    return j;
  } catch (const engine::DataError& e) {
    throw e.in_file(file.string());
  }
}

CheckResult Check(const nlohmann::json& targets, const std::vector<Row>& rows, const std::vector<Attempt>& attempts) {
  Checker c{rows, attempts, {}};
  for (const auto& r : rows) c.lastLevel = std::max(c.lastLevel, r.level);
  const auto run = [&](const char* key, void (Checker::*target)(const nlohmann::json&)) {
    // The targets are const, and operator[] on a const object needs the key to exist, so this test
    // must come first.
    if (!targets.contains(key)) return;
    try {
      (c.*target)(targets[key]);
    } catch (const engine::DataError& e) {
      // Adds the target's name, since the methods know only the field.
      throw e.in_record_named(key);
    }
  };
  run("warmUp", &Checker::WarmUp);
  run("challenge", &Checker::Challenge);
  run("steeringPays", &Checker::SteeringPays);
  run("risingStakes", &Checker::RisingStakes);
  run("pace", &Checker::Pace);
  run("economy", &Checker::Economy);
  return c.result;
}

}  // namespace ravelio::balance
