/*
 * Turns raw stored integers into values that progress code can use: ownership flags, list indexes,
 * a balance and a level number. An unusable number is replaced by 0 in the result only; the
 * correction is not written back, so the store keeps the bad value until a later write.
 */
#include "progress/ProgressKeys.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/StoredValues.h"
#include "platform/World.h"

std::string ProgressKeys::purchasedVehicle(int carIndex) {
    return std::string(PrchasedVehicle) + std::to_string(carIndex);
}

bool ProgressKeys::isOwned(kb::PreferenceStore& store, int carIndex) {
    return store.getInt(purchasedVehicle(carIndex)) == 1;
}

void ProgressKeys::markOwned(kb::PreferenceStore& store, int carIndex) { store.setInt(purchasedVehicle(carIndex), 1); }

kb::PreferenceStore& ProgressKeys::store(kb::World& world) {
    if (kb::PreferenceStore* s = world.service<kb::PreferenceStore>()) return *s;
    kb::log::warning("No preference store is set up; progress is kept in memory for this run only");
    auto memory = std::make_shared<kb::MemoryPreferenceStore>();
    world.setService<kb::PreferenceStore>(memory);
    return *memory;
}

// With count 5, a stored 4 passes while 5 and -1 give 0. An empty list also gives 0, without a log
// line, so check the count before indexing.
int ProgressKeys::validIndex(int stored, int count, std::string_view key, std::string_view owner) {
    if (stored >= 0 && stored < count) return stored;
    if (count > 0)
        kb::stored::warnOnce(key, std::to_string(stored),
                             "is outside the " + std::string(owner) + "'s list of " + std::to_string(count), "entry 0");
    return 0;
}

namespace {
int notNegative(kb::PreferenceStore& store, std::string_view key) {
    const int v = store.getInt(key);
    if (v >= 0) return v;
    kb::stored::warnOnce(key, std::to_string(v), "is negative", "0");
    return 0;
}
}  // namespace

int ProgressKeys::coins(kb::PreferenceStore& store) { return notNegative(store, Total_Coin); }
int ProgressKeys::levelNumber(kb::PreferenceStore& store) { return notNegative(store, Current_Level_number); }

// Summed in 64 bits because int overflow is undefined: 2147483647 + 1 stays 2147483647. A negative
// quantity can take the result below 0 (5 + -8 is -3), which coins() would read back as 0.
int ProgressKeys::addedCoins(int balance, int quantity) {
    const long long sum = static_cast<long long>(balance) + quantity;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
