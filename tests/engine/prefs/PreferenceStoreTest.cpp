/*
 * Checks that stored preferences keep their values, first through one shared set of tests run
 * against a memory store and a SQLite store, then through tests of the SQLite file alone. The
 * SQLite tests follow one pattern: bring the file into some state, open the store over it, then
 * compare the values read, the captured log lines and the files left in the folder. States that
 * would harm the test process itself, such as a kill, a size limit or dropped rights, are made in
 * a forked child that leaves with _exit, and the parent judges its exit status or the file it
 * left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "tests/support/KerbstoneProcess.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using kb::engine::SqlitePreferenceStore;

using kb::test::readBytes;
using kb::test::TempDir;

namespace {

// Replaces the whole content, in binary mode so the bytes land unchanged. The parent folder must
// already exist, because ofstream does not create folders.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL through a plain SQLite connection, past the store and its checks, so a test can build
// content the store itself would not write. The function must return void because ASSERT_EQ leaves
// it with a bare return. Freeing error is fine when it is still null.
void execRaw(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Counts one entry for each recovery: the -wal and -shm companions that may move with a bad file
// are left out. The order is whatever the directory iterator gives, so callers must not rely on
// it.
std::vector<fs::path> movedAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("progress.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back(entry.path());
    }
    return out;
}

std::vector<kb::log::Capture::Line> warnings(const kb::log::Capture& capture) {
    std::vector<kb::log::Capture::Line> out;
    for (const auto& line : capture.lines())
        if (line.level == kb::log::Level::Warning) out.push_back(line);
    return out;
}

// ---- What the game relies on, for both stores -------------------------------------------------------------

struct StoreFactory {
    const char* name;
    std::function<std::unique_ptr<kb::PreferenceStore>(const fs::path& dir)> make;
};

// Each test here runs once for each StoreFactory, with a fresh folder and store. The store is
// declared after dir, so it is destroyed first and closes while its folder still stands.
class PreferenceStoreContract : public ::testing::TestWithParam<StoreFactory> {
protected:
    void SetUp() override { store = GetParam().make(dir.path()); }
    TempDir dir;
    std::unique_ptr<kb::PreferenceStore> store;
};

// Reading an unknown key is not an error: it gives 0 or an empty text, and the empty string is
// accepted as a key too.
TEST_P(PreferenceStoreContract, NeverWrittenKeysReadAsDefaults) {
    EXPECT_EQ(store->getInt("Total_Coin"), 0);
    EXPECT_EQ(store->getString("AdsEnabled"), "");
    EXPECT_EQ(store->getInt(""), 0);
}

TEST_P(PreferenceStoreContract, KeysMatchLetterCase) {
    store->setInt("Total_Coin", 500);
    EXPECT_EQ(store->getInt("total_coin"), 0);
    EXPECT_EQ(store->getInt("TOTAL_COIN"), 0);
    store->setInt("total_coin", 7);
    EXPECT_EQ(store->getInt("Total_Coin"), 500);
    EXPECT_EQ(store->getInt("total_coin"), 7);
}

// A key holds one value of one kind. After the text "Yes" the number reads as 0 rather than the
// earlier 5, and after the number 7 the text reads as empty rather than "7".
TEST_P(PreferenceStoreContract, WritingTheOtherKindReplacesTheValue) {
    store->setInt("k", 5);
    store->setString("k", "Yes");
    EXPECT_EQ(store->getInt("k"), 0);
    EXPECT_EQ(store->getString("k"), "Yes");
    store->setInt("k", 7);
    EXPECT_EQ(store->getString("k"), "");
    EXPECT_EQ(store->getInt("k"), 7);
    store->setInt("k", 8);
    EXPECT_EQ(store->getInt("k"), 8);
}

TEST_P(PreferenceStoreContract, ValuesRoundTripExactly) {
    // Covers both ends of the int range, and 2147483600, which is 47 below INT_MAX and would be
    // rounded by a store that kept numbers as 32-bit floats.
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN, 2147483600};
    // Texts are bytes to the store: quotes, control characters and invalid UTF-8 must come back
    // unchanged. The e after \x9f is spelled \x65 because a hex escape swallows the hex digits
    // that follow it, so a plain e would become part of the escape.
    const std::vector<std::string> texts = {
        "",
        "Yes",
        "it's \"quoted\"'); DROP TABLE preferences; --",
        "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x9a\x97",
        "\xff\xfe not UTF-8 \x80",
        "line\nbreak\ttab\r",
        std::string(100000, 'x'),
    };
    for (std::size_t i = 0; i < ints.size(); ++i) store->setInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) store->setString("text" + std::to_string(i), texts[i]);
    // The key carries quotes, a format specifier and an SQL parameter mark, so it would break a
    // store that pasted keys into a statement or used them as a format string.
    store->setInt("'; key with \"quotes\" %s ?1", 42);

    // Reading starts only after the last write, so a write that disturbs another key shows up as
    // well.
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store->getInt("int" + std::to_string(i)), ints[i]);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store->getString("text" + std::to_string(i)), texts[i]) << "text" << i;
    EXPECT_EQ(store->getInt("'; key with \"quotes\" %s ?1"), 42);
}

// The last argument turns the factory name into the test name suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreContract,
    ::testing::Values(StoreFactory{"Memory",
                                   [](const fs::path&) { return std::make_unique<kb::MemoryPreferenceStore>(); }},
                      StoreFactory{"Sqlite",
                                   [](const fs::path& dir) -> std::unique_ptr<kb::PreferenceStore> {
                                       return SqlitePreferenceStore::open(dir / "progress.sqlite");
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The SQLite store -------------------------------------------------------------------------------------

// A healthy store a few pages long, closed.
void fillStore(const fs::path& file) {
    auto store = SqlitePreferenceStore::open(file);
    // The values add up to 40,000 bytes, so the file reaches well past byte 4096, where several
    // damage cases begin. The key1 and Total_Coin entries let a recovery test tell old content
    // from a fresh store.
    for (int i = 0; i < 40; ++i) store->setString("key" + std::to_string(i), std::string(1000, char('a' + i % 26)));
    store->setInt("Total_Coin", 900);
}

// The file lies in a "data" subfolder that does not exist at first. Opening the store creates it;
// a test that writes the file directly must create the folder before.
class SqliteStore : public ::testing::Test {
protected:
    fs::path file() const { return dir.path() / "data" / "progress.sqlite"; }
    TempDir dir;
};

TEST_F(SqliteStore, ValuesSurviveAProcessRestart) {
    {
        // The inner scope closes this store, so the values below come from the file and not from
        // memory.
        auto store = SqlitePreferenceStore::open(file());  // creates the missing folder
        store->setInt("Total_Coin", 1250);
        store->setInt("PrchasedVehicle3", 1);
        store->setString("AdsEnabled", "No");
        // Text first, then a number, under one key: after the reopen only the number may be left,
        // which shows that the kind is replaced in the file too.
        store->setString("Current_Car", "replaced");
        store->setInt("Current_Car", 3);
    }
    kb::log::Capture capture;
    auto store = SqlitePreferenceStore::open(file());
    EXPECT_EQ(store->getInt("Total_Coin"), 1250);
    EXPECT_EQ(store->getInt("PrchasedVehicle3"), 1);
    EXPECT_EQ(store->getString("AdsEnabled"), "No");
    EXPECT_EQ(store->getInt("Current_Car"), 3);
    EXPECT_EQ(store->getString("Current_Car"), "");
    // The streamed message is evaluated only when the check fails, which means there is a line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.texts().front();  // our own file passes the checks
    EXPECT_TRUE(movedAside(file().parent_path()).empty());
}

TEST_F(SqliteStore, AWriteIsCommittedWhenItReturns) {
    auto writer = SqlitePreferenceStore::open(file());
    writer->setInt("Total_Coin", 10);
    auto reader = SqlitePreferenceStore::open(file());  // a second connection sees only committed data
    EXPECT_EQ(reader->getInt("Total_Coin"), 10);
    writer->setString("AdsEnabled", "Yes");
    // The reader was opened before this write, so it must look at the file when asked rather than
    // serve a copy taken at open.
    EXPECT_EQ(reader->getString("AdsEnabled"), "Yes");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// A writer killed at a random moment (mid-open, mid-write, between writes) loses none of the writes it had
// reported as done.
TEST_F(SqliteStore, AKilledWriterLosesNoCompletedWrite) {
    // The seed is random so runs cover different moments, and the trace prints it on failure so
    // the same delays can be used again. The scheduler still shifts the exact point of the kill.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    std::vector<std::pair<std::string, int>> confirmed;  // every round's reported writes

    // The rounds share one file, and confirmed grows across them, so each reopen also rechecks the
    // writes of earlier rounds. Keys carry the round and the counter: in round 2 the fourth write
    // is r2k3, a text "v3" since 3 % 3 is 0, and the next is r2k4, the number 4.
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed. Its error exits use _exit, so it never returns into
        // the test framework or runs the destructors of the fixture it inherited.
        if (child == 0) {
            close(fds[0]);
            kb::log::setConsoleEnabled(false);
            try {
                auto store = SqlitePreferenceStore::open(file());
                for (int i = 0;; ++i) {
                    const std::string key = "r" + std::to_string(round) + "k" + std::to_string(i);
                    if (i % 3 == 0)
                        store->setString(key, "v" + std::to_string(i));
                    else
                        store->setInt(key, i);
                    // The number is sent only after the set call has returned, so a line in the
                    // pipe means the store had reported that write as done. Sending it earlier
                    // would make the parent expect writes that were still under way.
                    const std::string line = std::to_string(i) + "\n";
                    if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
                }
            } catch (...) {
                _exit(2);
            }
        }
        // The parent must drop its copy of the write end, or the read loop below would never see
        // end of file and would hang.
        close(fds[1]);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting before reading cannot deadlock: if the pipe is full the child blocks in write,
        // and SIGKILL ends it there as well. What it had already sent stays readable.
        waitpid(child, &status, 0);
        // An exit by the child's own code, 2 for an exception or 3 for a failed report, is not a
        // signal and fails here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        std::string reports;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) reports.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        // Only whole lines were reported after a returned write; a torn last line counts as unreported.
        for (std::size_t start = 0, end; (end = reports.find('\n', start)) != std::string::npos; start = end + 1)
            confirmed.emplace_back("r" + std::to_string(round) + "k" + reports.substr(start, end - start),
                                   std::stoi(reports.substr(start, end - start)));

        kb::log::Capture capture;
        // Opening after a kill must be silent: a log left by the dead writer is a normal state,
        // not a damaged file.
        auto store = SqlitePreferenceStore::open(file());
        EXPECT_TRUE(capture.lines().empty()) << "round " << round << ": " << capture.texts().front();
        for (const auto& [key, i] : confirmed) {
            if (i % 3 == 0)
                ASSERT_EQ(store->getString(key), "v" + std::to_string(i)) << "round " << round << " key " << key;
            else
                ASSERT_EQ(store->getInt(key), i) << "round " << round << " key " << key;
        }
    }
    EXPECT_TRUE(movedAside(file().parent_path()).empty());
}

// One way to spoil the file. The name becomes part of the test name, so it may hold only letters,
// digits and underscores.
struct Damage {
    const char* name;
    // Turns a healthy closed store (or nothing) into the file found at the next start.
    std::function<void(const fs::path& file)> apply;
};

// Here the file lies directly in the temporary folder, so a damage step can write it without
// creating a folder first.
class SqliteStoreRecovery : public ::testing::TestWithParam<Damage> {
protected:
    fs::path file() const { return dir.path() / "progress.sqlite"; }
    TempDir dir;
};

TEST_P(SqliteStoreRecovery, MovesTheBadFileAsideAndStartsFresh) {
    GetParam().apply(file());
    // Taken after the damage and before the open, to prove later that the file was moved without a
    // byte changed.
    const std::string badBytes = readBytes(file());

    // Capturing starts after the damage step, so nothing logged while the healthy store was built
    // is counted.
    kb::log::Capture capture;
    {
        auto store = SqlitePreferenceStore::open(file());
        // Must be 0 whatever the bad file held: 900 from fillStore, or 99999 in the foreign table.
        // No value may be salvaged from a file that was refused.
        EXPECT_EQ(store->getInt("Total_Coin"), 0);
        EXPECT_EQ(store->getString("key1"), "");
        store->setInt("Total_Coin", 50);
        store->setString("AdsEnabled", "Yes");
    }
    const auto lines = warnings(capture);
    // A fatal check, because lines[0] is read below. The same holds for the size of aside.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(capture.texts());
    EXPECT_EQ(capture.errorCount(), 0);
    const std::vector<fs::path> aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // The warning must name both the refused file and the place it went, so that a player can find
    // the old data.
    EXPECT_NE(lines[0].text.find(file().string() + " is not a valid store ("), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(aside[0].string()), std::string::npos) << lines[0].text;
    EXPECT_EQ(readBytes(aside[0]), badBytes);

    // The second open proves the replacement is a valid store: it keeps the new values, logs
    // nothing and moves nothing more.
    capture.clear();
    auto reopened = SqlitePreferenceStore::open(file());
    EXPECT_EQ(reopened->getInt("Total_Coin"), 50);
    EXPECT_EQ(reopened->getString("AdsEnabled"), "Yes");
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(movedAside(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, SqliteStoreRecovery,
    ::testing::Values(
        Damage{"Truncated",
               [](const fs::path& f) {
                   fillStore(f);
                   fs::resize_file(f, fs::file_size(f) / 2);
               }},
        Damage{"TruncatedInsideTheHeader",
               [](const fs::path& f) {
                   fillStore(f);
                   // Cuts inside the 100-byte header that starts a SQLite database.
                   fs::resize_file(f, 60);
               }},
        Damage{"Zeroed",
               [](const fs::path& f) {
                   fillStore(f);
                   // The size is read before writeBytes truncates the file, since arguments are
                   // evaluated before the call, so the zeros fill the old length.
                   writeBytes(f, std::string(fs::file_size(f), '\0'));
               }},
        Damage{"DamagedPages",
               [](const fs::path& f) {
                   fillStore(f);
                   std::string bytes = readBytes(f);
                   // A fixed seed gives the same damage on each run.
                   std::mt19937 random(7);
                   // The first 4096 bytes stay intact, header included, so the file still looks
                   // like a database at its start and the damage has to be found further in.
                   for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(random());
                   writeBytes(f, bytes);
               }},
        Damage{"RandomGarbage",
               [](const fs::path& f) {
                   std::string bytes(20000, '\0');
                   std::mt19937 random(11);
                   for (char& c : bytes) c = static_cast<char>(random());
                   writeBytes(f, bytes);
               }},
        // Found by fuzz/prefs: a header byte naming a schema format SQLite does not know made open() throw,
        // so the game could not start.
        Damage{"UnknownSchemaFormat",
               [](const fs::path& f) {
                   fillStore(f);
                   std::string bytes = readBytes(f);
                   // The field is a four-byte big-endian number at offset 44, so its last byte
                   // alone makes the value 5.
                   bytes[47] = 5;  // schema format number, 1..4
                   writeBytes(f, bytes);
               }},
        // A write version SQLite only reads made every later write fail.
        Damage{"FormatThatCannotBeWritten",
               [](const fs::path& f) {
                   fillStore(f);
                   std::string bytes = readBytes(f);
                   // The read version in the next byte stays valid, so SQLite can still open the
                   // file and read it. Opening and reading alone would not reveal the problem.
                   bytes[18] = 3;  // file format write version, 1 or 2
                   writeBytes(f, bytes);
               }},
        Damage{"TextFile", [](const fs::path& f) { writeBytes(f, "Total_Coin=100000\n"); }},
        Damage{"ForeignDatabase",
               [](const fs::path& f) {
                   // A sound SQLite database, but with none of the store's content, so being
                   // readable is not enough to be accepted.
                   execRaw(f, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
               }},
        Damage{"ForeignTableOfTheSameName",
               [](const fs::path& f) {
                   // The table name matches but its definition is not the store's own. Were the
                   // name enough, Total_Coin would read as 99999.
                   execRaw(f,
                           "CREATE TABLE preferences (key TEXT PRIMARY KEY, value);"
                           "INSERT INTO preferences VALUES ('Total_Coin', 99999);");
               }},
        // Objects beside the table passed the schema check: a trigger emptied the store after one level.
        Damage{"ATrigger",
               [](const fs::path& f) {
                   fillStore(f);
                   execRaw(f, "CREATE TRIGGER wipe AFTER UPDATE ON preferences BEGIN DELETE FROM preferences; END;");
               }},
        Damage{"AView",
               [](const fs::path& f) {
                   // A view, an extra table or an index leaves the stored values untouched, yet
                   // the file is refused all the same: the schema must hold the store's own table
                   // and nothing else.
                   fillStore(f);
                   execRaw(f, "CREATE VIEW coins AS SELECT value FROM preferences WHERE key = 'Total_Coin';");
               }},
        Damage{"AnExtraTable",
               [](const fs::path& f) {
                   fillStore(f);
                   execRaw(f, "CREATE TABLE extra (a);");
               }},
        Damage{"AnIndex",
               [](const fs::path& f) {
                   fillStore(f);
                   execRaw(f, "CREATE INDEX by_value ON preferences (value);");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite takes a file of zero bytes for a new, empty database, so it is filled in place, without a
// warning and without a moved copy.
TEST_F(SqliteStore, AnEmptyFileIsAFreshStoreNotACorruptOne) {
    fs::create_directories(file().parent_path());
    writeBytes(file(), "");
    kb::log::Capture capture;
    auto store = SqlitePreferenceStore::open(file());
    store->setInt("Total_Coin", 5);
    EXPECT_EQ(store->getInt("Total_Coin"), 5);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(movedAside(file().parent_path()).empty());
}

// The write-ahead log of a bad file belongs to it: it moves along, so the moved copy stays complete, and it
// is never replayed into the fresh store.
TEST_F(SqliteStore, TheLogOfABadFileMovesWithIt) {
    fillStore(file());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kb::log::setConsoleEnabled(false);
        auto store = SqlitePreferenceStore::open(file());
        store->setInt("Total_Coin", 777);
        _exit(0);  // no close: the write stays in the log
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Checks the setup: with an empty log the rest of the test would prove nothing.
    ASSERT_GT(fs::file_size(file().string() + "-wal"), 0u);
    std::string bytes = readBytes(file());
    // Spoils the main file after its first 4096 bytes with a fixed pattern and leaves the log
    // beside it alone.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    writeBytes(file(), bytes);

    kb::log::Capture capture;
    auto store = SqlitePreferenceStore::open(file());
    // 777 here would mean the old log had been replayed into the new store, and 900 that the bad
    // file was still in use.
    EXPECT_EQ(store->getInt("Total_Coin"), 0);
    const std::vector<fs::path> aside = movedAside(file().parent_path());
    ASSERT_EQ(aside.size(), 1u);
    // Equal bytes also show that the log was not merged into the bad file before the move.
    EXPECT_EQ(readBytes(aside[0]), bytes);
    // SQLite finds a log by the database name plus "-wal", so the log must take the new name of
    // its file to stay usable with it.
    ASSERT_TRUE(fs::exists(aside[0].string() + "-wal"));
    EXPECT_GT(fs::file_size(aside[0].string() + "-wal"), 0u);
    EXPECT_EQ(warnings(capture).size(), 1u);
}

TEST_F(SqliteStore, RepeatedRecoveriesKeepEveryMovedFile) {
    fs::create_directories(file().parent_path());
    for (int i = 0; i < 3; ++i) {
        writeBytes(file(), "garbage " + std::to_string(i));
        // The returned store is a temporary, destroyed at the end of this statement, so it is
        // closed before the next round overwrites the file.
        SqlitePreferenceStore::open(file());
    }
    const std::vector<fs::path> aside = movedAside(file().parent_path());
    ASSERT_EQ(aside.size(), 3u);
    // A set, because directory order is not fixed. Three files with three different contents show
    // that no later recovery replaced an earlier copy, even though they ran right after one
    // another.
    std::set<std::string> contents;
    for (const auto& f : aside) contents.insert(readBytes(f));
    EXPECT_EQ(contents, (std::set<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST_F(SqliteStore, AFolderThatCannotBeCreatedIsAClearError) {
    // A plain file takes the name of the folder, so the folder cannot be made. The error has to
    // name that folder, not just the database file.
    writeBytes(dir.path() / "data", "a file where the folder should be");
    try {
        SqlitePreferenceStore::open(file());
        FAIL() << "open succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((dir.path() / "data").string()), std::string::npos) << e.what();
    }
}

TEST_F(SqliteStore, AFolderThatCannotBeWrittenIsAClearError) {
    fs::create_directories(file().parent_path());
    // The outer folder must stay open for others to enter, or the child would fail there as
    // another user and not at the folder under test.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file().parent_path(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Giving up root cannot be undone, so it happens in a child. The group is changed first,
    // because after setuid the process may no longer have the right to do so.
    if (child == 0) {
        kb::log::setConsoleEnabled(false);
        // Root writes anywhere: try as an ordinary user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
        try {
            SqlitePreferenceStore::open(file());
            _exit(1);
        } catch (const std::runtime_error& e) {
            _exit(std::string(e.what()).find(file().string()) == std::string::npos ? 2 : 0);
        } catch (...) {
            _exit(3);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Write permission comes back before the checks, since a fatal one would leave the test with
    // the folder still locked.
    fs::permissions(file().parent_path(), fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: message without the path, 3: other exception";
    EXPECT_FALSE(fs::exists(file()));
}

// Another process holding the write lock makes a write fail: the error names file and key, the game still
// reads what it wrote, and the next write saves it.
TEST_F(SqliteStore, ALockedFileFailsTheWriteWithoutLosingIt) {
    auto store = SqlitePreferenceStore::open(file());
    store->setInt("Current_Car", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything. In WAL mode other
    // connections can still read, so only the store's write fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    kb::log::Capture capture;
    store->setInt("Total_Coin", 300);
    ASSERT_EQ(capture.errorCount(), 1);
    const std::string line = capture.texts().front();
    EXPECT_NE(line.find(file().string()), std::string::npos) << line;
    EXPECT_NE(line.find("\"Total_Coin\""), std::string::npos) << line;
    // The file does not hold this value yet, so it must come from what the store kept in memory. A
    // value written earlier stays readable too.
    EXPECT_EQ(store->getInt("Total_Coin"), 300);
    EXPECT_EQ(store->getInt("Current_Car"), 1);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Writes a different key on purpose: the failed Total_Coin has to be saved along with it, as
    // the reopened store shows below.
    store->setString("AdsEnabled", "No");
    EXPECT_EQ(capture.errorCount(), 1);
    store.reset();
    auto reopened = SqlitePreferenceStore::open(file());
    EXPECT_EQ(reopened->getInt("Total_Coin"), 300);
    EXPECT_EQ(reopened->getString("AdsEnabled"), "No");
    EXPECT_EQ(reopened->getInt("Current_Car"), 1);
}

// A full disk (a file size limit in a child process) fails the write without a crash; the value is saved once
// space is back.
TEST_F(SqliteStore, AFullDiskFailsTheWriteWithoutACrash) {
    // 1,048,576 bytes, the largest value the store allows, so the size alone is no reason to
    // refuse it, while it is 16 times the 64 KiB file limit set below.
    const std::string big(1 << 20, 'b');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kb::log::setConsoleEnabled(false);
        // By default SIGXFSZ kills a process that writes past the limit. Ignored, it leaves the
        // write to fail with an error, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        auto store = SqlitePreferenceStore::open(file());
        store->setInt("before", 1);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, so the process may raise it again without special
        // rights.
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        kb::log::Capture capture;
        store->setString("big", big);
        // Exit codes tell the parent which step failed: 10 for the number of errors, 11 for a
        // message without the key, 12 for a value lost from memory, 13 for an error once space was
        // back.
        if (capture.errorCount() != 1) _exit(10);
        if (capture.texts().front().find("\"big\"") == std::string::npos) _exit(11);
        if (store->getString("big") != big) _exit(12);
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        // A small write under another key, which must also carry the big text that failed before.
        // The parent checks both in the file.
        store->setInt("after", 2);
        if (capture.errorCount() != 1) _exit(13);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer crashed, status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = SqlitePreferenceStore::open(file());
    EXPECT_EQ(store->getInt("before"), 1);
    EXPECT_EQ(store->getString("big"), big);
    EXPECT_EQ(store->getInt("after"), 2);
}

// A full disk at start (a file size limit below the store's shared-memory file, in a child process) says so, in
// words a player can act on (it read "(checking integrity): disk I/O error"), and leaves the store as it was.
TEST_F(SqliteStore, AFullDiskAtOpenSaysSoAndKeepsTheStore) {
    // The temporary store closes at the end of this statement, so the bytes read next are those of
    // a store at rest.
    SqlitePreferenceStore::open(file())->setInt("Total_Coin", 750);
    const std::string stored = readBytes(file());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kb::log::setConsoleEnabled(false);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // 16 KiB is less than the 32 KiB SQLite gives its shared-memory file, so opening fails
        // before there is any write of a value.
        limit.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SqlitePreferenceStore::open(file());
        } catch (const std::runtime_error& e) {
            const std::string said = e.what();
            const std::string start = "cannot open the preference store " + file().string() + ": the disk is full (";
            // rfind with position 0 can match only at the start, so this asks whether the message
            // begins with the expected text. The detail inside the parentheses is left open.
            if (said.rfind(start, 0) != 0) _exit(10);
            if (said.find("); the stored progress is kept as it was: free some space and start again") ==
                std::string::npos)
                _exit(11);
            _exit(0);
        }
        _exit(12);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10, 11: another message; 12: it opened";
    EXPECT_EQ(readBytes(file()), stored);
    for (const auto& e : fs::directory_iterator(file().parent_path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
    EXPECT_EQ(SqlitePreferenceStore::open(file())->getInt("Total_Coin"), 750);
}

TEST(DataDir, FollowsXdgThenHomeAndTheOverride) {
    // Puts the variables back when the test ends, so later tests in this process see the real
    // environment. The optional keeps an unset variable apart from an empty one, and the value is
    // copied because setenv may invalidate the pointer from getenv.
    struct SavedEnv {
        const char* name;
        std::optional<std::string> value;
        explicit SavedEnv(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) value = v;
        }
        ~SavedEnv() {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    } xdg("XDG_DATA_HOME"), home("HOME");

    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(kb::engine::defaultDataDir(), fs::path("/data/xdg/kerbstone"));
    // The XDG rules accept only absolute paths, so a relative one counts as unset and HOME
    // decides.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(kb::engine::defaultDataDir(), fs::path("/home/player/.local/share/kerbstone"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(kb::engine::defaultDataDir(), fs::path("/home/player/.local/share/kerbstone"));
    // A folder given by the caller is returned as it is, with no application folder added.
    EXPECT_EQ(kb::engine::dataDirOrDefault(fs::path("/tmp/run1")), fs::path("/tmp/run1"));
    EXPECT_EQ(kb::engine::dataDirOrDefault(std::nullopt), fs::path("/home/player/.local/share/kerbstone"));
    EXPECT_EQ(kb::engine::kPreferenceFileName, "progress.sqlite");
}

}  // namespace

namespace {

// A link where the store or the lock belongs is refused, and the file it names is left as it was (the game
// truncated the lock's target and wrote its process id there, and made the store's target a store).
TEST(StoreFiles, LinksAreRefusedAndWhatTheyNameIsLeftAlone) {
    // The link and its target lie in separate folders, so a change to the target can only come
    // through the link.
    TempDir dir, outside;
    const fs::path target = outside.path() / "victim.txt";
    // The target is empty on purpose: an empty file counts as a fresh store, so without a check
    // for links it would be accepted and filled.
    writeBytes(target, "");
    fs::create_symlink(target, dir.path() / "progress.sqlite");
    try {
        SqlitePreferenceStore::open(dir.path() / "progress.sqlite");
        // Not fatal, unlike FAIL, so the lock half still runs if the store half goes wrong.
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open the preference store " +
                                             (dir.path() / "progress.sqlite").string() +
                                             ": it is a symbolic link; the store must be a file of the data folder");
    }
    // The target now has content, so truncating it or writing a process id into it would show in
    // the last check.
    writeBytes(target, "keep me");
    fs::create_symlink(target, dir.path() / kb::engine::kLockFileName);
    try {
        kb::engine::lockDataFolder(dir.path());
        ADD_FAILURE() << "locked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(
            std::string(e.what()).find("kerbstone.lock is a symbolic link; the lock must be a file of the data folder"),
            std::string::npos)
            << e.what();
    }
    EXPECT_EQ(readBytes(target), "keep me");
}

// A 50 MB text read every frame made a level take minutes: a value over the limit warns once and reads as
// unset, without being read again; a new write replaces it.
TEST(StoreFiles, AValueOverTheLimitReadsAsUnsetAfterOneWarning) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.sqlite";
    fillStore(file);
    // Goes in through plain SQL, replacing the 900 from fillStore with a text one byte over the
    // limit.
    const std::string huge = "INSERT OR REPLACE INTO preferences VALUES ('Total_Coin', '" +
                             std::string(SqlitePreferenceStore::kMaxValueBytes + 1, '7') + "');";
    execRaw(file, huge.c_str());
    kb::log::Capture capture;
    auto store = SqlitePreferenceStore::open(file);
    // A hundred reads may log one line in total, so the store has to remember that it already
    // refused this key.
    for (int frame = 0; frame < 100; ++frame) EXPECT_EQ(store->getString("Total_Coin"), "");
    ASSERT_EQ(capture.lines().size(), 1u);
    // The whole text is compared, with the limit written out as a number: the value holds
    // 1,048,577 bytes against 1,048,576 allowed, so changing kMaxValueBytes means changing this
    // line too.
    EXPECT_EQ(capture.lines()[0].text, "preference store " + file.string() + ": \"Total_Coin\" holds " +
                                           std::to_string(SqlitePreferenceStore::kMaxValueBytes + 1) +
                                           " bytes, more than the 1048576 a value may hold; it reads as unset");
    store->setInt("Total_Coin", 40);
    EXPECT_EQ(store->getInt("Total_Coin"), 40);
}

}  // namespace
