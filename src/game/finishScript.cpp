/*
 * Runs the end of a level, from the vehicle's touch to the next scene load. touchedBy starts a
 * chain of delayed steps, each scheduling its successor, up to the coin panel. Call_Claim_cars
 * continues it to the claim panel, where offerCar leaves the chosen car index in j for Claim_car
 * to save. Claim_car, Loss_it, Restart, Retry and Home each start a wait-then-load routine pair,
 * whose second stage is given the async member that onFrame passes to the loading bar.
 */
#include "game/finishScript.h"

#include <string>

#include "ads/AdsController.h"
#include "game/LevelContact.h"
#include "game/LoadingView.h"
#include "game/Show.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "progress/ProgressKeys.h"

void finishScript::describe(kb::TypeBuilder<finishScript>& t) {
    // The strings this class gives to invoke must match the method names registered here, so a
    // rename has to change both places.
    t.field("loadingScreen", &finishScript::loadingScreen)
        .field("loadingBar", &finishScript::loadingBar)
        .field("car_fakes", &finishScript::car_fakes)
        .field("car_Claim", &finishScript::car_Claim)
        .field("game_finish_song", &finishScript::game_finish_song)
        .field("Finish_panel", &finishScript::Finish_panel)
        .field("Victory_Img", &finishScript::Victory_Img)
        .field("Coin_panel", &finishScript::Coin_panel)
        .field("Car_Claim_panel", &finishScript::Car_Claim_panel)
        .field("Car_Unlocked_panel", &finishScript::Car_Unlocked_panel)
        .field("Coin_position", &finishScript::Coin_position)
        .field("Car_claim_position", &finishScript::Car_claim_position)
        .field("Hide_Ui", &finishScript::Hide_Ui)
        .field("Particle_1", &finishScript::Particle_1)
        .field("Particle_2", &finishScript::Particle_2)
        .field("Particle_3", &finishScript::Particle_3)
        .field("Particle_4", &finishScript::Particle_4)
        .field("Particle_5", &finishScript::Particle_5)
        .field("Particle_6", &finishScript::Particle_6)
        .field("After_Finish_camera", &finishScript::After_Finish_camera)
        .field("After_Finish_camera_2", &finishScript::After_Finish_camera_2)
        .field("claimCarName", &finishScript::claimCarName)
        .method("Show_Particles", &finishScript::Show_Particles)
        .method("Show_Victory_panel", &finishScript::Show_Victory_panel)
        .method("Show_Coin_panel", &finishScript::Show_Coin_panel)
        .method("Show_Claim_cars", &finishScript::Show_Claim_cars)
        .method("Call_Claim_cars", &finishScript::Call_Claim_cars)
        .method("Claim_car", &finishScript::Claim_car)
        .method("Loss_it", &finishScript::Loss_it)
        .method("Restart", &finishScript::Restart)
        .method("Retry", &finishScript::Retry)
        .method("Home", &finishScript::Home)
        .method("Call_Interstitial", &finishScript::Call_Interstitial)
        .routine("LoadLevelGame", &finishScript::LoadLevelGame)
        .routine("LoadLevelAsync", &finishScript::LoadLevelAsync)
        .routine("Restart_LoadLevelGame", &finishScript::Restart_LoadLevelGame)
        .routine("Restart_LoadLevelAsync", &finishScript::Restart_LoadLevelAsync)
        .routine("Home_LoadLevelGame", &finishScript::Home_LoadLevelGame)
        .routine("Home_LoadLevelAsync", &finishScript::Home_LoadLevelAsync);
}

void finishScript::onFirstFrame() {
    for (const auto& f : car_fakes) setShown(f, false);
}

void finishScript::onFrame() { LoadingView::updateBar(async, loadingScreen, loadingBar); }

