// The car and bike garages.
#include "game/Car_Select.h"

#include <string>

#include "game/LoadingView.h"
#include "game/Show.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progress/ProgressKeys.h"

namespace {
// In C++ the remainder keeps the sign of i, so n is added before the second remainder: for i = -1
// and n = 5 that is (-1 + 5) % 5 = 4. n must not be zero; both browse methods return first on an
// empty list.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// Orbit speed and zoom of the display view, then one orbit step of `self` around the stand.
void orbit(kb::Component& self, float& x, float cameraRotateSpeed, const kb::Handle<kb::GameObject>& vehicleRoot) {
    kb::World& w = self.world();
    const float dt = w.time().deltaTime();
    const kb::Input& in = w.input();
    kb::Camera* cam = kb::Camera::main(w);
    // Exactly one finger steers the orbit; two or more count as none and take the branch below.
    if (in.touchCount() == 1) {
        const kb::Touch& t = in.touch(0);
        if (t.phase == kb::TouchPhase::Moved) {
            // The finger's step is limited to 2 either way, so at a cameraRotateSpeed of 5 the
            // target is at most 10. The orbit speed closes only part of the gap each frame, about
            // 5 percent at 60 frames a second, which smooths jerky swipes.
            x = kb::math::lerp(x, kb::math::clamp(t.deltaPosition.x, -2.0f, 2.0f) * cameraRotateSpeed, 3.0f * dt);
            if (cam) {
                // Brought into 50 to 60 first, so the easing towards 50 never starts from a value
                // outside the zoom range.
                cam->fieldOfView = kb::math::clamp(cam->fieldOfView, 50.0f, 60.0f);
                cam->fieldOfView = kb::math::lerp(cam->fieldOfView, 50.0f, dt);
            }
        }
        // A touch held still keeps the orbit speed and the zoom.
    } else {
        // Without a steering finger the orbit eases to a slow drift of 2 percent of
        // cameraRotateSpeed, 0.1 for a speed of 5, and the view widens back towards 60.
        x = kb::math::lerp(x, cameraRotateSpeed * 0.02f, 3.0f * dt);
        if (cam) cam->fieldOfView = kb::math::lerp(cam->fieldOfView, 60.0f, dt);
    }
    // Without a vehicleRoot the orbit turns about the world's origin.
    const kb::Vector3 pivot = vehicleRoot ? vehicleRoot->transform().position() : kb::Vector3{};
    self.transform().rotateAround(pivot, kb::Vector3::up(), x);
}
}  // namespace

// ---------------------------------------------------------------- cars

void Car_Select::describe(kb::TypeBuilder<Car_Select>& t) {
    t.field("Total_Coin", &Car_Select::Total_Coin)
        .field("loadingScreen", &Car_Select::loadingScreen)
        .field("loadingBar", &Car_Select::loadingBar)
        .field("Buy_Panel", &Car_Select::Buy_Panel)
        .field("Next_btn", &Car_Select::Next_btn)
        .field("cameraRotateSpeed", &Car_Select::cameraRotateSpeed)
        .field("vehicleRoot", &Car_Select::vehicleRoot)
        .field("vehicle_cost", &Car_Select::vehicle_cost)
        .field("Car_prefabs", &Car_Select::Car_prefabs)
        .field("car_index", &Car_Select::car_index)
        .field("x", &Car_Select::x)
        .method("Next_Vehicle", &Car_Select::Next_Vehicle)
        .method("Pre_Vehicle", &Car_Select::Pre_Vehicle)
        .method("Buy_Vehicle", &Car_Select::Buy_Vehicle)
        .method("Select_Car", &Car_Select::Select_Car);
}

void Car_Select::onFirstFrame() {
    kb::PreferenceStore& store = ProgressKeys::store(world());
    if (Total_Coin) Total_Coin->setText(std::to_string(ProgressKeys::coins(store)));
    const int n = static_cast<int>(Car_prefabs.size());
    // The stored index may not fit this garage's list, so it goes through validIndex before it is
    // used as a subscript.
    const int c = ProgressKeys::validIndex(store.getInt(ProgressKeys::Current_Car), n, ProgressKeys::Current_Car,
                                           "Car_Select \"" + gameObject().name() + "\"");
    // Only the current car is switched on here, and browse switches off only the car it leaves, so
    // the other cars must start hidden in the scene.
    if (n > 0) setShown(Car_prefabs[static_cast<size_t>(c)].vehicle, true);
    car_index = c;
    setShown(Buy_Panel, false);
}

void Car_Select::onFrame() {
    // Read from the store each frame, so a purchase shows in the total without Buy_Vehicle
    // touching the text.
    if (Total_Coin) Total_Coin->setText(std::to_string(ProgressKeys::coins(ProgressKeys::store(world()))));
    LoadingView::updateBar(async, loadingScreen, loadingBar);
    orbit(*this, x, cameraRotateSpeed, vehicleRoot);
}

void Car_Select::Next_Vehicle() { browse(+1); }
void Car_Select::Pre_Vehicle() { browse(-1); }

