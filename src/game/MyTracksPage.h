#pragma once
// The level choice's MY TRACKS page: the player's own tracks (the data folder's tracks/), a page of rows at a
// time, each with its name, its road's length and the best time with the selected car's class; a row's PLAY
// loads that track behind the loading view, where it runs with the timer, records, stars and coins of a level.
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/PlayerTracks.h"
#include "platform/SceneLoad.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class MyTracksPage : public kb::Component {
public:
    kb::Handle<kb::GameObject> loadingScreen;
    kb::Handle<kb::Slider> loadingBar;
    std::shared_ptr<kb::SceneLoad> async;
    kb::Handle<kb::GameObject> page;
    // One entry per row of the page, in the same order.
    std::vector<kb::Handle<kb::GameObject>> rows;
    std::vector<kb::Handle<kb::Text>> names, lengths, bests;
    kb::Handle<kb::Text> emptyText, pageText;

    const std::vector<kb::PlayerTracks::Track>& tracks() const { return tracks_; }
    int pageIndex() const { return page_; }

    // Bound to the page's buttons.
    void Open();
    void Close();
    void NextPage();
    void PreviousPage();
    void Play(int row);

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<MyTracksPage>& t);

private:
    void fill();
    int pageCount() const;
    std::vector<kb::PlayerTracks::Track> tracks_;
    int page_ = 0;
};
