#pragma once
// The progress the game keeps between runs: the keys of the preference store, their formats and defaults.
// Below game/, vehicle/ and ads/, which all read and write these keys.
// A key that was never written reads as 0 (integers) or "" (texts).
#include <string>
#include <string_view>

#include "platform/PreferenceStore.h"

namespace kb {
class World;
}

struct ProgressKeys {
    static constexpr std::string_view Total_Coin = "Total_Coin";
    static constexpr std::string_view Current_Car = "Current_Car";
    static constexpr std::string_view PrchasedVehicle = "PrchasedVehicle";
    static constexpr std::string_view Current_Bike = "Current_Bike";
    static constexpr std::string_view Current_Level_number = "Current_Level_number";
    static constexpr std::string_view Level_index_number = "Level_index_number";
    static constexpr std::string_view Level = "Level";
    static constexpr std::string_view AdsStatusIsSet = "AdsStatusIsSet";
    static constexpr std::string_view AdsEnabled = "AdsEnabled";

    // "PrchasedVehicle" followed by the car index in decimal: PrchasedVehicle3.
    static std::string purchasedVehicle(int carIndex);
    // Only the value 1 counts as owned.
    static bool isOwned(kb::PreferenceStore& store, int carIndex);
    static void markOwned(kb::PreferenceStore& store, int carIndex);

    // The world's store. A world without one gets an in-memory store (and one log line), so progress code never
    // runs without a store.
    static kb::PreferenceStore& store(kb::World& world);

    // The balance, and the level number; a negative stored value warns once and reads as 0.
    static int coins(kb::PreferenceStore& store);
    static int levelNumber(kb::PreferenceStore& store);

    // balance + quantity, held at the store's integer bounds: coins never wrap.
    static int addedCoins(int balance, int quantity);

    // A stored list index, or 0 with one log line when it lies outside a list of `count` entries.
    static int validIndex(int stored, int count, std::string_view key, std::string_view owner);
};
