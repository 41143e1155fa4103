// The kart race demonstration scene, headless: four bot karts and the race map for a minute of game time.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <link.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/Random.h"
#include "spline/SplineFormer.h"
#include "tests/support/TestWorld.h"
#include "waypoints/PathIntersectionData.h"
#include "waypoints/WaypointsModule.h"
#include "waypoints/demos/WaypointMap.h"

// Allocations made while counting is on, and those of them made from the toolkit's code (a return address of
// the call stack inside the curvewright library). The engine's own frame work is counted apart.
namespace {
// Atomic because operator new may run on more than one thread while the test switches this flag
// around each step.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gToolkitAllocations{0};
// Half-open range that holds no address until findToolkit fills it in.
std::uintptr_t gToolkitBegin = 0, gToolkitEnd = 0;
// Set while one allocation is being recorded. backtrace may allocate and so re-enter allocate;
// without this flag that inner call would be counted too and could recurse without end. Being per
// thread, it does not hide allocations made meanwhile on other threads.
thread_local bool gInside = false;

// One matching frame anywhere among the innermost 24 is enough, so an engine allocation made on
// behalf of a toolkit call also counts as the toolkit's.
bool fromToolkit() {
    void* frames[24];
    const int n = backtrace(frames, 24);
    for (int i = 0; i < n; ++i) {
        const auto a = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (a >= gToolkitBegin && a < gToolkitEnd) return true;
    }
    return false;
}

void* allocate(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed) && !gInside) {
        gInside = true;
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        if (fromToolkit()) gToolkitAllocations.fetch_add(1, std::memory_order_relaxed);
        gInside = false;
    }
    // malloc(0) may return null, which would look like a failure here, so a request for no bytes
    // asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// The address range of the loaded library whose segments hold `symbol`.
void findToolkit(const void* symbol) {
    // Starts as an empty range (begin above end). If no loaded object holds the symbol it stays
    // that way, and the test's ASSERT_LT on the two bounds fails.
    struct Search {
        std::uintptr_t symbol;
        std::uintptr_t begin = UINTPTR_MAX, end = 0;
    } search{reinterpret_cast<std::uintptr_t>(symbol)};
    // Visits the loaded objects until the callback returns nonzero. The callback has to be a plain
    // function pointer, so the lambda captures nothing and reaches the search through the data
    // pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            std::uintptr_t begin = UINTPTR_MAX, end = 0;
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& h = object->dlpi_phdr[i];
                // Only loadable segments occupy memory. With segments at offsets 0x1000 (size
                // 0x500) and 0x3000 (size 0x200), the range becomes base + 0x1000 up to base +
                // 0x3200, gaps included.
                if (h.p_type != PT_LOAD) continue;
                begin = std::min<std::uintptr_t>(begin, object->dlpi_addr + h.p_vaddr);
                end = std::max<std::uintptr_t>(end, object->dlpi_addr + h.p_vaddr + h.p_memsz);
            }
            if (s.symbol < begin || s.symbol >= end) return 0;
            s.begin = begin;
            s.end = end;
            return 1;
        },
        &search);
    gToolkitBegin = search.begin;
    gToolkitEnd = search.end;
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
// Memory from allocate comes from malloc, so each delete form here has to hand it to free; the
// sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace Curvewright::Demos::Scripts;