// Moves one place with wrap-around, swaps the visible car, then sets the purchase controls for the
// new one. Nothing is stored here; the choice is kept only by Buy_Vehicle or Select_Car.
void Car_Select::browse(int step) {
    const int n = static_cast<int>(Car_prefabs.size());
    if (n == 0) return;
    const int old = car_index;
    car_index = wrap(old + step, n);
    if (step > 0) {
        kb::log::debug("Index Number next" + std::to_string(old + 1));
        kb::log::debug("Index Number next" + std::to_string(car_index));
    }
    setShown(Car_prefabs[static_cast<size_t>(car_index)].vehicle, true);
    // In a garage of one car the step leads back to the same car, which would be hidden right
    // after being shown without the last test. The range test covers a car_index that did not fit
    // the list.
    if (old >= 0 && old < n && old != car_index) setShown(Car_prefabs[static_cast<size_t>(old)].vehicle, false);
    // Car 0 counts as owned even without a mark in the store. For any other unowned car the price
    // panel takes the place of Next_btn.
    if (car_index == 0 || ProgressKeys::isOwned(ProgressKeys::store(world()), car_index)) {
        setShown(Buy_Panel, false);
        setShown(Next_btn, true);
    } else {
        setShown(Buy_Panel, true);
        if (vehicle_cost) vehicle_cost->setText(std::to_string(Car_prefabs[static_cast<size_t>(car_index)].price));
        setShown(Next_btn, false);
    }
}

void Car_Select::Buy_Vehicle() {
    const int n = static_cast<int>(Car_prefabs.size());
    if (car_index < 0 || car_index >= n) return;
    kb::PreferenceStore& store = ProgressKeys::store(world());
    const int price = Car_prefabs[static_cast<size_t>(car_index)].price;
    const int balance = ProgressKeys::coins(store);
    if (price >= balance) return;  // a purchase needs strictly more coins than the price
    if (price < 0) {
        // Paying a negative price would create coins (and could wrap the balance).
        kb::log::warning("Car_Select \"" + gameObject().name() + "\": car " + std::to_string(car_index) +
                         " has a negative price (" + std::to_string(price) + "); it cannot be bought");
        return;
    }
    setShown(Buy_Panel, false);
    setShown(Next_btn, true);
    // The checks above leave 0 <= price < balance, so the result is at least 1 and cannot
    // overflow: 500 coins less a price of 499 leave 1.
    store.setInt(ProgressKeys::Total_Coin, balance - price);
    // Buying also makes the car the current one, before Select_Car is called.
    store.setInt(ProgressKeys::Current_Car, car_index);
    ProgressKeys::markOwned(store, car_index);
}

void Car_Select::Select_Car() {
    LoadingView::show(loadingScreen);
    kb::PreferenceStore& store = ProgressKeys::store(world());
    // The choice is stored before the load starts, so the next scene finds it.
    store.setInt(ProgressKeys::Current_Car, car_index);
    // browse lets car 0 through without a mark; this writes the mark, so the store agrees once the
    // car is selected.
    if (car_index == 0) ProgressKeys::markOwned(store, 0);
    // Kept in async so that onFrame can move the loading bar while the scene loads.
    async = world().loadSceneAsync(LoadingView::kLevelChoiceScene);
}

// ---------------------------------------------------------------- bikes

void Bike_Select::describe(kb::TypeBuilder<Bike_Select>& t) {
    t.field("loadingScreen", &Bike_Select::loadingScreen)
        .field("loadingBar", &Bike_Select::loadingBar)
        .field("cameraRotateSpeed", &Bike_Select::cameraRotateSpeed)
        .field("vehicleRoot", &Bike_Select::vehicleRoot)
        .field("Bike_prefabs", &Bike_Select::Bike_prefabs)
        .field("bike_index", &Bike_Select::bike_index)
        .field("x", &Bike_Select::x)
        .method("Next_Vehicle", &Bike_Select::Next_Vehicle)
        .method("Pre_Vehicle", &Bike_Select::Pre_Vehicle)
        .method("Select_Bike", &Bike_Select::Select_Bike);
}

// Works like the car garage but without coins: the stored bike is checked against the list and
// shown, and the others must start hidden.
void Bike_Select::onFirstFrame() {
    const int n = static_cast<int>(Bike_prefabs.size());
    const int b = ProgressKeys::validIndex(ProgressKeys::store(world()).getInt(ProgressKeys::Current_Bike), n,
                                           ProgressKeys::Current_Bike, "Bike_Select \"" + gameObject().name() + "\"");
    if (n > 0) setShown(Bike_prefabs[static_cast<size_t>(b)], true);
    bike_index = b;
}

void Bike_Select::onFrame() {
    LoadingView::updateBar(async, loadingScreen, loadingBar);
    orbit(*this, x, cameraRotateSpeed, vehicleRoot);
}

void Bike_Select::Next_Vehicle() { browse(+1); }
void Bike_Select::Pre_Vehicle() { browse(-1); }

// Bikes have no price or ownership test, so each one reached here can be selected.
void Bike_Select::browse(int step) {
    const int n = static_cast<int>(Bike_prefabs.size());
    if (n == 0) return;
    const int old = bike_index;
    bike_index = wrap(old + step, n);
    setShown(Bike_prefabs[static_cast<size_t>(bike_index)], true);
    // The same guards as for cars: a lone bike stays visible, and an old index outside the list is
    // not used.
    if (old >= 0 && old < n && old != bike_index) setShown(Bike_prefabs[static_cast<size_t>(old)], false);
}

void Bike_Select::Select_Bike() {
    LoadingView::show(loadingScreen);
    // Stored before the load begins, as for the cars; browsing alone does not change the current
    // bike.
    ProgressKeys::store(world()).setInt(ProgressKeys::Current_Bike, bike_index);
    async = world().loadSceneAsync(LoadingView::kLevelChoiceScene);
}
