// The kerbstone program as the writer of the progress store: a soak run (levels driven to the finish, coins
// collected, cars claimed and bought) killed with SIGKILL at random moments and in the middle of writes.
// After every kill the store passes SQLite's integrity check, opens without being moved aside and holds every
// write the game had finished. A damaged store in place of the progress file is moved aside and the game
// starts on a fresh one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "platform/Log.h"
#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using kb::engine::SqlitePreferenceStore;

using kb::test::readBytes;
using kb::test::startKerbstone;

namespace {

// SQLite's own verdict on the file (after replaying its write-ahead log), and every key it holds.
struct RawCheck {
    std::string integrity;
    bool hasTable = false;  // a game killed while it created the store leaves a database with no table yet
    std::set<std::string> keys;
};

RawCheck rawCheck(const fs::path& file) {
    RawCheck out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        out.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    auto rows = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            out.integrity += std::string(sql) + ": " + sqlite3_errmsg(db);
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
        sqlite3_finalize(stmt);
    };
    rows("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        if (!out.integrity.empty()) out.integrity += "; ";
        out.integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    });
    rows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'preferences'",
         [&](sqlite3_stmt*) { out.hasTable = true; });
    if (!out.hasTable) {
        sqlite3_close(db);
        return out;
    }
    rows("SELECT key FROM preferences", [&](sqlite3_stmt* s) {
        out.keys.insert(std::string(reinterpret_cast<const char*>(sqlite3_column_blob(s, 0)),
                                    static_cast<size_t>(sqlite3_column_bytes(s, 0))));
    });
    sqlite3_close(db);
    return out;
}

struct Value {
    bool text = false;
    std::string value;
    bool operator==(const Value&) const = default;
};

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The trace of one run: "write int|text KEY VALUE" before each write, "done" once it returned.
struct Trace {
    std::vector<std::pair<std::string, Value>> finished;    // in order
    std::optional<std::pair<std::string, Value>> inFlight;  // started, not known to have returned
    int writeLines = 0;
};

Trace parseTrace(const std::string& bytes) {
    Trace t;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = bytes.substr(start, end - start);
        if (line == "done") {
            if (t.inFlight) t.finished.push_back(*t.inFlight);
            t.inFlight.reset();
            continue;
        }
        if (!line.starts_with("write ")) continue;
        ++t.writeLines;
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        Value v{line.substr(6, tab1 - 6) == "text", unescape(line.substr(tab2 + 1))};
        t.inFlight = std::make_pair(unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)), v);
    }
    // A torn last line (no newline yet) is a write that had not even been announced.
    return t;
}

Value stored(SqlitePreferenceStore& store, const std::string& key, bool text) {
    return text ? Value{true, store.getString(key)} : Value{false, std::to_string(store.getInt(key))};
}

// Waits until the trace shows a write under way (announced, not done) after at least `writes` announced
// ones; false when the run gets there within `timeout`.
bool waitForWriteUnderWay(const fs::path& trace, int writes, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string bytes;
    int fd = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fd < 0) fd = ::open(trace.c_str(), O_RDONLY);
        if (fd >= 0) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
            if (!bytes.empty() && bytes.back() == '\n') {
                const Trace t = parseTrace(bytes);
                if (t.inFlight && t.writeLines >= writes) {
                    ::close(fd);
                    return true;
                }
            }
        }
    }
    if (fd >= 0) ::close(fd);
    return false;
}

// Waits until the trace shows a finished write of each of `keys`; false when the run does not get there
// within `timeout`.
bool waitForFinishedWrites(const fs::path& trace, const std::vector<std::string>& keys,
                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const Trace t = parseTrace(readBytes(trace));
        const bool all = std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return std::any_of(t.finished.begin(), t.finished.end(), [&](const auto& w) { return w.first == key; });
        });
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(KilledGame, EveryFinishedProgressWriteSurvivesAKill) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    kb::test::TempDir dir;
    const fs::path data = dir / "data";
    const fs::path store = data / "progress.sqlite";
    std::map<std::string, Value> expected;  // what the store must hold, carried from run to run
    int runs = 0, killsDuringAWrite = 0, finishedWrites = 0, losses = 0;
    // KB_KILL_RUNS=N for a longer run.
    const int kRuns = std::getenv("KB_KILL_RUNS") ? std::max(2, std::atoi(std::getenv("KB_KILL_RUNS"))) : 30;
#if defined(__SANITIZE_ADDRESS__)
    // The game runs about 30 times slower: fewer writes to wait for, and longer to wait for them (a level's
    // first coin write comes some 8 s after the start).
    constexpr int kWritesBeforeKill = 4;
    constexpr std::chrono::seconds kWriteWait{40};
    constexpr std::chrono::seconds kLevelWritesWait{240};
#else
    constexpr int kWritesBeforeKill = 25;
    constexpr std::chrono::seconds kWriteWait{8};
    constexpr std::chrono::seconds kLevelWritesWait{60};
