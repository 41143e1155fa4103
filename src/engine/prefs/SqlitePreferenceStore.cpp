#include "engine/prefs/SqlitePreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/prefs/DataFolderLock.h"
#include "platform/Log.h"
#include "platform/StoredValues.h"

namespace kb::engine {
namespace {

// "KbPr": marks the file as ours, so a foreign database is never taken for a store.
constexpr int kApplicationId = 0x4b625072;
constexpr int kSchemaVersion = 1;
constexpr const char* kSetApplicationId = "PRAGMA application_id = 1264734322";
constexpr const char* kSetSchemaVersion = "PRAGMA user_version = 1";
static_assert(kApplicationId == 1264734322 && kSchemaVersion == 1, "keep the PRAGMA texts in step");
// Another process holding the write lock keeps it for a millisecond; wait a little before giving up.
constexpr int kBusyTimeoutMs = 200;

// Stored back as sqlite_schema.sql, letter for letter; the schema check compares against it.
constexpr const char* kCreateTable =
    "CREATE TABLE preferences ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "value NOT NULL CHECK (typeof(value) = 'text' OR "
    "(typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))"
    ") WITHOUT ROWID";

constexpr const char* kSelectValue = "SELECT value FROM preferences WHERE key = ?1";
constexpr const char* kUpsertValue =
    "INSERT INTO preferences (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "excluded.value";

// The file is there but is no store of ours: it is moved aside and a fresh store started.
struct InvalidStore : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool meansInvalid(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The disk (or the file size the process may write) has no room: SQLite says only "disk I/O error" for most of
// the writes it makes while opening (the shared-memory file's growth, the log), so the system's reason decides.
bool meansNoRoom(int rc, int systemError) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL ||
           (primary == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG));
}

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The schema holds the preferences table as we create it and nothing else.
void checkSchemaObjects(const std::vector<std::string>& schema) {
    const std::string expected = std::string("table \"preferences\" on \"preferences\"\n") + kCreateTable;
    if (schema.empty() || schema.front() != expected) throw InvalidStore("the preferences table is missing or altered");
    if (schema.size() > 1) {
        const std::string& extra = schema[1];
        throw InvalidStore("the schema holds more than the preferences table: " + extra.substr(0, extra.find('\n')));
    }
}

// An empty view may carry a null pointer, which SQLite would bind as NULL rather than as "".
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path out = file;
    out += std::string(suffix);
    return out;
}

// Keeps the invalid file (and its journals, which belong to it and must not be replayed into the fresh store)
// under a name no earlier move took.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const std::string stamp = ".corrupt-" + utcStamp();
    fs::path aside = withSuffix(file, stamp);
    for (int n = 2; fs::exists(fs::symlink_status(aside)) || fs::exists(fs::symlink_status(withSuffix(aside, "-wal")));
         ++n)
        aside = withSuffix(file, stamp + "-" + std::to_string(n));

    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec)
        throw std::runtime_error("cannot move the invalid preference store " + file.string() + " aside to " +
                                 aside.string() + ": " + ec.message());
    for (std::string_view journal : {"-wal", "-journal"}) {
        const fs::path from = withSuffix(file, journal);
        if (!fs::exists(fs::symlink_status(from))) continue;
        fs::rename(from, withSuffix(aside, journal), ec);
        if (ec && !fs::remove(from, ec))
            throw std::runtime_error("cannot move the journal " + from.string() +
                                     " of an invalid preference store: " + ec.message());
    }
    fs::remove(withSuffix(file, "-shm"), ec);  // an index SQLite rebuilds; nothing to keep
    return aside;
}

}  // namespace

