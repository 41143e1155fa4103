// The kerbstone program run headless with bad files: a clear message naming the file, a failing exit status
// (or a fresh store for a damaged one), no crash, and the stored progress as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "platform/Log.h"
#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using kb::engine::SqlitePreferenceStore;

using kb::test::ProgramRun;
using kb::test::readBytes;
using kb::test::runKerbstone;

namespace {

// A player's progress, written before the run and read after it.
void writeProgress(const fs::path& dataDir) {
    // Opening also creates the folder when it is absent, as callers pass one that does not exist
    // yet. The store goes out of scope on return, before the program opens the same file.
    auto store = SqlitePreferenceStore::open(dataDir / "progress.sqlite");
    store->setInt("Total_Coin", 1250);
    store->setInt("PrchasedVehicle3", 1);
    store->setString("AdsEnabled", "No");
}

void expectProgress(const fs::path& dataDir) {
    // The capture has to start before the store is opened, because what opening logs is part of
    // the check: a store found damaged and replaced would be reported there.
    kb::log::Capture quiet;
    auto store = SqlitePreferenceStore::open(dataDir / "progress.sqlite");
    EXPECT_EQ(store->getInt("Total_Coin"), 1250);
    EXPECT_EQ(store->getInt("PrchasedVehicle3"), 1);
    EXPECT_EQ(store->getString("AdsEnabled"), "No");
    // The first line is only read when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(quiet.lines().empty()) << quiet.texts().front();
}

// Three frames of scene 0 are enough to get through loading and a little play. Extra arguments are
// added at the end.
std::vector<std::string> headless(const fs::path& dataDir, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--scene", "0", "--frames", "3", "--data-dir", dataDir.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct InputCase {
    const char* name;
    const char* file;     // contents of the --input file; null: the file is missing
    std::string message;  // after "kerbstone: <file>: at "
};

TEST(HeadlessBadInput, ABadInputFileStopsTheRunWithItsPlaceAndKeepsProgress) {
    const std::vector<InputCase> cases = {
        // The details of each event are ScriptedInputTest's; here, that the program reports them and stops.
        {"missing", nullptr, "$: cannot open the file"},
        {"malformed JSON", R"({"events": [{"frame": 1,}]})", "line 1, column 25: malformed JSON: parse error"},
        {"not an events file", R"({"frames": []})", "frames: unknown key \"frames\" (expected \"events\")"},
        {"unknown key name", R"({"events": [{"frame": 1, "key": "Nope", "down": true}]})",
         "events[0]: unknown key \"Nope\""},
        {"number beyond double range", "{\"events\": [\n{\"frame\": 1e999, \"key\": \"W\", \"down\": true}]}",
         "line 2, column 15: number 1e999 is out of range"},
        {"pointer beyond float", R"({"events": [{"frame": 1, "pointer": [1e39, 0]}]})",
         "events[0]: \"pointer\" must be [x, y] with finite single-precision numbers"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        kb::test::TempDir dir;
        writeProgress(dir / "data");
        const fs::path input = dir / "events.json";
        if (c.file) dir.write("events.json", c.file);
        const ProgramRun run = runKerbstone(headless(dir / "data", {"--input", input.string()}));
        ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("kerbstone: " + input.string() + ": at " + c.message), std::string::npos)
            << run.output;
        expectProgress(dir / "data");
    }
}

TEST(HeadlessBadInput, ADataFolderThatCannotBeUsedIsNamed) {
    kb::test::TempDir dir;
    dir.write("file", "a file where the folder should be");
    fs::create_directories(dir / "store-is-a-folder" / "progress.sqlite");
    struct Case {
        const char* name;
        fs::path dataDir;
        std::string message;
        bool asNobody = false;
    };
    const std::vector<Case> cases = {
        {"a file in the way", dir / "file",
         "kerbstone: cannot create the preference folder " + (dir / "file").string() + ": Not a directory"},
        {"below a file", dir / "file" / "sub",
         "kerbstone: cannot create the preference folder " + (dir / "file" / "sub").string() + ": Not a directory"},
        {"the store is a folder", dir / "store-is-a-folder",
         "kerbstone: cannot open the preference store " + (dir / "store-is-a-folder" / "progress.sqlite").string() +
             ": it is a folder"},
        {"not writable", dir / "locked",
         "kerbstone: cannot open the preference store " + (dir / "locked" / "progress.sqlite").string() +
             " (opening): unable to open database file",
         true},
        {"not readable", dir / "sealed",
         "kerbstone: cannot open the preference store " + (dir / "sealed" / "progress.sqlite").string() +
             " (opening): unable to open database file",
         true},
        {"a read-only store", dir / "read-only",
         "kerbstone: cannot open the preference store " + (dir / "read-only" / "progress.sqlite").string() +
             ": the file is read-only",
         true},
    };
    const auto readable = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(dir / "locked");
    fs::create_directories(dir / "sealed");
    writeProgress(dir / "read-only");
    fs::permissions(dir.path(), readable);
    fs::permissions(dir / "locked", readable);
    fs::permissions(dir / "sealed", fs::perms::owner_all);
    fs::permissions(dir / "read-only", fs::perms::all);  // the folder is writable, the file is not
    fs::permissions(dir / "read-only" / "progress.sqlite",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runKerbstone(headless(c.dataDir), c.asNobody);
        ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "locked" / "progress.sqlite"));
    EXPECT_EQ(readBytes(dir / "file"), "a file where the folder should be");
    expectProgress(dir / "read-only");
}

