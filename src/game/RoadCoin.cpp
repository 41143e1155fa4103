/*
 * Hands a vehicle's touch to the CollectableItem on the same object, ignoring other tags and a
 * disabled coin.
 */
#include "game/RoadCoin.h"

#include "game/CollectingEffectController.h"
#include "game/LevelContact.h"
#include "platform/GameObject.h"

void RoadCoin::onTriggerEntered(const kb::TriggerContact& contact) {
    if (!isActiveAndEnabled() || LevelContact::tagOf(contact) != LevelContact::kVehicleTag) return;
    if (CollectableItem* item = gameObject().getComponent<CollectableItem>()) item->pickedUp();
}
