// The coin collect effect.
#include "game/CollectingEffectController.h"

#include <string>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progress/ProgressKeys.h"

// ---------------------------------------------------------------- controller

void CollectingEffectController::describe(kb::TypeBuilder<CollectingEffectController>& t) {
    t.field("_playSoundMode", &CollectingEffectController::_playSoundMode)
        .field("_expansionMode", &CollectingEffectController::_expansionMode)
        .field("_emissionRate", &CollectingEffectController::_emissionRate)
        .field("_itemDisplayer", &CollectingEffectController::_itemDisplayer)
        .field("_popPosition", &CollectingEffectController::_popPosition)
        .field("_itemPrefab", &CollectingEffectController::_itemPrefab)
        .field("_callQuantity", &CollectingEffectController::_callQuantity)
        .method("CollectItem", &CollectingEffectController::CollectItem)
        .method("Call_collectItem", &CollectingEffectController::Call_collectItem)
        .method("PlayCollectingSound", &CollectingEffectController::PlayCollectingSound);
}

void CollectingEffectController::onCreated() {
    // CollectableItem finds the controller through this shared handle; if several are created, the
    // last one takes the pickups.
    _instance = kb::Handle<CollectingEffectController>(this);
    _audioSource = kb::Handle<kb::AudioSource>(gameObject().getComponent<kb::AudioSource>());
}

// The items come out over several frames, so this returns before the last of them has started.
void CollectingEffectController::CollectItem(int quantity) { startRoutine(PopItems(quantity)); }

void CollectingEffectController::CollectItemAtPosition(int quantity, const kb::Vector3& position) {
    // Moved before the routine starts, because PopItems hands this object to each item as its
    // starting place.
    if (kb::GameObject* pop = _popPosition.get()) pop->transform().setPosition(position);
    startRoutine(PopItems(quantity));
}

// The call is made by name, so renaming CollectItem means changing this string and the entry in
// describe too.
void CollectingEffectController::Call_collectItem() { invoke("CollectItem", 1.0f, kb::Value(_callQuantity)); }

void CollectingEffectController::PlayCollectingSound() {
    if (kb::AudioSource* s = _audioSource.get()) s->play();
}

// Creates an item and adds its animation to _itemList for reuse. On any failure it logs an error,
// returns null and leaves the list as it was.
kb::CollectAnimation* CollectingEffectController::newItem() {
    if (!_itemPrefab) {
        kb::log::error("\"" + gameObject().name() + "\": CollectingEffectController has no _itemPrefab");
        return nullptr;
    }
    try {
        kb::GameObject& item = world().instantiate(*_itemPrefab, {}, kb::Quaternion::identity());
        if (auto* anim = item.getComponentInChildren<kb::CollectAnimation>()) {
            _itemList.emplace_back(anim);
            return anim;
        }
        // An instance without the animation is of no use to the caller and is removed at once, so
        // a wrong template leaves no stray objects.
        world().destroyImmediate(item);
        kb::log::error(_itemPrefab->path() + ": the collect item template has no CollectAnimation component");
    } catch (const kb::SceneFileError& e) {
        kb::log::error(e.what());
    }
    return nullptr;
}

// Starts quantity items one after another, reusing idle entries. With entry 0 idle and entry 1
// flying, a call for 3 reuses entry 0 and appends a new entry 2 for item 1. Item 2 then looks at
// entry 2, and if that is still flying, appends entry 3. Zero or a negative quantity starts
// nothing.
kb::Routine CollectingEffectController::PopItems(int quantity) {
    // Read once, so a change to _emissionRate applies from the next call, not to items still
    // coming out.
    const float wait = _emissionRate;
    for (int i = 0; i < quantity; ++i) {
        // Only entry i is considered for item i; a missing or flying entry means a new item.
        kb::CollectAnimation* item = nullptr;
        if (i < static_cast<int>(_itemList.size())) {
            kb::CollectAnimation* entry = _itemList[static_cast<size_t>(i)].get();
            if (entry && !entry->isRunning()) item = entry;
        }
        if (!item) item = newItem();
        // The same template would fail again for the remaining items, so the run ends after one
        // error.
        if (!item) co_return;
        // A reused item still has the settings of its last flight, so each one is set up again
        // before it starts.
        item->setup(_itemDisplayer.get(), _popPosition.get(), kb::Vector3::zero(), kb::Vector3::one(), _playSoundMode,
                    _expansionMode, this);
        item->start();
        co_await kb::WaitSeconds{wait};
    }
}

// ---------------------------------------------------------------- display

void ItemDisplayer::describe(kb::TypeBuilder<ItemDisplayer>& t) {
    t.field("_itemDisplay", &ItemDisplayer::_itemDisplay).method("AddItem", &ItemDisplayer::AddItem);
}

// The store holds the real total; _itemQuantity is only a copy, replaced every frame, so a change
// to it alone does not last.
void ItemDisplayer::refresh() {
    _itemQuantity = ProgressKeys::coins(ProgressKeys::store(world()));
    if (kb::Text* t = _itemDisplay.get()) t->setText(std::to_string(_itemQuantity));
}

void ItemDisplayer::onFirstFrame() { refresh(); }
void ItemDisplayer::onFrame() { refresh(); }

void ItemDisplayer::AddItem(int quantity) {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    // Starts from the stored total, not from _itemQuantity, so coins spent or added elsewhere
    // since the last frame are kept.
    _itemQuantity = ProgressKeys::addedCoins(ProgressKeys::coins(store), quantity);
    if (kb::Text* t = _itemDisplay.get()) t->setText(std::to_string(_itemQuantity));
    store.setInt(ProgressKeys::Total_Coin, _itemQuantity);
}

// ---------------------------------------------------------------- pickup

void CollectableItem::describe(kb::TypeBuilder<CollectableItem>& t) {
    t.field("_quantity", &CollectableItem::_quantity).method("pickedUp", &CollectableItem::pickedUp);
}

void CollectableItem::onTriggerEntered2D(const kb::TriggerContact2D&) { pickedUp(); }

void CollectableItem::pickedUp() {
    // Both the trigger and a call by name can arrive here, and an item already being destroyed
    // must not pay out again.
    if (!isActiveAndEnabled() || gameObject().isBeingDestroyed()) return;
    // Taken first, while the object still exists.
    const kb::Vector3 where = transform().position();
    const kb::Camera* cam = kb::Camera::main(world());
    CollectingEffectController* controller = CollectingEffectController::_instance.get();
    if (!cam) kb::log::warning("\"" + gameObject().name() + "\": no main camera to place the collected coins");
    // The effect is placed in screen coordinates; without a main camera the world position is
    // passed on unchanged.
    if (controller)
        controller->CollectItemAtPosition(_quantity, cam ? cam->worldToScreenPoint(where) : where);
    else
        kb::log::warning("\"" + gameObject().name() + "\": no CollectingEffectController in the scene");
    // The pickup goes even when no controller was found, in which case no coins are popped for it.
    world().destroyImmediate(gameObject());
}