// A damaged or foreign progress file does not stop the game: it is kept aside, byte for byte, and the run
// starts with a fresh store.
TEST(HeadlessBadInput, ADamagedProgressFileIsMovedAsideAndTheRunGoesOn) {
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
        {"foreign",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "Total_Coin=99999\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb::test::TempDir dir;
        const fs::path store = dir / "data" / "progress.sqlite";
        {
            auto s = SqlitePreferenceStore::open(store);
            for (int i = 0; i < 30; ++i) s->setString("key" + std::to_string(i), std::string(500, 'p'));
        }
        c.damage(store);
        const std::string bad = readBytes(store);
        const ProgramRun run = runKerbstone(headless(dir / "data"));
        ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("preference store " + store.string() + " is not a valid store ("), std::string::npos)
            << run.output;
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir / "data")) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("progress.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u) << run.output;
        EXPECT_EQ(readBytes(aside[0]), bad);
    }
}

TEST(HeadlessBadInput, BadAssetsStopTheRunAndKeepProgress) {
    kb::test::TempDir dir;
    dir.write("bad-scene/build.json", R"({"scenes": ["scenes/a.json"]})");
    dir.write("bad-scene/scenes/a.json", R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})");
    dir.write("bad-build/build.json", R"({"scenes": "scenes/a.json"})");
    dir.write("missing-mesh/build.json", R"({"scenes": ["scenes/a.json"]})");
    dir.write(
        "missing-mesh/scenes/a.json",
        R"({"objects": [{"id": "a", "components": [{"type": "MeshFilter", "Mesh": {"asset": "meshes/road.obj"}}]}]})");
    struct Case {
        const char* name;
        fs::path assets;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no asset folder", dir / "none",
         "kerbstone: " + (dir / "none" / "build.json").string() + ": at $: cannot open the file"},
        {"build file of the wrong shape", dir / "bad-build",
         "kerbstone: " + (dir / "bad-build" / "build.json").string() + ": at scenes: expected an array of scene paths"},
        {"unknown component type", dir / "bad-scene",
         "kerbstone: " + (dir / "bad-scene" / "scenes" / "a.json").string() +
             ": at objects[0].components[0].type: unknown component type \"Nope\""},
        {"missing mesh", dir / "missing-mesh",
         "kerbstone: " + (dir / "missing-mesh" / "scenes" / "a.json").string() +
             ": at objects[0].components[0].Mesh: cannot load asset \"meshes/road.obj\": missing asset file " +
             (dir / "missing-mesh" / "meshes" / "road.obj").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb::test::TempDir data;
        writeProgress(data.path());
        const ProgramRun run = runKerbstone(headless(data.path(), {"--assets", c.assets.string()}));
        ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        expectProgress(data.path());
    }
}

}  // namespace

TEST(HeadlessBadInput, AdSettingsAreAppliedAndBadOnesNamed) {
    kb::test::TempDir dir;
    // A fill rate of 0 refuses every load, and the game must still finish normally without a
    // single ad.
    const ProgramRun good = runKerbstone(headless(dir / "data", {"--ads", "fill=0,latency=0.2"}));
    EXPECT_TRUE(good.exited && good.status == 0) << good.output;
    // A fill rate has to lie between 0 and 1, so 2 is refused. The checks ask only for some
    // failing status and for the name of the option, and leave the exact wording to the parser's
    // own tests.
    const ProgramRun bad = runKerbstone(headless(dir / "data", {"--ads", "fill=2"}));
    EXPECT_TRUE(bad.exited && bad.status != 0) << bad.output;
    EXPECT_NE(bad.output.find("--ads"), std::string::npos) << bad.output;
}