void finishScript::onContact(const kb::Contact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void finishScript::onTriggerEntered(const kb::TriggerContact& contact) { touchedBy(LevelContact::tagOf(contact)); }

void finishScript::touchedBy(std::string_view otherTag) {
    if (!isActiveAndEnabled() || otherTag != LevelContact::kVehicleTag) return;
    AdsController::adcounter = 1;
    AdsController::banner_hide = 1;
    // Counted from the touch, the particles come at 1.5 seconds, the victory panel at 3.5 and the
    // coin panel at 4.5. The steps below this line do not wait for that chain.
    invoke("Show_Particles", 1.5f);
    setShown(Hide_Ui, false);
    setShown(Particle_5, true);
    if (kb::AudioSource* song = game_finish_song.get()) song->play();
}

void finishScript::Show_Particles() {
    // The timed steps write banner_hide again themselves, so they do not rely on the value left by
    // the touch.
    AdsController::banner_hide = 1;
    setShown(After_Finish_camera, true);
    setShown(Particle_1, true);
    setShown(Particle_2, true);
    invoke("Show_Victory_panel", 2.0f);
}

void finishScript::Show_Victory_panel() {
    AdsController::banner_hide = 1;
    setShown(Finish_panel, true);
    setShown(Victory_Img, true);
    invoke("Show_Coin_panel", 1.0f);
}

// Last automatic step: it schedules nothing, so the sequence rests on the coin panel until an
// action such as Call_Claim_cars is called. Finish_panel stays on while Victory_Img goes off.
void finishScript::Show_Coin_panel() {
    AdsController::banner_hide = 1;
    setShown(Particle_1, false);
    setShown(Particle_2, false);
    setShown(Coin_position, true);
    setShown(Particle_3, true);
    setShown(Victory_Img, false);
    setShown(Coin_panel, true);
}

void finishScript::Call_Claim_cars() {
    AdsController::banner_hide = 1;
    invoke("Show_Claim_cars", 2.7f);
}

void finishScript::Show_Claim_cars() {
    setShown(After_Finish_camera, false);
    setShown(After_Finish_camera_2, true);
    AdsController::banner_hide = 1;
    setShown(Particle_3, false);
    setShown(Particle_6, true);
    setShown(Car_claim_position, true);
    setShown(Coin_panel, false);
    setShown(Car_Claim_panel, true);
    offerCar();
}

// The lowest car not yet owned; when the player drives the last car, car 0 whether owned or not. The starter
// car counts as owned, as in the garage: a level started directly on a fresh store never set its key, and
// offering the car the player already drives as new would waste the claim.
void finishScript::offerCar() {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    const int count = static_cast<int>(car_Claim.size());
    // The counter is the member j, so the index outlives the loop for Claim_car. With five cars
    // and 0, 1 and 3 owned it stops at 2; with 4 stored as the current car it stops at 0, since
    // the second test already holds on the first pass.
    for (j = 0; j < count; ++j) {
        const bool owned = j == 0 || ProgressKeys::isOwned(store, j);
        if (!owned || store.getInt(ProgressKeys::Current_Car) == count - 1) break;
    }
    // An empty car_Claim leaves here too, with j at 0.
    if (j >= count) return;  // every car owned: nothing to offer
    const kb::TemplatePtr& car = car_Claim[static_cast<size_t>(j)];
    // j keeps this index, so Claim_car still saves the car although no model is placed.
    if (!car) {
        kb::log::warning("\"" + gameObject().name() + "\": finishScript.car_Claim[" + std::to_string(j) +
                         "] has no template; no car is shown on the claim panel");
        return;
    }
    kb::Vector3 position;
    kb::Quaternion rotation = kb::Quaternion::identity();
    if (kb::GameObject* place = Car_claim_position.get()) {
        position = place->transform().position();
        rotation = place->transform().rotation();
    }
    // A SceneFileError while building the copy is only logged: the claim panel stays up without a
    // model, claimCarName keeps its previous text and j still points at the offered car.
    try {
        kb::GameObject& copy = world().instantiate(*car, position, rotation);
        offered_.emplace_back(&copy);
        if (kb::Text* name = claimCarName.get()) name->setText("The " + copy.name());
    } catch (const kb::SceneFileError& e) {
        kb::log::error(e.what());
    }
}

void finishScript::Claim_car() {
    setShown(Car_Claim_panel, false);
    setShown(Car_Unlocked_panel, true);
    setShown(Particle_4, true);
    AdsController::hideBannerAndAskInterstitial();
    // With every car owned the offer index ran past the list: the claim falls on the last car.
    const int count = static_cast<int>(car_Claim.size());
    // With five cars and all owned, j is 5 and c becomes 4. With an empty list j is 0 and c
    // becomes -1, which the range check turns into the warning.
    const int c = j < count ? j : j - 1;
    if (c >= 0 && c < count) {
        kb::PreferenceStore& store = ProgressKeys::store(world());
        // Making the car current is not enough: offerCar skips a car by its owned mark, so without
        // markOwned a car other than 0 could be offered again at a later finish. Both are written
        // before the load routine starts.
        store.setInt(ProgressKeys::Current_Car, c);
        ProgressKeys::markOwned(store, c);
    } else {
        kb::log::warning("\"" + gameObject().name() + "\": finishScript has no claim cars; nothing is claimed");
    }
    startRoutine(LoadLevelGame(2.0f));
}

// Leaves the store untouched, so the offered car is not marked owned; the next level follows after
// the same 2 seconds as a claim.
void finishScript::Loss_it() {
    startRoutine(LoadLevelGame(2.0f));
    AdsController::hideBannerAndAskInterstitial();
}

void finishScript::Restart() {
    startRoutine(Restart_LoadLevelGame(0.5f));
    AdsController::hideBannerAndAskInterstitial();
}

void finishScript::Retry() {
    startRoutine(Restart_LoadLevelGame(2.0f));
    AdsController::hideBannerAndAskInterstitial();
}

void finishScript::Home() {
    startRoutine(Home_LoadLevelGame(0.5f));
    AdsController::hideBannerAndAskInterstitial();
}

void finishScript::Call_Interstitial() { AdsController::adcounter = 1; }

kb::Routine finishScript::LoadLevelGame(float waitTime) {
    // The lambda puts off creating the second stage until it is called. It captures this, so the
    // component must still exist then.
    return LoadingView::stageOne(*this, loadingScreen, waitTime, [this] { return LoadLevelAsync(); });
}

kb::Routine finishScript::LoadLevelAsync() {
    // Levels advance by one build index, so 7 leads to 8. The last level and kSceneFileBuildIndex
    // are the exceptions, where index + 1 is not used and the level choice loads instead.
    return LoadingView::stageTwo(*this, async, LoadingView::kNextSceneWait, [](int active) {
        return active == LoadingView::kLastLevelScene || active == kb::World::kSceneFileBuildIndex
                   ? LoadingView::kLevelChoiceScene
                   : active + 1;
    });
}

kb::Routine finishScript::Restart_LoadLevelGame(float waitTime) {
    return LoadingView::stageOne(*this, loadingScreen, waitTime, [this] { return Restart_LoadLevelAsync(); });
}

kb::Routine finishScript::Restart_LoadLevelAsync() {
    // Handing back the active index makes the load target the current scene, whichever level that
    // is.
    return LoadingView::stageTwo(*this, async, LoadingView::kReloadWait, [](int active) { return active; });
}

kb::Routine finishScript::Home_LoadLevelGame(float waitTime) {
    return LoadingView::stageOne(*this, loadingScreen, waitTime, [this] { return Home_LoadLevelAsync(); });
}

kb::Routine finishScript::Home_LoadLevelAsync() {
    return LoadingView::stageTwo(*this, async, LoadingView::kReloadWait, [](int) { return LoadingView::kHomeScene; });
}
