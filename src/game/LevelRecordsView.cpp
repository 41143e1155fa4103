/*
 * Fills the time labels and stars once, on the first frame, from the preference store. The
 * selected car gives the car class, and each level's record is looked up by build index and that
 * class.
 */
#include "game/LevelRecordsView.h"

#include "game/RaceRecords.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

namespace {
const kb::Color kStarEarned{1, 1, 1, 1};
const kb::Color kStarMissed{0.15f, 0.15f, 0.2f, 0.55f};
}  // namespace

void LevelRecordsView::onFirstFrame() {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    const std::string carClass = RaceRecords::carClass(store.getInt(ProgressKeys::Current_Car));
    for (size_t i = 0; i < bestLabels.size(); ++i) {
        const auto best = RaceRecords::best(store, firstBuildIndex + static_cast<int>(i), carClass);
        if (kb::Text* t = bestLabels[i].get()) t->text = best ? RaceRecords::format(best->centiseconds) : "--:--.--";
        for (size_t k = 0; k < 3; ++k) {
            // Level i owns images i * 3 to i * 3 + 2: for i = 2 these are 6, 7 and 8. With 2 stars
            // earned, k = 0 and 1 are bright and k = 2 is dim; without a record all three are dim.
            const size_t s = i * 3 + k;
            if (s >= starImages.size()) break;
            if (kb::Image* img = starImages[s].get())
                img->color = best && static_cast<int>(k) < best->stars ? kStarEarned : kStarMissed;
        }
    }
}

void LevelRecordsView::describe(kb::TypeBuilder<LevelRecordsView>& t) {
    t.field("firstBuildIndex", &LevelRecordsView::firstBuildIndex)
        .field("bestLabels", &LevelRecordsView::bestLabels)
        .field("starImages", &LevelRecordsView::starImages);
}
