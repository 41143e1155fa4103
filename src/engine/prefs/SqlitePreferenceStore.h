#pragma once
// The preference store on disk: one SQLite file (WAL, synchronous=FULL), one committed transaction per write,
// so a write has reached the disk when it returns and a killed process loses no completed write.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kb::engine {

// The store's file name inside the data folder.
inline constexpr std::string_view kPreferenceFileName = "progress.sqlite";

// $XDG_DATA_HOME/kerbstone, else $HOME/.local/share/kerbstone. Throws std::runtime_error when neither can be
// found.
std::filesystem::path defaultDataDir();
// The folder given on the command line, else defaultDataDir().
std::filesystem::path dataDirOrDefault(std::optional<std::filesystem::path> overrideDir);

class SqlitePreferenceStore;
// The player's store in the data folder, which this process then holds alone (DataFolderLock.h): a game, a
// soak run. Tools and tests that only read or prepare a store open it directly.
std::unique_ptr<SqlitePreferenceStore> openPlayerStore(const std::filesystem::path& dataDir);

// Not thread-safe: the game uses it from the main thread only.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    // Opens or creates the store, creating its folder. A file that is not a valid store is moved aside to
    // "<name>.corrupt-<timestamp>" (with a warning in the log) and a fresh store is started. Throws
    // std::runtime_error naming the path when the folder or file cannot be created, read or written.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& file);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int getInt(std::string_view key) override;
    void setInt(std::string_view key, int value) override;
    std::string getString(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;
    // Logs "preference store F lost N unsaved values at close: REASON" when it fails; the destructor does the
    // same unless this already said so.
    bool flushAtClose() override;

    const std::filesystem::path& file() const { return file_; }

    // The longest text a value may hold: a 50 MB text read every frame made a level take minutes.
    static constexpr std::size_t kMaxValueBytes = 1024 * 1024;
    // Called after each write that reached the file (the browser build copies the data folder to the
    // browser's lasting storage then).
    void setAfterCommit(std::function<void()> afterCommit) { afterCommit_ = std::move(afterCommit); }

private:
    using Value = std::variant<int, std::string>;
    struct Connection;

    SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<Connection> connection);
    // Opens the file and checks it is a sound store of ours, creating the schema in an empty file.
    static std::unique_ptr<Connection> connect(const std::filesystem::path& file);
    void write(std::string_view key, Value value);
    std::optional<std::string> persistUnsaved();
    std::optional<Value> read(std::string_view key);

    std::filesystem::path file_;
    std::unique_ptr<Connection> db_;
    // Writes the disk refused (full, locked): this run still reads them, and the next write retries them.
    std::map<std::string, Value, std::less<>> unsaved_;
    bool lossLogged_ = false;
    // Keys whose stored text is over the limit: warned of once, then read as unset without reading the file.
    std::set<std::string, std::less<>> oversized_;
    std::function<void()> afterCommit_;
};

}  // namespace kb::engine
