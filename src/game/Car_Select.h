/*
 * Declares two garage screens of the same shape, one for cars and one for bikes. Each holds a list
 * of vehicles, an index into its choice, methods to step and select, and a scene load with its
 * loading screen and bar. Only the car screen deals in money, with a price per car, a coin text, a
 * buy panel and a method to buy.
 */
#pragma once
// The home garage: one car at a time on an orbiting display stand, the coin balance, buying locked cars and
// proceeding with the displayed car to the level choice.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SceneLoad.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class Car_Select : public kb::Component {
public:
    // Keeps a car and its price in one entry, so reordering the list cannot separate them.
    struct CarPrefab {
        kb::Handle<kb::GameObject> vehicle;  // shows this car on the stand
        std::int32_t price = 0;              // coins
        static void describeFields(kb::FieldList<CarPrefab>& f) {
            f.field("vehicle", &CarPrefab::vehicle).field("price", &CarPrefab::price);
        }
    };

    kb::Handle<kb::Text> Total_Coin;
    kb::Handle<kb::GameObject> loadingScreen;
    kb::Handle<kb::Slider> loadingBar;
    // Null until a scene load is assigned.
    std::shared_ptr<kb::SceneLoad> async;
    kb::Handle<kb::GameObject> Buy_Panel;
    kb::Handle<kb::GameObject> Next_btn;
    float cameraRotateSpeed = 5.0f;
    kb::Handle<kb::GameObject> vehicleRoot;
    kb::Handle<kb::Text> vehicle_cost;
    std::vector<CarPrefab> Car_prefabs;
    std::int32_t car_index = 0;
    float x = 0.0f;

    void Next_Vehicle();
    void Pre_Vehicle();
    void Buy_Vehicle();
    void Select_Car();

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<Car_Select>& t);

private:
    void browse(int step);
};

class Bike_Select : public kb::Component {
public:
    kb::Handle<kb::GameObject> loadingScreen;
    kb::Handle<kb::Slider> loadingBar;
    std::shared_ptr<kb::SceneLoad> async;
    float cameraRotateSpeed = 5.0f;
    kb::Handle<kb::GameObject> vehicleRoot;
    // Plain handles instead of a struct like CarPrefab, because bikes carry no price here.
    std::vector<kb::Handle<kb::GameObject>> Bike_prefabs;
    std::int32_t bike_index = 0;
    float x = 0.0f;

    void Next_Vehicle();
    void Pre_Vehicle();
    void Select_Bike();

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<Bike_Select>& t);

private:
    void browse(int step);
};
