/*
 * Pins the preference keys that record owned vehicles, the rule for reading them, and the store a
 * world falls back on when it has none.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "progress/ProgressKeys.h"
#include "tests/support/TestWorld.h"

using namespace kb;

TEST(ProgressKeys, OwnershipKeyIsTheLiteralAndTheDecimalIndex) {
    // The spelling must stay exactly as it is, since a changed key would no longer find ownership
    // that is already stored.
    EXPECT_EQ(ProgressKeys::purchasedVehicle(0), "PrchasedVehicle0");
    EXPECT_EQ(ProgressKeys::purchasedVehicle(3), "PrchasedVehicle3");
    EXPECT_EQ(ProgressKeys::purchasedVehicle(9), "PrchasedVehicle9");
    EXPECT_EQ(ProgressKeys::purchasedVehicle(12), "PrchasedVehicle12");
}

TEST(ProgressKeys, OnlyOneCountsAsOwned) {
    MemoryPreferenceStore store;
    EXPECT_FALSE(ProgressKeys::isOwned(store, 4));  // never written
    for (const auto& [value, owned] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
        store.setInt("PrchasedVehicle4", value);
        EXPECT_EQ(ProgressKeys::isOwned(store, 4), owned) << value;
    }
    store.setString("PrchasedVehicle4", "1");  // a text is not the integer 1
    EXPECT_FALSE(ProgressKeys::isOwned(store, 4));
    ProgressKeys::markOwned(store, 4);
    EXPECT_EQ(store.getInt("PrchasedVehicle4"), 1);
}

TEST(ProgressKeys, AWorldWithoutAStoreGetsOneInMemory) {
    test::TestWorld w;
    EXPECT_NE(w->service<PreferenceStore>(), nullptr);  // set up with every world
    w->setService<PreferenceStore>(nullptr);
    log::Capture capture;
    ProgressKeys::store(w.world()).setInt("Total_Coin", 5);
    EXPECT_EQ(ProgressKeys::store(w.world()).getInt("Total_Coin"), 5);
    // Two calls to store() leave one log line, and the 5 is still there on the second, so the
    // fallback is made once and then reused.
    EXPECT_EQ(capture.lines().size(), 1u);
}
