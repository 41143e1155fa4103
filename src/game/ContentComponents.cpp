/*
 * Buttons reach PanelSwitch by method name, while Confetti and Spinner do their work in onFrame.
 * Confetti grows a pool of child objects up to its limit, switches a piece off when it has aged
 * out, and hands it to throwPiece again instead of creating another. Whether a piece is free is
 * read from its object's active flag.
 */
#include "game/ContentComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Audio.h"
#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshFilter.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "progress/ProgressKeys.h"

// ---------------------------------------------------------------- PanelSwitch

void PanelSwitch::Show() { gameObject().setActive(true); }
void PanelSwitch::Hide() { gameObject().setActive(false); }

void PanelSwitch::describe(kb::TypeBuilder<PanelSwitch>& t) {
    t.method("Show", &PanelSwitch::Show).method("Hide", &PanelSwitch::Hide);
}

// ---------------------------------------------------------------- Confetti

namespace {
// Maps a random value from 0..1 linearly onto lo..hi: with lo -3 and hi 3, a value of 0.5 gives 0.
float uniform(float lo, float hi) { return lo + (hi - lo) * kb::random::value(); }
}  // namespace

// Pieces waiting for reuse are inactive and not counted, nor are entries whose object no longer
// exists.
int Confetti::liveCount() const {
    int n = 0;
    for (const Piece& p : pieces_)
        if (p.object && p.object->activeSelf()) ++n;
    return n;
}

// Drops the fraction of a piece still owed from before, so emission starts from zero again.
void Confetti::onEnabled() { due_ = 0.0f; }

// Resets the whole flight state, for new and reused pieces alike. Activation comes last, so a
// reused piece does not show up where its previous flight ended.
void Confetti::throwPiece(Piece& p) {
    kb::Transform& t = p.object->transform();
    const kb::Vector3 origin = transform().position();
    t.setPosition(origin + kb::Vector3(uniform(-spread, spread), uniform(0.0f, 0.5f), uniform(-spread, spread)));
    t.setRotation(kb::Quaternion::euler(uniform(0, 360), uniform(0, 360), uniform(0, 360)));
    p.velocity =
        kb::Vector3(uniform(-0.35f, 0.35f) * speed, uniform(0.7f, 1.1f) * speed, uniform(-0.35f, 0.35f) * speed);
    p.spin = kb::Vector3(uniform(-400, 400), uniform(-400, 400), uniform(-400, 400));
    p.age = 0.0f;
    p.object->setActive(true);
}

void Confetti::onFrame() {
    const float dt = world().time().deltaTime();
    // Runs on the first frame, after the fields have been filled; colours changed later have no
    // effect on the materials already made.
    if (materials_.empty()) {
        if (colors.empty()) colors.push_back(kb::Color(1, 0.8f, 0.2f, 1));
        for (const kb::Color& c : colors) materials_.push_back(kb::Material::create(c, false));
    }
    // Time up and down again at full gravity, plus a margin: speed 9 gives 1.83 + 0.8, about 2.6
    // seconds.
    const float life = 2.0f * speed / 9.81f + 0.8f;
    for (Piece& p : pieces_) {
        kb::GameObject* g = p.object.get();
        if (!g || !g->activeSelf()) continue;
        p.age += dt;
        p.velocity.y -= 9.81f * 0.55f * dt;  // paper falls slower than a stone
        // Air drag; the min keeps a very long frame from turning the factor negative and reversing
        // the flight.
        p.velocity = p.velocity * (1.0f - std::min(1.0f, 0.6f * dt));
        kb::Transform& t = g->transform();
        t.setPosition(t.position() + p.velocity * dt);
        t.setRotation(t.rotation() * kb::Quaternion::euler(p.spin * dt));
        if (p.age > life) g->setActive(false);
    }
    // Whole pieces are taken from the accumulated fraction: at rate 30 and 60 frames a second it
    // grows by 0.5, so a piece is due every second frame. Moving the pieces first lets one that
    // expired in this frame be thrown again at once.
    due_ += dt * rate;
    while (due_ >= 1.0f) {
        due_ -= 1.0f;
        Piece* free = nullptr;
        for (Piece& p : pieces_)
            if (p.object && !p.object->activeSelf()) {
                free = &p;
                break;
            }
        if (!free && static_cast<int>(pieces_.size()) < count && piece) {
            kb::GameObject& g = world().createObject("ConfettiPiece", &transform());
            g.addComponent<kb::MeshFilter>().setSharedMesh(piece);
            auto& r = g.addComponent<kb::MeshRenderer>();
            r.castShadows = false;
            r.setSharedMaterial(materials_[pieces_.size() % materials_.size()]);
            // push_back may move the vector's storage, so the pointer to the new piece is taken
            // only afterwards.
            pieces_.push_back({kb::Handle<kb::GameObject>(&g), {}, {}, 0.0f});
            free = &pieces_.back();
        }
        if (!free) break;
        throwPiece(*free);
    }
}

void Confetti::describe(kb::TypeBuilder<Confetti>& t) {
    t.field("count", &Confetti::count)
        .field("spread", &Confetti::spread)
        .field("speed", &Confetti::speed)
        .field("rate", &Confetti::rate)
        .field("colors", &Confetti::colors)
        .field("piece", &Confetti::piece);
}

// ---------------------------------------------------------------- Spinner

void Spinner::onFrame() {
    kb::Transform& t = transform();
    // Multiplying from the left turns about the world's axis even when the object is tilted.
    // Scaled by frame time, 90 degrees per second is 1.5 degrees at 60 frames a second.
    t.setRotation(kb::Quaternion::euler(0, degreesPerSecond * world().time().deltaTime(), 0) * t.rotation());
}

void Spinner::describe(kb::TypeBuilder<Spinner>& t) { t.field("degreesPerSecond", &Spinner::degreesPerSecond); }
