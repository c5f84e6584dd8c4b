// The cost of the limit to one link: Admit on a state folder in memory, as
// the runtime folder is, with a full bucket each time (a link that is shown).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "internal/flood_limit/store.h"

namespace {

namespace fl = folderbeacon::flood_limit;

void admit(benchmark::State& state) {
  std::string root = "/dev/shm/folderbeacon-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) {
    state.SkipWithError("mkdtemp in /dev/shm failed");
    return;
  }
  const std::string dir = root + "/folderbeacon";
  // Far enough apart that the bucket is always full again.
  fl::Nanos now{0};
  for (auto _ : state) {
    now += fl::kCapacity * fl::kRefill;
    auto verdict = fl::Admit(dir, [now] { return now; });
    benchmark::DoNotOptimize(verdict);
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(admit);

}  // namespace

BENCHMARK_MAIN();
