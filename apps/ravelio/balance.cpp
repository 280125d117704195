#include "ravelio/balance.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>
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

// The engine keeps state per process, so runs go to worker processes: each reads run numbers from
// its pipe, plays them, and answers with one "A <attempt>" line per attempt and "D" when done (or
// "E <message>" when the run failed).
struct Worker {
  pid_t pid = -1;
  int to = -1, from = -1;
  std::string buffer;
  bool busy = false;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void WorkerMain(int in, int out, const std::vector<RunSpec>& runs) {
  FILE* commands = ::fdopen(in, "r");
  char line[64];
  while (commands && std::fgets(line, sizeof line, commands)) {
    const auto index = static_cast<std::size_t>(std::strtoul(line, nullptr, 10));
    std::string answer;
    try {
      if (index >= runs.size()) throw std::runtime_error("no such run");
      std::filesystem::create_directories(runs[index].data_dir);
      for (const Attempt& a : balance::PlayRun(runs[index])) answer += "A " + balance::AttemptLine(a) + "\n";
      answer += "D\n";
    } catch (const std::exception& e) {
      std::string message = e.what();
      std::replace(message.begin(), message.end(), '\n', ' ');
      answer = "E " + runs[index].model.name + " seed " + std::to_string(runs[index].seed) + ": " + message + "\n";
    }
    std::error_code ec;
    std::filesystem::remove_all(runs[index].data_dir, ec);
    if (!WriteAll(out, answer)) break;
  }
  ::_exit(0);
}

void Progress(std::ostream& err, std::size_t done, std::size_t total) {
  constexpr int kWidth = 40;
  const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
  err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/" << total
      << " runs" << std::flush;
}

/// Plays every run in `jobs` workers; the attempts in the order of the runs.
std::vector<Attempt> PlayAll(const std::vector<RunSpec>& runs, int jobs, bool progress, std::ostream& err,
                             std::vector<std::string>& failures) {
  std::vector<std::vector<Attempt>> results(runs.size());
  std::vector<Worker> workers(static_cast<std::size_t>(std::max(1, std::min<int>(jobs, static_cast<int>(runs.size())))));
  err << std::flush;
  for (auto& w : workers) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("cannot make a pipe for a worker");
    w.pid = ::fork();
    if (w.pid < 0) throw std::runtime_error("cannot start a worker process");
    if (w.pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      for (auto& other : workers)
        if (&other != &w && other.pid > 0) ::close(other.to), ::close(other.from);
      WorkerMain(down[0], up[1], runs);
    }
    ::close(down[0]);
    ::close(up[1]);
    w.to = down[1];
    w.from = up[0];
  }
  std::size_t next = 0, done = 0;
  std::vector<std::size_t> current(workers.size());
  auto give = [&](std::size_t i) {
    Worker& w = workers[i];
    if (next < runs.size()) {
      current[i] = next;
      w.busy = WriteAll(w.to, std::to_string(next++) + "\n");
      if (!w.busy) throw std::runtime_error("a worker process went away");
    } else if (w.to >= 0) {
      ::close(w.to);
      w.to = -1;
      w.busy = false;
    }
  };
  for (std::size_t i = 0; i < workers.size(); ++i) give(i);
  if (progress) Progress(err, 0, runs.size());
  while (done < runs.size()) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> owner;
    for (std::size_t i = 0; i < workers.size(); ++i)
      if (workers[i].busy) fds.push_back({workers[i].from, POLLIN, 0}), owner.push_back(i);
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
      Worker& w = workers[owner[k]];
      char chunk[65536];
      const ssize_t n = ::read(w.from, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("a worker process ended early");
      w.buffer.append(chunk, static_cast<std::size_t>(n));
      for (std::size_t eol; (eol = w.buffer.find('\n')) != std::string::npos;) {
        const std::string line = w.buffer.substr(0, eol);
        w.buffer.erase(0, eol + 1);
        if (line.rfind("A ", 0) == 0) {
          results[current[owner[k]]].push_back(balance::ParseAttempt(line.substr(2)));
        } else {
          if (line.rfind("E ", 0) == 0) {
            failures.push_back(line.substr(2));
            results[current[owner[k]]].clear();
          }
          ++done;
          if (progress) Progress(err, done, runs.size());
          give(owner[k]);
        }
      }
    }
  }
  for (auto& w : workers) {
    if (w.to >= 0) ::close(w.to);
    ::close(w.from);
    int status = 0;
    ::waitpid(w.pid, &status, 0);
  }
  if (progress) err << "\r" << std::string(64, ' ') << "\r" << std::flush;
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
      spec.data_dir = scratch->path() / ("run-" + std::to_string(runs.size()));
      runs.push_back(std::move(spec));
    }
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
  int status = failures.empty() ? kExitOk : kExitFailure;
  if (options.check) {
    balance::CheckResult result;
    try {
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
