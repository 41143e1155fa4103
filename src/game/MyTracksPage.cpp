/*
 * Pages through the player's tracks and loads the chosen one. The list is taken from the
 * PlayerTracks service on the first frame and stays empty without that service; opening the page
 * redraws the rows but does not read the list again. The page buttons change page_ and call fill,
 * which maps the current page to the rows. Play keeps its load in async, which onFrame watches to
 * move the bar or to hide the loading view after a failure.
 */
#include "game/MyTracksPage.h"

#include <cmath>

#include "game/LoadingView.h"
#include "game/RaceRecords.h"
#include "game/Show.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

void MyTracksPage::describe(kb::TypeBuilder<MyTracksPage>& t) {
    t.field("loadingScreen", &MyTracksPage::loadingScreen)
        .field("loadingBar", &MyTracksPage::loadingBar)
        .field("page", &MyTracksPage::page)
        .field("rows", &MyTracksPage::rows)
        .field("names", &MyTracksPage::names)
        .field("lengths", &MyTracksPage::lengths)
        .field("bests", &MyTracksPage::bests)
        .field("emptyText", &MyTracksPage::emptyText)
        .field("pageText", &MyTracksPage::pageText)
        .method("Open", &MyTracksPage::Open)
        .method("Close", &MyTracksPage::Close)
        .method("NextPage", &MyTracksPage::NextPage)
        .method("PreviousPage", &MyTracksPage::PreviousPage)
        .method("Play", &MyTracksPage::Play);
}

void MyTracksPage::onFirstFrame() {
    if (const kb::PlayerTracks* t = world().service<kb::PlayerTracks>()) tracks_ = t->list();
    fill();
}

void MyTracksPage::onFrame() { LoadingView::updateBar(async, loadingScreen, loadingBar); }

void MyTracksPage::Open() {
    setShown(page, true);
    fill();
}

void MyTracksPage::Close() { setShown(page, false); }

int MyTracksPage::pageCount() const {
    // Counts at least one row per page, so an empty rows list does not divide by zero.
    const int perPage = std::max<int>(1, static_cast<int>(rows.size()));
    // Rounds up: 7 tracks on 3 rows give (7 + 2) / 3 = 3 pages. No tracks still give one page,
    // which keeps NextPage's limit at 0.
    return std::max(1, (static_cast<int>(tracks_.size()) + perPage - 1) / perPage);
}

void MyTracksPage::NextPage() {
    page_ = std::min(page_ + 1, pageCount() - 1);
    fill();
}

void MyTracksPage::PreviousPage() {
    page_ = std::max(page_ - 1, 0);
    fill();
}

void MyTracksPage::Play(int row) {
    // The row is clamped before the range check below, because a negative one would wrap to a huge
    // size_t. On page_ 2 with 3 rows, row 0 is track 6.
    const size_t i = static_cast<size_t>(page_) * rows.size() + static_cast<size_t>(std::max(row, 0));
    if (row < 0 || static_cast<size_t>(row) >= rows.size() || i >= tracks_.size()) return;
    LoadingView::show(loadingScreen);
    async = world().loadSceneFileAsync(tracks_[i].file);
}

void MyTracksPage::fill() {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    const std::string carClass = RaceRecords::carClass(store.getInt(ProgressKeys::Current_Car));
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t i = static_cast<size_t>(page_) * rows.size() + r;
        const bool used = i < tracks_.size();
        setShown(rows[r], used);
        // Rows past the end of the list are hidden and their texts left as they were.
        if (!used) continue;
        const kb::PlayerTracks::Track& t = tracks_[i];
        if (r < names.size())
            if (kb::Text* x = names[r].get()) x->text = t.name;
        if (r < lengths.size())
            if (kb::Text* x = lengths[r].get())
                x->text =
                    t.lengthMetres > 0 ? std::to_string(static_cast<int>(std::lround(t.lengthMetres))) + " m" : "";
        if (r < bests.size())
            if (kb::Text* x = bests[r].get()) {
                // A track's record is looked up by a level name made from the track's name, not by
                // a build index.
                const auto best = RaceRecords::best(store, RaceRecords::trackLevelName(t.name), carClass);
                x->text = best ? RaceRecords::format(best->centiseconds) : "--:--.--";
            }
    }
    if (kb::Text* x = emptyText.get()) x->gameObject().setActive(tracks_.empty());
    if (kb::Text* x = pageText.get()) x->text = std::to_string(page_ + 1) + " / " + std::to_string(pageCount());
}