struct SqlitePreferenceStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::filesystem::path file;
    // While the file's content is checked, a plain SQL error comes from the content (an unknown file or
    // schema format, say): our own statements are fixed.
    bool checkingContent = false;

    explicit Connection(std::filesystem::path path) : file(std::move(path)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (sqlite3_stmt* s : {select, upsert, begin, commit, rollback}) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    std::string message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Sorts a failure at open: damage means an invalid store, anything else (locked, unreadable) must leave
    // the file alone.
    [[noreturn]] void fail(int rc, std::string_view doing) const {
        if (const int system = db ? sqlite3_system_errno(db) : 0; meansNoRoom(rc, system))
            throw std::runtime_error("cannot open the preference store " + file.string() + ": the disk is full (" +
                                     std::strerror(system ? system : ENOSPC) + ", while " + std::string(doing) +
                                     "); the stored progress is kept as it was: free some "
                                     "space and start again");
        if (meansInvalid(rc) || (checkingContent && (rc & 0xff) == SQLITE_ERROR)) throw InvalidStore(message());
        throw std::runtime_error("cannot open the preference store " + file.string() + " (" + std::string(doing) +
                                 "): " + message());
    }

    sqlite3_stmt* prepare(const char* sql) const {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc, "preparing statements");
        return stmt;
    }

    // Runs fixed SQL and returns the first column of every row as text.
    std::vector<std::string> rows(const char* sql, std::string_view doing) const {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc, doing);
        std::vector<std::string> out;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) fail(rc, doing);
        return out;
    }

    std::string one(const char* sql, std::string_view doing) const {
        std::vector<std::string> r = rows(sql, doing);
        return r.empty() ? std::string() : r.front();
    }

    int run(sqlite3_stmt* stmt) const {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    }
};

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec, statError;
        fs::create_directories(folder, ec);
        // The error_code forms: a folder that cannot be searched is reported like any other, not as a
        // filesystem exception.
        if (ec || !fs::is_directory(folder, statError))
            throw std::runtime_error("cannot create the preference folder " + folder.string() + ": " +
                                     (ec          ? ec.message()
                                      : statError ? statError.message()
                                                  : "a file of that name is in the way"));
    }
    // When the file cannot even be looked at, opening it says why.
    if (std::error_code ec; fs::is_directory(file, ec))
        throw std::runtime_error("cannot open the preference store " + file.string() + ": it is a folder");
    // A link would make the file it names a store (SQLite is told to refuse one too, against a swap).
    if (std::error_code ec; fs::is_symlink(file, ec))
        throw std::runtime_error("cannot open the preference store " + file.string() +
                                 ": it is a symbolic link; the store must be a file of the data folder");

    std::unique_ptr<Connection> connection;
    try {
        connection = connect(file);
    } catch (const InvalidStore& invalid) {
        const fs::path aside = moveAside(file);
        log::warning("preference store " + file.string() + " is not a valid store (" + invalid.what() +
                     "); moved it to " + aside.string() + " and started a fresh store");
        try {
            connection = connect(file);
        } catch (const InvalidStore& again) {
            throw std::runtime_error("cannot start a fresh preference store " + file.string() + ": " + again.what());
        }
    }
    return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(file, std::move(connection)));
}

