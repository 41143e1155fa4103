#pragma once
// Small components the game's scenes use around the game flow: showing and hiding widgets from buttons,
// confetti and a spinning prop.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"
#include "platform/Object.h"
#include "platform/render/Material.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace kb {
template <class C>
class TypeBuilder;
class AudioSource;
}  // namespace kb

// Shows or hides its own object from a button binding.
class PanelSwitch : public kb::Component {
public:
    void Show();
    void Hide();
    static void describe(kb::TypeBuilder<PanelSwitch>& t);
};

// Confetti while its object is active: pieces thrown up from the object, tumbling down under gravity and thrown
// again, `rate` per second up to `count` at a time.
class Confetti : public kb::Component {
public:
    int count = 40;
    float spread = 3.0f;  // metres around the object where pieces start
    float speed = 9.0f;   // upward throw, metres per second
    float rate = 30.0f;
    std::vector<kb::Color> colors;
    kb::MeshPtr piece;

    int liveCount() const;
    void onEnabled() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<Confetti>& t);

private:
    struct Piece {
        kb::Handle<kb::GameObject> object;
        kb::Vector3 velocity, spin;
        float age = 0.0f;
    };
    void throwPiece(Piece& p);
    std::vector<Piece> pieces_;
    std::vector<kb::MaterialPtr> materials_;
    float due_ = 0.0f;
};

// Turns its object about world up.
class Spinner : public kb::Component {
public:
    float degreesPerSecond = 90.0f;
    void onFrame() override;
    static void describe(kb::TypeBuilder<Spinner>& t);
};
