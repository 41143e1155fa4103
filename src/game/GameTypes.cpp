// Registers the game folder's component types by the names that scene files use: game flow, settings, content
// helpers and the autopilot (one registry per folder).
#include "game/AudioSettings.h"
#include "game/Autopilot.h"
#include "game/BackKey.h"
#include "game/BannerClearance.h"
#include "game/CameraSettings.h"
#include "game/CarStats.h"
#include "game/Car_Select.h"
#include "game/Checkpoint.h"
#include "game/CollectingEffectController.h"
#include "game/ContentComponents.h"
#include "game/ControlSettings.h"
#include "game/ControlsCover.h"
#include "game/DisplaySettings.h"
#include "game/FinishRecorder.h"
#include "game/FirstRunTutorial.h"
#include "game/GameSettings.h"
#include "game/Game_over_script.h"
#include "game/GhostCar.h"
#include "game/KeyboardDriving.h"
#include "game/KeyboardHint.h"
#include "game/LevelMarkers.h"
#include "game/LevelRecordsView.h"
#include "game/LevelTimer.h"
#include "game/Load_Levels.h"
#include "game/MyTracksPage.h"
#include "game/PauseMenu.h"
#include "game/PlayerTrack.h"
#include "game/QualitySettings.h"
#include "game/RaceSettings.h"
#include "game/RewardedCoins.h"
#include "game/RoadCoin.h"
#include "game/RunRecorder.h"
#include "game/SoundLevels.h"
#include "game/SplitGate.h"
#include "game/SplitsView.h"
#include "game/WinCrackerScript.h"
#include "game/finishScript.h"
#include "game/level_selection.h"
#include "platform/TypeRegistry.h"

namespace {
// Each string here equals its class name, but only the string ties a scene file to the type. A
// class can be renamed in C++ as long as its string stays; a changed string no longer matches
// scenes saved with the old one.
void registerGameFlowTypes(kb::TypeRegistry& r) {
    // The twelve level types are separate classes, so each needs its own line, and a further one
    // would have to be added by hand.
    r.add<level_1>("level_1");
    r.add<level_2>("level_2");
    r.add<level_3>("level_3");
    r.add<level_4>("level_4");
    r.add<level_5>("level_5");
    r.add<level_6>("level_6");
    r.add<level_7>("level_7");
    r.add<level_8>("level_8");
    r.add<level_9>("level_9");
    r.add<level_10>("level_10");
    r.add<level_11>("level_11");
    r.add<level_12>("level_12");
    r.add<level_selection>("level_selection");
    r.add<Game_over_script>("Game_over_script");
    r.add<WinCrackerScript>("WinCrackerScript");
    r.add<finishScript>("finishScript");
    r.add<Load_Levels>("Load_Levels");
    r.add<Car_Select>("Car_Select");
    r.add<CarStats>("CarStats");
    // No include above carries this type's name, so its declaration arrives through another
    // header. The same holds for ItemDisplayer, CollectableItem and MusicTrack, so an include that
    // looks unused may still be needed here.
    r.add<Bike_Select>("Bike_Select");
    r.add<CollectingEffectController>("CollectingEffectController");
    r.add<ItemDisplayer>("ItemDisplayer");
    r.add<CollectableItem>("CollectableItem");
    r.add<RewardedCoins>("RewardedCoins");
    r.add<LevelTimer>("LevelTimer");
    r.add<KeyboardDriving>("KeyboardDriving");
    r.add<KeyboardHint>("KeyboardHint");
    r.add<BackKey>("BackKey");
    r.add<PauseMenu>("PauseMenu");
    r.add<RoadCoin>("RoadCoin");
    r.add<BannerClearance>("BannerClearance");
    r.add<ControlsCover>("ControlsCover");
    r.add<FinishRecorder>("FinishRecorder");
    r.add<LevelRecordsView>("LevelRecordsView");
    r.add<PlayerTrack>("PlayerTrack");
    r.add<Checkpoint>("Checkpoint");
    r.add<MyTracksPage>("MyTracksPage");
}

// The grouping is for readers only and does not change what a scene can name: FirstRunTutorial is
// listed here, while RaceSettings sits with the best-run types.
void registerSettingsTypes(kb::TypeRegistry& r) {
    r.add<GameSettings>("GameSettings");
    r.add<AudioSettings>("AudioSettings");
    r.add<ControlSettings>("ControlSettings");
    r.add<DisplaySettings>("DisplaySettings");
    r.add<CameraSettings>("CameraSettings");
    r.add<FirstRunTutorial>("FirstRunTutorial");
    r.add<QualitySettings>("QualitySettings");
    r.add<MusicTrack>("MusicTrack");
}

// The best run: its recording, its ghost and the splits against it.
void registerBestRunTypes(kb::TypeRegistry& r) {
    r.add<RunRecorder>("RunRecorder");
    r.add<GhostCar>("GhostCar");
    r.add<SplitGate>("SplitGate");
    r.add<SplitsView>("SplitsView");
    r.add<RaceSettings>("RaceSettings");
}

// Gathers the groups into the one function that is handed to the registration macro. A new group
// has to be called from here, or none of its types are added.
void registerGameTypes(kb::TypeRegistry& r) {
    registerGameFlowTypes(r);
    registerBestRunTypes(r);
    registerSettingsTypes(r);
    // Types that belong to none of the groups are added directly.
    r.add<PanelSwitch>("PanelSwitch");
    r.add<Confetti>("Confetti");
    r.add<Spinner>("Spinner");
    r.add<Autopilot>("Autopilot");
}
}  // namespace
// Stands outside the unnamed namespace but can still name the function, as both are in the same
// source file. Other files cannot see these functions, so another folder's registry may reuse
// their names.
KB_REGISTER_TYPES(registerGameTypes)