std::unique_ptr<SqlitePreferenceStore::Connection> SqlitePreferenceStore::connect(const std::filesystem::path& file) {
    auto c = std::make_unique<Connection>(file);
    int rc = sqlite3_open_v2(file.c_str(), &c->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) c->fail(rc, "opening");
    // Until the file has passed the checks, closing must not fold its log into it: a bad file is moved aside
    // as found.
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(c->db, "main") == 1)
        throw std::runtime_error("cannot open the preference store " + file.string() + ": the file is read-only");
    sqlite3_busy_timeout(c->db, kBusyTimeoutMs);

    c->checkingContent = true;
    const std::vector<std::string> problems = c->rows("PRAGMA integrity_check", "checking integrity");
    if (problems.empty() || problems.front() != "ok")
        throw InvalidStore("integrity check failed: " +
                           (problems.empty() ? std::string("no answer") : problems.front()));

    // Every object of the schema: a trigger, a view, an index or another table would change what a write does.
    const std::vector<std::string> schema = c->rows(
        "SELECT type || ' \"' || name || '\" on \"' || tbl_name || '\"' || char(10) || coalesce(sql, '') FROM "
        "sqlite_schema ORDER BY type = 'table' DESC, name",
        "reading the schema");
    const int objects = static_cast<int>(schema.size());
    const int applicationId = std::atoi(c->one("PRAGMA application_id", "reading the schema").c_str());
    const int version = std::atoi(c->one("PRAGMA user_version", "reading the schema").c_str());
    c->checkingContent = false;
    // The file was writable at open: a header naming a format SQLite only reads makes it read-only now,
    // and every later write would fail.
    if (sqlite3_db_readonly(c->db, "main") == 1) throw InvalidStore("the file's format cannot be written");
    // An empty file (a first start, or one killed before its schema was committed) holds nothing to keep.
    const bool empty = objects == 0 && applicationId == 0 && version == 0;
    if (!empty) {
        if (applicationId != kApplicationId) throw InvalidStore("not a preference store: foreign database");
        if (version != kSchemaVersion) throw InvalidStore("unknown schema version " + std::to_string(version));
        checkSchemaObjects(schema);
    }

    const std::string mode = c->one("PRAGMA journal_mode = WAL", "switching to WAL");
    if (mode != "wal")
        log::warning("preference store " + file.string() + " cannot use a write-ahead log; using journal mode " + mode);
    c->one("PRAGMA synchronous = FULL", "setting synchronous mode");

    if (empty) {
        // One transaction, so a kill leaves either no schema or all of it.
        c->one("BEGIN IMMEDIATE", "creating the schema");
        // Another instance may have created it meanwhile.
        if (c->one("SELECT count(*) FROM sqlite_schema", "creating the schema") == "0") {
            c->one(kCreateTable, "creating the schema");
            c->one(kSetApplicationId, "creating the schema");
            c->one(kSetSchemaVersion, "creating the schema");
        }
        c->one("COMMIT", "creating the schema");
    }

    c->select = c->prepare(kSelectValue);
    c->upsert = c->prepare(kUpsertValue);
    c->begin = c->prepare("BEGIN IMMEDIATE");
    c->commit = c->prepare("COMMIT");
    c->rollback = c->prepare("ROLLBACK");
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return c;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<Connection> connection)
    : file_(std::move(file)), db_(std::move(connection)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (!lossLogged_) flushAtClose();
}

bool SqlitePreferenceStore::flushAtClose() {
    if (unsaved_.empty()) return true;
    std::optional<std::string> failure = persistUnsaved();
    if (!failure) {
        if (afterCommit_) afterCommit_();
        return true;
    }
    log::error("preference store " + file_.string() + " lost " + std::to_string(unsaved_.size()) +
               " unsaved values at close: " + *failure);
    lossLogged_ = true;
    return false;
}

int SqlitePreferenceStore::getInt(std::string_view key) {
    std::optional<Value> value = read(key);
    if (const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr)
        stored::warnOnce(key, *text, "is not a whole number", "0");
    const int* i = value ? std::get_if<int>(&*value) : nullptr;
    return i ? *i : 0;
}

std::string SqlitePreferenceStore::getString(std::string_view key) {
    std::optional<Value> value = read(key);
    std::string* s = value ? std::get_if<std::string>(&*value) : nullptr;
    return s ? std::move(*s) : std::string();
}

void SqlitePreferenceStore::setInt(std::string_view key, int value) { write(key, value); }

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

std::optional<SqlitePreferenceStore::Value> SqlitePreferenceStore::read(std::string_view key) {
    if (!unsaved_.empty()) {
        auto it = unsaved_.find(key);
        if (it != unsaved_.end()) return it->second;
    }
    if (!oversized_.empty() && oversized_.count(key)) return std::nullopt;  // said once; not read again
    sqlite3_stmt* stmt = db_->select;
    std::optional<Value> out;
    int rc = bindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT &&
        static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)) > kMaxValueBytes) {
        oversized_.emplace(key);
        log::warning("preference store " + file_.string() + ": " + quoted(key) + " holds " +
                     std::to_string(sqlite3_column_bytes(stmt, 0)) + " bytes, more than the " +
                     std::to_string(kMaxValueBytes) + " a value may hold; it reads as unset");
    } else if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
            out = static_cast<int>(sqlite3_column_int64(stmt, 0));  // the schema keeps it within 32 bits
        } else if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        }
    } else if (rc != SQLITE_DONE) {
        log::error("could not read preference " + quoted(key) + " from " + file_.string() + ": " + db_->message());
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return out;
}