namespace {

TEST(KartRace, FourBotsLapTheTrackForAMinuteWithConsistentStandings) {
    findToolkit(reinterpret_cast<const void*>(&pathtext::fixed));
    ASSERT_LT(gToolkitBegin, gToolkitEnd);
    void* warm[4];
    backtrace(warm, 4);  // the unwinder loads on first use

    // Seeded before the scene loads, so that random draws repeat from run to run.
    kb::random::setSeed(2026);
    kb::test::TestWorld w(KB_ASSET_DIR);
    w->loadSceneFile(w->assetRoot() / "scenes/kart_race.json");
    WaypointMap& map = w.component<WaypointMap>("Map");
    const WaypointsModule& module = *w.component<SplineFormer>("Road").WaypointsModule;
    w.step();
    const double length = module.PathLength();
    ASSERT_GT(length, 100.0);
    ASSERT_EQ(map._places.size(), 4u);
    ASSERT_TRUE(module.Looped());

    // Each kart's progress as the map counts it (laps and tracked distance), and as an independent whole-path
    // search unwrapped across the start line sees it.
    auto counted = [&](size_t i) { return map._places[i].Laps * length + map._places[i].Data.PathDistance; };
    // last holds the previous counted progress, lastSearch the previous raw search distance, and
    // unwrapped the running sum of search steps, started from the counted value so the two can be
    // compared directly.
    std::vector<double> last(4), unwrapped(4), lastSearch(4);
    for (size_t i = 0; i < 4; ++i) {
        last[i] = unwrapped[i] = counted(i);
        lastSearch[i] = map._places[i].Data.PathDistance;
    }

    struct Key {
        int laps;
        float distance;
    };
    std::vector<Key> before(4);
    const int frames = 60 * 60;
    for (int f = 0; f < frames; ++f) {
        for (size_t i = 0; i < 4; ++i) before[i] = {map._places[i].Laps, map._places[i].Data.PathDistance};
        // The first 600 frames are warm-up. Counting is on only around the step, which keeps the
        // test's own strings and vectors out of the totals.
        gCounting = f >= 600;
        w.step();
        gCounting = false;

        for (size_t i = 0; i < 4; ++i) {
            const double now = counted(i);
            // Crossing the start line drops PathDistance by about a whole length while Laps rises
            // by one, so the sum stays continuous: with length 200, 0 laps + 199.9 becomes 1 lap +
            // 0.1, a move of 0.2. A missed or doubled lap would show as a jump of about 200.
            ASSERT_LT(std::fabs(now - last[i]), 1.0) << "kart " << i << ", frame " << f;
            last[i] = now;
            const double search = module.GetDistanceAtPoint(map._places[i].KartTransform->transform().position());
            double step = search - lastSearch[i];
            // A step longer than half the path is taken as a crossing of the start line. With
            // length 200, going from 199.5 to 0.3 gives -199.2, corrected to 0.8.
            if (step < -length / 2) step += length;
            if (step > length / 2) step -= length;
            unwrapped[i] += step;
            lastSearch[i] = search;
            ASSERT_NEAR(now, unwrapped[i], 1.0) << "kart " << i << ", frame " << f;
        }

        // Ranked on the records from before the frame: most laps first, then furthest, later places first on ties.
        const std::vector<int>& ranking = map.Ranking();
        ASSERT_EQ(ranking.size(), 4u);
        std::string text = "Lap: " + std::to_string(map._places[0].Laps);
        for (size_t r = 0; r < 4; ++r) {
            text +=
                "\n" + std::to_string(r + 1) + ":" + map._places[static_cast<size_t>(ranking[r])].KartTransform->name();
            if (r == 0) continue;
            const Key& a = before[static_cast<size_t>(ranking[r - 1])];
            const Key& b = before[static_cast<size_t>(ranking[r])];
            const bool ordered = a.laps > b.laps || (a.laps == b.laps && a.distance > b.distance) ||
                                 (a.laps == b.laps && a.distance == b.distance && ranking[r - 1] > ranking[r]);
            ASSERT_TRUE(ordered) << "frame " << f << ", rank " << r;
        }
        ASSERT_EQ(w.component<kb::TextMesh>("Standings").text, text) << "frame " << f;
    }

    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(map._places[i].Laps, 1) << map._places[i].KartTransform->name();
        EXPECT_GE(last[i], length) << map._places[i].KartTransform->name();
    }
    // Only toolkit allocations must be zero; the total is reported without a limit.
    EXPECT_EQ(gToolkitAllocations.load(), 0) << "of " << gAllocations.load() << " allocations after warm-up";
    RecordProperty("EngineAllocationsAfterWarmUp", std::to_string(gAllocations.load()));
}

}  // namespace
