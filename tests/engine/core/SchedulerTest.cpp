/*
 * Checks delayed calls, repeating calls and coroutines against game time. Timed notes what ran and
 * at which game time, and the fixture fixes a frame at 0.1 s so that due times can be counted in
 * steps. Methods and routines are reached by the names registered in describe. Pending work
 * belongs to its component: destroying the component drops it, and deactivating the object ends
 * its routines.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {
class Timed : public Component {
public:
    std::vector<std::pair<std::string, double>> log;
    void ping() { log.push_back({"ping", world().time().time()}); }
    void withArg(int n) { log.push_back({"arg" + std::to_string(n), world().time().time()}); }
    // Runs up to the first co_await inside startRoutine; the rest continues from later steps, once
    // the seconds have passed and then one frame later.
    Routine waits(float seconds) {
        log.push_back({"start", world().time().time()});
        co_await WaitSeconds{seconds};
        log.push_back({"after", world().time().time()});
        co_await WaitFrame{};
        log.push_back({"frame", world().time().time()});
    }
    static void describe(TypeBuilder<Timed>& t) {
        t.method("ping", &Timed::ping).method("withArg", &Timed::withArg).routine("waits", &Timed::waits);
    }
};
void registerTimed(TypeRegistry& r) { r.add<Timed>("Timed"); }
KB_REGISTER_TYPES(registerTimed)
}  // namespace

class Scheduler : public ::testing::Test {
protected:
    test::TestWorld w;
    // Initialized from w, so w has to be declared above it. The reference is valid only as long as
    // the world keeps the object.
    Timed& timed = w->createObject("t").addComponent<Timed>();
    void SetUp() override { w->setFixedFrameTime(0.1f); }
};

TEST_F(Scheduler, DelayedCallRunsAtItsGameTime) {
    timed.invoke("ping", 0.3f);
    timed.invoke("withArg", 0.1f, Value(7));
    w.step(2);
    // Two steps reach 0.2 s: the call due at 0.1 has run although it was requested second, and the
    // one due at 0.3 has not.
    ASSERT_EQ(timed.log.size(), 1u);
    EXPECT_EQ(timed.log[0].first, "arg7");
    w.step(1);
    ASSERT_EQ(timed.log.size(), 2u);
    EXPECT_NEAR(timed.log[1].second, 0.3, 1e-6);
}

TEST_F(Scheduler, RepeatingCallsUntilCancelled) {
    timed.invokeRepeating("ping", 0.1f, 0.2f);
    w.step(6);  // due at 0.1, 0.3, 0.5
    EXPECT_EQ(timed.log.size(), 3u);
    EXPECT_TRUE(timed.isInvoking("ping"));
    timed.cancelInvoke("ping");
    // Five more steps reach 1.1 s, where calls at 0.7, 0.9 and 1.1 would have been added without
    // the cancel.
    w.step(5);
    EXPECT_EQ(timed.log.size(), 3u);
}

TEST_F(Scheduler, UnknownMethodIsLoggedNotCalled) {
    kb::log::Capture capture;
    timed.invoke("nope", 0.0f);
    EXPECT_EQ(capture.errorCount(), 1);
    EXPECT_FALSE(timed.isInvoking("nope"));
}

TEST_F(Scheduler, RoutineWaitsGameSecondsThenOneFrame) {
    w.step();  // time 0.1
    timed.startRoutine(timed.waits(0.5f));
    ASSERT_EQ(timed.log.size(), 1u);  // runs at once up to the first wait
    // The wait began at 0.1 s and is due at 0.6; four steps only reach 0.5.
    w.step(4);
    EXPECT_EQ(timed.log.size(), 1u);
    w.step();  // time 0.6
    ASSERT_EQ(timed.log.size(), 2u);
    EXPECT_NEAR(timed.log[1].second, 0.6, 1e-6);
    w.step();
    ASSERT_EQ(timed.log.size(), 3u);
    EXPECT_NEAR(timed.log[2].second, 0.7, 1e-6);
    EXPECT_EQ(w->routineCount(), 0u);
}

TEST_F(Scheduler, RoutinesAndCallsEndWithTheirComponent) {
    timed.call("waits", Value(1.0f));
    timed.invoke("ping", 0.5f);
    Handle<Timed> h(timed);
    // From here on timed refers to a destroyed component, so only the handle and the world's
    // counts are read.
    w->destroyImmediate(timed.gameObject());
    w.step(20);
    EXPECT_FALSE(h);
    EXPECT_EQ(w->routineCount(), 0u);
    EXPECT_EQ(w->pendingCallCount(), 0u);
}

TEST_F(Scheduler, DeactivatingTheObjectStopsRoutines) {
    timed.startRoutine(timed.waits(0.2f));
    timed.gameObject().setActive(false);
    w.step(5);
    timed.gameObject().setActive(true);
    w.step(5);
    // Only the "start" entry remains: switching the object on again does not resume a routine that
    // was stopped.
    EXPECT_EQ(timed.log.size(), 1u);
}

TEST_F(Scheduler, TimeSinceLevelLoadRestartsWithEachScene) {
    w.step(5);
    EXPECT_NEAR(w->time().timeSinceLevelLoad(), 0.5, 1e-5);
    w.load(R"({"objects": []})");
    w.step(2);
    EXPECT_NEAR(w->time().timeSinceLevelLoad(), 0.2, 1e-5);
    // The frame count runs on across the load, 5 + 2, while the level time starts again from 0.
    EXPECT_EQ(w->time().frameCount(), 7);
}

TEST_F(Scheduler, MethodArgumentsOutOfRangeAreClamped) {
    // Calls by name run at once, without a step. A number beyond int range becomes the nearest int
    // limit, and text that is not a number becomes 0.
    timed.call("withArg", Value(1e20));
    timed.call("withArg", Value(-1e20));
    timed.call("withArg", Value("text"));
    ASSERT_EQ(timed.log.size(), 3u);
    EXPECT_EQ(timed.log[0].first, "arg2147483647");
    EXPECT_EQ(timed.log[1].first, "arg-2147483648");
    EXPECT_EQ(timed.log[2].first, "arg0");
}