namespace {

int bindValue(sqlite3_stmt* stmt, std::string_view key, const std::variant<int, std::string>& value) {
    int rc = bindText(stmt, 1, key);
    if (rc != SQLITE_OK) return rc;
    if (const int* i = std::get_if<int>(&value)) return sqlite3_bind_int(stmt, 2, *i);
    return bindText(stmt, 2, std::get<std::string>(value));
}

}  // namespace

void SqlitePreferenceStore::write(std::string_view key, Value value) {
    if (const std::string* s = std::get_if<std::string>(&value); s && s->size() > kMaxValueBytes) {
        log::error("preference " + quoted(key) + " not stored: " + std::to_string(s->size()) +
                   " bytes, more than the " + std::to_string(kMaxValueBytes) + " a value may hold");
        return;
    }
    if (!oversized_.empty()) oversized_.erase(std::string(key));
    if (unsaved_.empty()) {
        // The common case: one statement in autocommit mode is one committed, synced transaction.
        sqlite3_stmt* stmt = db_->upsert;
        int rc = bindValue(stmt, key, value);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) {
            if (afterCommit_) afterCommit_();
            return;
        }
        log::error("could not save preference " + quoted(key) + " to " + file_.string() + ": " + db_->message());
        if (!sqlite3_get_autocommit(db_->db)) db_->run(db_->rollback);
        unsaved_.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    unsaved_.insert_or_assign(std::string(key), std::move(value));
    std::optional<std::string> failure = persistUnsaved();
    if (!failure) {
        if (afterCommit_) afterCommit_();
        return;
    }
    log::error("could not save preference " + quoted(key) + " to " + file_.string() + ": " + *failure + " (" +
               std::to_string(unsaved_.size()) + " values unsaved)");
}

// Writes every refused value in one transaction; keeps them all and returns the reason if any fails.
std::optional<std::string> SqlitePreferenceStore::persistUnsaved() {
    int rc = db_->run(db_->begin);
    if (rc == SQLITE_DONE) {
        for (const auto& [key, value] : unsaved_) {
            sqlite3_stmt* stmt = db_->upsert;
            rc = bindValue(stmt, key, value);
            if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (rc != SQLITE_DONE) break;
        }
    }
    if (rc == SQLITE_DONE) rc = db_->run(db_->commit);
    if (rc == SQLITE_DONE) {
        unsaved_.clear();
        return std::nullopt;
    }
    std::string reason = db_->message();  // ROLLBACK would overwrite it
    if (!sqlite3_get_autocommit(db_->db)) db_->run(db_->rollback);
    return reason;
}

std::filesystem::path defaultDataDir() {
    namespace fs = std::filesystem;
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "kerbstone";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/kerbstone";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return fs::path(pw->pw_dir) / ".local/share/kerbstone";
    throw std::runtime_error("cannot find a data folder: neither XDG_DATA_HOME nor HOME is set");
}

std::unique_ptr<SqlitePreferenceStore> openPlayerStore(const std::filesystem::path& dataDir) {
    // Opened first, so that a folder that cannot be used gets the store's own message.
    std::unique_ptr<SqlitePreferenceStore> store = SqlitePreferenceStore::open(dataDir / kPreferenceFileName);
    lockDataFolder(dataDir);
    return store;
}

std::filesystem::path dataDirOrDefault(std::optional<std::filesystem::path> overrideDir) {
    if (overrideDir && !overrideDir->empty()) return *overrideDir;
    return defaultDataDir();
}

}  // namespace kb::engine
