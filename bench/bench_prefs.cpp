// Cost of the preference store: a committed (synced) write and a read, on a real file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/SqlitePreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// A store on a real file in a temporary directory of its own, filled with 32 keys. Each benchmark
// function builds one before its loop, so neither the filling nor the clean-up is timed.
struct BenchStore {
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "kb-bench-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters in pattern itself, so the path may be read only after
        // the call.
        dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        store = kb::engine::SqlitePreferenceStore::open(dir / "progress.sqlite");
        // Writes numbers 0 to 29 only; BM_GetIntNeverWritten relies on 99 being absent.
        for (int i = 0; i < 30; ++i) store->setInt("PrchasedVehicle" + std::to_string(i), 1);
        store->setInt("Total_Coin", 1000);
        store->setString("AdsEnabled", "Yes");
    }
    ~BenchStore() {
        // Lets go of the store before its directory is deleted.
        store.reset();
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, as an exception leaving a
        // destructor would end the program.
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::unique_ptr<kb::engine::SqlitePreferenceStore> store;
};

void BM_SetInt(benchmark::State& state) {
    BenchStore b;
    int value = 0;
    // The value changes on every write, so none of them repeats what is already stored.
    for (auto _ : state) b.store->setInt("Total_Coin", ++value);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state) {
    BenchStore b;
    bool yes = false;
    // Flips before choosing, so the writes go Yes, No, Yes and so on.
    for (auto _ : state) b.store->setString("AdsEnabled", (yes = !yes) ? "Yes" : "No");
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("Total_Coin"));
}
BENCHMARK(BM_GetInt);

void BM_GetIntNeverWritten(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("PrchasedVehicle99"));
}
BENCHMARK(BM_GetIntNeverWritten);

void BM_GetString(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getString("AdsEnabled"));
}
BENCHMARK(BM_GetString);

void BM_Open(benchmark::State& state) {
    BenchStore b;
    const fs::path file = b.store->file();
    // The opened store is a temporary destroyed at the end of each pass, so the time covers
    // opening and closing an existing file while b keeps its own store open.
    for (auto _ : state) benchmark::DoNotOptimize(kb::engine::SqlitePreferenceStore::open(file));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace
