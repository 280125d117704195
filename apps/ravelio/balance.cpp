/*
 * Plays each player model with each seed on several threads, then reduces the attempts to a table,
 * an optional JSON file and an optional check against the designer's targets. RunBalance settles
 * the settings, builds one RunSpec per model and seed and hands the list to PlayAll, whose threads
 * call PlayOne. Results come back by run index, so their order does not depend on thread timing. A
 * failed run is reported and turns the exit code into a failure, but does not stop the others.
 */
#include "ravelio/balance.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/error.hpp"
#include "ravelio/balance_check.hpp"
#include "balance/balance_run.hpp"
#include "ravelio/balance_table.hpp"
#include "ravelio/folders.hpp"

namespace ravelio {

namespace {

using balance::Attempt;
using balance::RunSpec;

const std::vector<std::string> kSteerings = {"strong", "none", "lanes", "random", "late", "seeker"};
const std::vector<std::string> kEconomies = {"buy-claim", "nobuy-claim", "buy-refuse", "nobuy-refuse"};
constexpr const char* kTargetsFile = "Data/Balance.json";

void Progress(std::ostream& err, std::size_t done, std::size_t total) {
  constexpr int kWidth = 40;
  // Integer division rounds down, so 3 of 10 runs give 40 * 3 / 10 = 12 marks. A total of zero
  // shows a full bar instead of dividing by zero.
  const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
  err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/" << total
      << " runs" << std::flush;
}

/// Plays one run in its data folder, then removes the folder; a failure is told as
/// "<model> seed <seed>: <message>" in `failure`.
std::vector<Attempt> PlayOne(const RunSpec& run, std::string& failure) {
  std::vector<Attempt> attempts;
  // Failures of the run are caught here because this is called on a worker thread, where an
  // uncaught exception would end the whole program.
  try {
    std::filesystem::create_directories(run.data_dir);
    attempts = balance::PlayRun(run);
  } catch (const std::exception& e) {
    std::string message = e.what();
    std::replace(message.begin(), message.end(), '\n', ' ');
    failure = run.model.name + " seed " + std::to_string(run.seed) + ": " + message;
    attempts.clear();
  } catch (...) {
    failure = run.model.name + " seed " + std::to_string(run.seed) + ": an unknown error";
    attempts.clear();
  }
  // The error-code overload keeps a failed removal from throwing; the run's result stands either
  // way.
  std::error_code ec;
  std::filesystem::remove_all(run.data_dir, ec);
  return attempts;
}

/// Plays every run on `jobs` threads; the attempts in the order of the runs. Runs share nothing:
/// each has its own engine, which keeps the game's state for itself, and its own data folder.
std::vector<Attempt> PlayAll(const std::vector<RunSpec>& runs, int jobs, bool progress, std::ostream& err,
                             std::vector<std::string>& failures) {
  // Both lists get their full size before a thread starts and are not resized, so each slot can be
  // written without a lock.
  std::vector<std::vector<Attempt>> results(runs.size());
  std::vector<std::string> failed(runs.size());
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;
  const auto work = [&] {
    // fetch_add hands each index to exactly one thread; a thread ends when it draws an index past
    // the list.
    for (std::size_t i; (i = next.fetch_add(1)) < runs.size();) {
      results[i] = PlayOne(runs[i], failed[i]);
      {
        const std::lock_guard lock(mutex);
        ++done;
      }
      finished.notify_one();
    }
  };
  const auto count = static_cast<std::size_t>(std::max(1, std::min<int>(jobs, static_cast<int>(runs.size()))));
  std::vector<std::thread> workers;
  try {
    while (workers.size() < count) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // With no worker at all `done` would never rise, and the wait below would never end.
    if (workers.empty()) throw std::runtime_error("cannot start a worker thread");
    // Fewer workers take the same runs.
  }
  if (progress) Progress(err, 0, runs.size());
  {
    std::unique_lock lock(mutex);
    for (std::size_t shown = 0; shown < runs.size(); shown = done) {
      // The predicate compares with the last count shown, so a notification sent before the wait
      // began, or several runs ending together, lose nothing. `done` is touched only under the
      // mutex.
      finished.wait(lock, [&] { return done > shown; });
      if (progress) Progress(err, done, runs.size());
    }
  }
  // The last worker may still be notifying when the count is full, so the joins must come before
  // the mutex and condition variable leave scope.
  for (auto& w : workers) w.join();
  if (progress) err << "\r" << std::string(64, ' ') << "\r" << std::flush;
  for (auto& f : failed)
    if (!f.empty()) failures.push_back(std::move(f));
  std::vector<Attempt> all;
  for (auto& r : results) all.insert(all.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
  return all;
}

std::vector<std::string> UpgradeNames(const std::vector<Attempt>& attempts) {
  for (const auto& a : attempts)
    if (!a.upgradeNames.empty()) return a.upgradeNames;
  return {};
}

template <class T>
T FromRun(const nlohmann::json& targets, const char* field, T fallback) {
  if (!targets.contains("run") || !targets["run"].contains(field)) return fallback;
  try {
    return targets["run"][field].get<T>();
  } catch (const nlohmann::json::exception&) {
    throw engine::DataError("has the wrong type", std::string("run.") + field);
  }
}

}  // namespace

int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err) {
  const auto& assets = options.folders.assets_dir;
  if (auto problem = AssetsFolderProblem(assets); !problem.empty()) {
    err << "ravelio: assets folder '" << assets.string() << "': " << problem << " (use --assets-dir)\n";
    return kExitUsage;
  }
  nlohmann::json targets = nlohmann::json::object();
  std::vector<balance::Model> models;
  int levels = 30, seeds = 10;
  try {
    if (options.check) targets = balance::ReadTargets(assets / kTargetsFile);
    // An option beats the targets' value, which beats the built-in default. The argument of
    // value_or is evaluated even when the option is set, so a field of the wrong type is refused
    // in that case too.
    levels = options.levels.value_or(FromRun(targets, "levels", 30));
    seeds = options.seeds.value_or(FromRun(targets, "seeds", 10));
    models = balance::MakeModels(options.models.value_or(FromRun(targets, "models", kSteerings)),
                                 options.economies.value_or(FromRun(targets, "economies", kEconomies)));
  } catch (const engine::DataError& e) {
    err << "ravelio: " << e.in_file((assets / kTargetsFile).string()).what() << "\n";
    return kExitUsage;
  } catch (const std::invalid_argument& e) {
    err << "ravelio: " << e.what() << "\n";
    return kExitUsage;
  }
  // The command line bounds its own numbers, but those from the targets file have had no range
  // check before this one.
  if (levels < 1 || seeds < 1) {
    err << "ravelio: levels and seeds must be 1 or more\n";
    return kExitUsage;
  }

  // Every run plays in a data folder of its own inside one private scratch folder.
  const auto scratch = MakeScratchFolder("ravelio-balance-", err);
  if (!scratch) return kExitFailure;
  std::vector<RunSpec> runs;
  for (const auto& model : models)
    for (int seed = 1; seed <= seeds; ++seed) {
      RunSpec spec;
      spec.model = model;
      spec.seed = static_cast<std::uint64_t>(seed);
      spec.levels = levels;
      spec.fps = options.fps;
      spec.maxAttempts = options.maxAttempts;
      spec.assets_dir = std::filesystem::absolute(assets);
      // The index is taken before the push, so folder names are unique across models: with 10
      // seeds, seed 3 of the second model plays in "run-12".
      spec.data_dir = scratch->path() / ("run-" + std::to_string(runs.size()));
      runs.push_back(std::move(spec));
    }
  // hardware_concurrency returns 0 when the core count is unknown.
  const int jobs = options.jobs > 0 ? options.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  std::vector<std::string> failures;
  std::vector<Attempt> attempts;
  try {
    attempts = PlayAll(runs, jobs, options.progress, err, failures);
  } catch (const std::exception& e) {
    err << "ravelio: " << e.what() << "\n";
    return kExitFailure;
  }
  for (const auto& f : failures) err << "ravelio: run failed: " << f << "\n";

  const auto rows = balance::Summarise(attempts);
  if (options.table) balance::PrintTable(rows, out);
  if (!options.json.empty()) {
    std::ofstream file(options.json, std::ios::binary | std::ios::trunc);
    file << balance::TableJson(rows, attempts, UpgradeNames(attempts)) << "\n";
    if (!file) {
      err << "ravelio: cannot write '" << options.json.string() << "'\n";
      return kExitFailure;
    }
  }
  // A failed run leaves the status a failure even when the check below passes.
  int status = failures.empty() ? kExitOk : kExitFailure;
  if (options.check) {
    balance::CheckResult result;
    try {
      // Fields inside a target are validated only as Check reads them, so a bad one surfaces after
      // the runs were played and the JSON was written.
      result = balance::Check(targets, rows, attempts);
    } catch (const engine::DataError& e) {
      err << "ravelio: " << e.in_file((assets / kTargetsFile).string()).what() << "\n";
      return kExitUsage;
    }
    for (const auto& u : result.unchecked) out << "not checked: " << u << "\n";
    for (const auto& m : result.missed) out << "missed: " << m << "\n";
    out << "balance check: " << result.checked << " targets, " << result.missed.size() << " missed ("
        << runs.size() << " runs, " << attempts.size() << " attempts)\n";
    if (!result.passed()) status = kExitFailure;
  }
  return status;
}

}  // namespace ravelio
