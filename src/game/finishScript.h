#pragma once
// The finish line of a level: the timed victory sequence (particles, victory panel, coin panel), the car offered
// on the claim panel, and the actions that leave the level (next, restart, home), each a two-stage load.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/SceneLoad.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class finishScript : public kb::Component {
public:
    kb::Handle<kb::GameObject> loadingScreen;
    kb::Handle<kb::Slider> loadingBar;
    std::shared_ptr<kb::SceneLoad> async;
    std::vector<kb::Handle<kb::GameObject>> car_fakes;
    // Claim display templates, in car index order.
    std::vector<kb::TemplatePtr> car_Claim;
    kb::Handle<kb::AudioSource> game_finish_song;
    kb::Handle<kb::GameObject> Finish_panel, Victory_Img, Coin_panel, Car_Claim_panel, Car_Unlocked_panel;
    kb::Handle<kb::GameObject> Coin_position, Car_claim_position, Hide_Ui;
    kb::Handle<kb::GameObject> Particle_1, Particle_2, Particle_3, Particle_4, Particle_5, Particle_6;
    kb::Handle<kb::GameObject> After_Finish_camera, After_Finish_camera_2;
    // Names the offered car on the claim panel (its template's root object name); optional.
    kb::Handle<kb::Text> claimCarName;
    // The car offered by the claim panel (the length of car_Claim when none is offered).
    std::int32_t j = 0;

    // A body touched the finish; only the car (tag "Vehicle") starts the sequence.
    void touchedBy(std::string_view otherTag);
    void onContact(const kb::Contact& contact) override;
    // A finish or obstacle made a trigger (so the car drives through it) reacts the same way.
    void onTriggerEntered(const kb::TriggerContact& contact) override;

    // Timed steps, called by name.
    void Show_Particles();
    void Show_Victory_panel();
    void Show_Coin_panel();
    void Show_Claim_cars();

    // Button actions.
    void Call_Claim_cars();
    void Claim_car();
    void Loss_it();
    void Restart();
    // The level again from the coin panel: after the coins' flight, as the next level waits for it.
    void Retry();
    void Home();
    void Call_Interstitial();

    // Two-stage loads: the next scene (after build index 20 the level choice), this scene, the home scene.
    kb::Routine LoadLevelGame(float waitTime);
    kb::Routine LoadLevelAsync();
    kb::Routine Restart_LoadLevelGame(float waitTime);
    kb::Routine Restart_LoadLevelAsync();
    kb::Routine Home_LoadLevelGame(float waitTime);
    kb::Routine Home_LoadLevelAsync();

    // Copies of claim templates placed so far.
    const std::vector<kb::Handle<kb::GameObject>>& offeredCars() const { return offered_; }

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<finishScript>& t);

private:
    void offerCar();
    std::vector<kb::Handle<kb::GameObject>> offered_;
};
