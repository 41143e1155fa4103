// Cost of the preference store: a committed (synced) write and a read, on a real file.
//   GetOversizedValue: a read of a key whose stored text is 50 MB (another program, or a damaged store, put it
//   there; a write of ours refuses it). It is said once and reads as unset without being read again: a read
//   held to 1 ms, where each read took the whole text (a 2,500-frame level took 227 s instead of 0.5 s); a run
//   over it ends with an error.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "platform/Log.h"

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

void GetOversizedValue(benchmark::State& state) {
    kb::log::setConsoleEnabled(false);
    fs::path file;
    {
        BenchStore b;  // a valid store, closed before the text is put in by hand
        file = b.dir.parent_path() / (b.dir.filename().string() + ".sqlite");
        b.store.reset();
        fs::copy_file(b.dir / "progress.sqlite", file, fs::copy_options::overwrite_existing);
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO preferences VALUES ('Total_Coin', ?1)", -1, &put, nullptr);
    const std::string huge(50u << 20, '7');
    sqlite3_bind_text(put, 1, huge.data(), static_cast<int>(huge.size()), SQLITE_STATIC);
    sqlite3_step(put);
    sqlite3_finalize(put);
    sqlite3_close(db);
    auto store = kb::engine::SqlitePreferenceStore::open(file);
    store->getInt("Total_Coin");  // the read that finds it too large and says so
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store->getInt("Total_Coin"));
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    store.reset();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    state.counters["budget_ms"] = 1.0;
    if (worst > 1e-3)
        state.SkipWithError(("a read of a 50 MB value took " + std::to_string(worst * 1e3) + " ms, over 1 ms").c_str());
}
BENCHMARK(GetOversizedValue)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
