// The key-value store: the cost of a flush after a frame that changed 100 keys (one atomic file
// replacement with fsyncs), of a flush of stores up to 100,000 keys, and of a read, which never
// touches the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store_keys.hpp"
#include "platform/store.hpp"

namespace {

namespace fs = std::filesystem;

fs::path bench_dir(const fs::path& base, const std::string& name) {
  fs::path dir = base / ("store-bench-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

std::vector<std::string> make_keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("key " + std::to_string(i));
  return keys;
}

// One frame's flush after 100 changed keys (half ints, half floats). `base` picks the file system:
// the system temp folder, or /dev/shm (memory-backed) to show the cost without the disk.
void BM_FlushAfterChanging100Keys(benchmark::State& state, const char* base) {
  const fs::path root = std::string(base) == "tmp" ? fs::temp_directory_path() : fs::path(base);
  if (!fs::is_directory(root)) {
    state.SkipWithError("no such folder");
    return;
  }
  const fs::path dir = bench_dir(root, "flush");
  const auto keys = make_keys(100);
  {
    engine::KeyValueStore store(dir);
    int gen = 0;
    for (auto _ : state) {
      ++gen;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i % 2 == 0)
          store.set_int(keys[i], gen);
        else
          store.set_float(keys[i], static_cast<float>(gen) * 0.25f);
      }
      store.flush();
      if (store.dirty()) {
        state.SkipWithError("flush failed");
        break;
      }
    }
  }
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_FlushAfterChanging100Keys, temp_dir, "tmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FlushAfterChanging100Keys, dev_shm, "/dev/shm")->Unit(benchmark::kMicrosecond);

// A flush after one change in a store of `state.range(0)` keys: the write is linear in the keys
// (a 100,000-key store once took seconds, with a search per key while building the text).
void BM_FlushLargeStore(benchmark::State& state) {
  const fs::path dir = bench_dir(
      std::filesystem::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path(), "large");
  const auto keys = make_keys(static_cast<int>(state.range(0)));
  {
    engine::KeyValueStore store(dir);
    for (std::size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], static_cast<int>(i));
    int gen = 0;
    for (auto _ : state) {
      store.set_float(keys[0], static_cast<float>(++gen));
      store.flush();
      if (store.dirty()) {
        state.SkipWithError("flush failed");
        break;
      }
    }
  }
  state.SetComplexityN(state.range(0));
  fs::remove_all(dir);
}
BENCHMARK(BM_FlushLargeStore)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A read among 100 keys. The data folder is removed before timing: reads are served from memory.
void BM_ReadKey(benchmark::State& state) {
  const fs::path dir = bench_dir(fs::temp_directory_path(), "read");
  const auto keys = make_keys(100);
  engine::KeyValueStore store(dir);
  for (std::size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], static_cast<int>(i));
  store.flush();
  fs::remove_all(dir);
  const std::string& key = keys[57];
  long sum = 0;
  for (auto _ : state) {
    sum += store.get_int(key, -1);
    benchmark::DoNotOptimize(sum);
  }
  if (sum != 57L * static_cast<long>(state.iterations())) state.SkipWithError("wrong value read");
}
BENCHMARK(BM_ReadKey);

// A read of an absent key, which returns the default.
void BM_ReadMissingKey(benchmark::State& state) {
  const fs::path dir = bench_dir(fs::temp_directory_path(), "read-missing");
  const auto keys = make_keys(100);
  engine::KeyValueStore store(dir);
  for (std::size_t i = 0; i < keys.size(); ++i) store.set_float(keys[i], static_cast<float>(i));
  store.flush();
  fs::remove_all(dir);
  for (auto _ : state) benchmark::DoNotOptimize(store.get_float(Ravelio::Main::StoreKeys::kFireRange, 1.0f));
}
BENCHMARK(BM_ReadMissingKey);

}  // namespace

BENCHMARK_MAIN();