#endif
    constexpr int kFirstLevelScene = 9;

    for (int round = 0; round < kRuns; ++round) {
        const fs::path trace = dir / ("trace-" + std::to_string(round));
        const fs::path output = dir / ("output-" + std::to_string(round));
        // Levels write their marker, coins and claimed cars; the home garage the ads switch and purchases.
        // Kills mid-write start where the game writes soon (the home garage, a level); the others anywhere.
        // The last run plays the first level until it has written its marker and coins, so that however slow
        // the machine, the kills are checked against the writes a level makes.
        const bool lastRun = round == kRuns - 1;
        const bool midWrite = round % 2 == 1 && !lastRun;
        int scene = lastRun ? kFirstLevelScene : std::uniform_int_distribution<int>(midWrite ? 8 : 0, 20)(random);
        if (scene == 8) scene = 0;
        const pid_t child =
            startKerbstone({"--headless", "--soak", "100000000", "--scene", std::to_string(scene), "--data-dir",
                            data.string(), "--trace-writes", trace.string(), "--seed", std::to_string(round)},
                           output);
        ASSERT_GT(child, 0);
        // Half the kills land at a random moment (start-up, loads, driving), half in the middle of a write.
        if (lastRun)
            EXPECT_TRUE(waitForFinishedWrites(trace, {"Level", "Total_Coin"}, kLevelWritesWait))
                << "the first level wrote no marker or coins\n"
                << readBytes(output);
        else if (!midWrite)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500000)(random)));
        else
            waitForWriteUnderWay(trace, std::uniform_int_distribution<int>(1, kWritesBeforeKill)(random), kWriteWait);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped by itself, status " << status << "\n"
                                         << readBytes(output);
        ++runs;

        const Trace t = parseTrace(readBytes(trace));
        if (t.inFlight) ++killsDuringAWrite;
        finishedWrites += static_cast<int>(t.finished.size());
        for (const auto& [key, value] : t.finished) expected[key] = value;

        if (!fs::exists(store)) {
            EXPECT_TRUE(t.finished.empty()) << "round " << round << ": writes returned but there is no store";
            continue;
        }
        const RawCheck raw = rawCheck(store);
        EXPECT_EQ(raw.integrity, "ok") << "round " << round;
        EXPECT_TRUE(raw.hasTable || expected.empty())
            << "round " << round << ": writes returned but the store has no table";
        kb::log::Capture capture;
        auto reopened = SqlitePreferenceStore::open(store);
        EXPECT_TRUE(capture.lines().empty()) << "round " << round << ": " << capture.texts().front();
        for (auto& [key, value] : expected) {
            const Value now = stored(*reopened, key, value.text);
            const bool inFlightHere = t.inFlight && t.inFlight->first == key;
            if (now == value || (inFlightHere && now == t.inFlight->second)) {
                value = now;
                continue;
            }
            ++losses;
            ADD_FAILURE() << "round " << round << ": \"" << key << "\" holds \"" << now.value
                          << "\", the game had written \"" << value.value << "\"";
            value = now;
        }
        // Nothing the game did not write (a key of the write under way at the kill may be new).
        for (const std::string& key : raw.keys)
            if (!expected.count(key)) {
                EXPECT_TRUE(t.inFlight && t.inFlight->first == key) << "round " << round << ": unexpected key " << key;
                if (t.inFlight && t.inFlight->first == key)
                    expected[key] = stored(*reopened, key, t.inFlight->second.text);
            }
    }
    EXPECT_EQ(losses, 0);
    // The game did write: the run would prove nothing otherwise. How many writes land before a kill at a
    // random moment depends on the machine's speed and load, so only their existence is asked for.
    EXPECT_GT(finishedWrites, 0);
    EXPECT_GT(killsDuringAWrite, 0);
    EXPECT_TRUE(expected.count("Total_Coin") && expected.count("Level")) << "the soak wrote no coins or level marker";
    std::cout << "killed runs " << runs << ", kills during a write " << killsDuringAWrite << ", finished writes "
              << finishedWrites << ", keys " << expected.size() << ", losses " << losses << "\n";
}

// A store that is not a valid one (cut short, zeroed, another program's database) is kept aside byte for byte
// and the game starts with a fresh store of its own, which it then keeps.
TEST(KilledGame, TheGameStartsOnAFreshStoreInPlaceOfADamagedOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"zeroed",
         [](const fs::path& f) {
             const std::string zeros(fs::file_size(f), '\0');
             std::ofstream(f, std::ios::binary | std::ios::trunc) << zeros;
         }},
        {"foreign database",
         [](const fs::path& f) {
             fs::remove(f);
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb::test::TempDir dir;
        const fs::path data = dir / "data";
        const fs::path store = data / "progress.sqlite";
        {
            auto s = SqlitePreferenceStore::open(store);
            s->setInt("Total_Coin", 1250);
            for (int i = 0; i < 30; ++i) s->setString("key" + std::to_string(i), std::string(500, 'p'));
        }
        c.damage(store);
        const std::string bad = readBytes(store);
        const std::vector<std::string> args = {"--headless", "--scene",    "0",          "--frames",
                                               "5",          "--data-dir", data.string()};
        for (int start = 0; start < 2; ++start) {
            const fs::path output = dir / ("output-" + std::to_string(start));
            const pid_t child = startKerbstone(args, output);
            int status = 0;
            waitpid(child, &status, 0);
            const std::string log = readBytes(output);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
            const bool warned =
                log.find("preference store " + store.string() + " is not a valid store (") != std::string::npos;
            EXPECT_EQ(warned, start == 0) << log;  // the second start finds its own store
        }
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("progress.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), bad);
        // The fresh store is sound and holds what the game wrote at its first start (the ads switch), and
        // none of the old keys.
        const RawCheck raw = rawCheck(store);
        EXPECT_EQ(raw.integrity, "ok");
        EXPECT_TRUE(raw.hasTable);
        EXPECT_EQ(raw.keys, (std::set<std::string>{"AdsEnabled", "AdsStatusIsSet"}));
        auto fresh = SqlitePreferenceStore::open(store);
        EXPECT_EQ(fresh->getString("AdsStatusIsSet"), "Yes");
        EXPECT_EQ(fresh->getInt("Total_Coin"), 0);
    }
}

}  // namespace
