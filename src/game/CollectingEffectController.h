#pragma once
// The coin collect effect: bursts of pooled coin items that pop out at a point and fly to the coin display,
// which credits each arrival; and the pickups that start a burst where they are touched.
#include <cstdint>
#include <vector>

#include "platform/Audio.h"
#include "platform/CollectAnimation.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Template.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

class CollectingEffectController : public kb::Component, public kb::CollectSoundPlayer {
public:
    kb::CollectSoundMode _playSoundMode = kb::CollectSoundMode::None;
    kb::CollectExpansionMode _expansionMode = kb::CollectExpansionMode::Upward;
    float _emissionRate = 0.1f;                 // seconds between two items of a burst
    kb::Handle<kb::GameObject> _itemDisplayer;  // where the items fly: the coin display
    kb::Handle<kb::GameObject> _popPosition;    // where they appear (and whose children they become)
    kb::TemplatePtr _itemPrefab;                // an item carrying a CollectAnimation
    // Items of the burst that Call_collectItem starts (a call by name carries no quantity of its own).
    std::int32_t _callQuantity = 10;

    // The controller of the running scene (none once it is destroyed).
    static inline kb::Handle<CollectingEffectController> _instance;
    // The pool; it only grows.
    std::vector<kb::Handle<kb::CollectAnimation>> _itemList;
    kb::Handle<kb::AudioSource> _audioSource;

    void CollectItem(int quantity);
    // `position` is a screen point (pixels; z the distance from the camera).
    void CollectItemAtPosition(int quantity, const kb::Vector3& position);
    void Call_collectItem();
    void PlayCollectingSound() override;
    kb::Routine PopItems(int quantity);

    void onCreated() override;
    static void describe(kb::TypeBuilder<CollectingEffectController>& t);

private:
    kb::CollectAnimation* newItem();
};

// Shows the coin balance and credits arriving items.
class ItemDisplayer : public kb::Component, public kb::CollectTarget {
public:
    kb::Handle<kb::Text> _itemDisplay;
    std::int32_t _itemQuantity = 0;

    void AddItem(int quantity) override;

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<ItemDisplayer>& t);

private:
    void refresh();
};

// A pickup: a 2D body entering it releases `_quantity` items at its place on the screen, and it goes away.
class CollectableItem : public kb::Component {
public:
    std::int32_t _quantity = 1;

    void pickedUp();
    void onTriggerEntered2D(const kb::TriggerContact2D& contact) override;

    static void describe(kb::TypeBuilder<CollectableItem>& t);
};
