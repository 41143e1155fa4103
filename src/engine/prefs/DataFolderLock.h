#pragma once
// One game per data folder: two processes writing the same progress store would overwrite each other's coins
// (each re-reads before it adds, but a finish's credits land between another's read and write). The first
// process holds an exclusive OS lock on a file in the folder for its whole life; a second one is refused.
#include <filesystem>
#include <string_view>

namespace kb::engine {

// The lock file's name inside the data folder; it holds the pid of the process that holds the lock.
inline constexpr std::string_view kLockFileName = "kerbstone.lock";

// Takes the folder's lock for the rest of the process (again in the same process: nothing more to do). The
// folder must exist. Throws std::runtime_error naming the folder, and the holder's pid when known, when
// another process holds it, or when the lock file cannot be made.
void lockDataFolder(const std::filesystem::path& folder);

}  // namespace kb::engine