// A frame time that is not a number of seconds the frame loop can step by is refused before anything runs (NaN
// ran on with a car that never finished); the progress stays as it was.
TEST(HeadlessBadInput, AFrameTimeOutsideItsRangeIsRefused) {
    kb::test::TempDir dir;
    writeProgress(dir / "data");
    for (const char* value : {"nan", "-1", "inf", "0", "1e999", "2", "0.1x"}) {
        SCOPED_TRACE(value);
        const ProgramRun run = runKerbstone(headless(dir / "data", {"--frame-time", value}));
        EXPECT_TRUE(run.exited && run.status != 0) << run.output;
        EXPECT_NE(run.output.find(std::string("--frame-time: a frame time must be a number of seconds above 0 and at "
                                              "most 1, got ") +
                                  value),
                  std::string::npos)
            << run.output;
    }
    expectProgress(dir / "data");
    const ProgramRun good = runKerbstone(headless(dir / "data", {"--frame-time", "0.5"}));
    EXPECT_TRUE(good.exited && good.status == 0) << good.output;
}

// A full disk: the writes the store could not make are retried at close, and when they still fail the program
// says what it lost and ends with a failing status (it ended with 0). The disk fills up through a file size
// limit the child inherits: 36 KB leave room for the store's shared memory file (32 KB) and a few
// write-ahead frames, which a level's finish outgrows.
TEST(HeadlessBadInput, AFullDiskAtCloseFailsTheRunAfterSayingSo) {
    kb::test::TempDir dir;
    writeProgress(dir / "data");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 36 * 1024;
    const auto previous = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    setrlimit(RLIMIT_FSIZE, &small);
    const ProgramRun run = runKerbstone(
        {"--headless", "--scene", "9", "--frames", "3000", "--autopilot", "--data-dir", (dir / "data").string()});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string said = "preference store " + (dir / "data" / "progress.sqlite").string() + " lost ";
    EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" unsaved values at close: "), std::string::npos) << run.output;
}

// One game per data folder: while one runs, a second on the same folder is told so and refused before it
// reads or writes progress (four at once ended with 16,050 coins where their earnings made 22,000); once the
// first has ended, the folder is free again.
TEST(HeadlessBadInput, ASecondGameOnTheSameDataFolderIsRefused) {
    kb::test::TempDir dir;
    writeProgress(dir / "data");
    const fs::path output = dir / "first.txt";
    const pid_t first = kb::test::startKerbstone(
        {"--headless", "--scene", "0", "--frames", "100000000", "--data-dir", (dir / "data").string()}, output);
    const fs::path lock = dir / "data" / "kerbstone.lock";
    for (int i = 0; i < 500 && readBytes(lock) != std::to_string(first) + "\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(readBytes(lock), std::to_string(first) + "\n") << readBytes(output);

    const ProgramRun second = runKerbstone(headless(dir / "data"));
    EXPECT_TRUE(second.exited && second.status == 1) << second.output;
    EXPECT_NE(second.output.find("kerbstone: the data folder " + (dir / "data").string() +
                                 " is in use by another kerbstone (process " + std::to_string(first) +
                                 "); one game at a time may use a data folder"),
              std::string::npos)
        << second.output;
    const ProgramRun elsewhere = runKerbstone(headless(dir / "other"));
    EXPECT_TRUE(elsewhere.exited && elsewhere.status == 0) << elsewhere.output;

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const ProgramRun after = runKerbstone(headless(dir / "data"));
    EXPECT_TRUE(after.exited && after.status == 0) << after.output;
}

// A track played from the command line goes through the scene validator as every scene does: a road that lists a
// node twice, or no file at all, stops the run with the file and the place named; the progress stays.
TEST(HeadlessBadInput, ATrackTheValidatorRefusesIsNotPlayed) {
    kb::test::TempDir dir;
    writeProgress(dir / "data");
    std::string track = readBytes(fs::path(KB_ASSET_DIR) / "tracks" / "new_track.json");
    const std::string once = R"({"ref": "Road_n1", "component": "SplineNode"}, )";
    ASSERT_NE(track.find(once), std::string::npos);
    track.replace(track.find(once), once.size(), once + once);
    const fs::path bad = dir / "twice.json";
    std::ofstream(bad) << track;
    const auto run = [&](const fs::path& file) {
        return runKerbstone(
            {"--headless", "--track", file.string(), "--frames", "3", "--data-dir", (dir / "data").string()});
    };
    const ProgramRun refused = run(bad);
    EXPECT_TRUE(refused.exited && refused.status == 1) << refused.output;
    EXPECT_NE(refused.output.find("twice.json: at objects[1].components[0].Nodes[2]"), std::string::npos)
        << refused.output;
    const ProgramRun missing = run(dir / "nowhere.json");
    EXPECT_TRUE(missing.exited && missing.status == 1) << missing.output;
    EXPECT_NE(missing.output.find("nowhere.json: no such track file"), std::string::npos) << missing.output;
    expectProgress(dir / "data");
}
