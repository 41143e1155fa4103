/*
 * Dresses a badge and its label as a pad button or a key cap, and turns key names into readable
 * words. Both painters set the sprite, aspect and colours every time, so one badge can switch
 * between pad and keyboard without keeping the other's look.
 */
#include "game/InputGlyphs.h"

#include <cctype>

namespace input_glyphs {

namespace {
constexpr const char* kRoundSprite = "textures/pad_glyph.png";
const kb::Color kDarkBadge{0.16f, 0.17f, 0.21f, 1};
const kb::Color kKeyCap{0.86f, 0.87f, 0.9f, 1};
const kb::Color kDarkText{0.08f, 0.09f, 0.11f, 1};

struct FaceColour {
    kb::PadButton button;
    kb::Color color;
};
const FaceColour kFaces[] = {{kb::PadButton::A, {0.24f, 0.72f, 0.3f, 1}},
                             {kb::PadButton::B, {0.86f, 0.26f, 0.22f, 1}},
                             {kb::PadButton::X, {0.22f, 0.46f, 0.92f, 1}},
                             {kb::PadButton::Y, {0.95f, 0.76f, 0.12f, 1}}};
}  // namespace

void showPad(kb::Image* badge, kb::Text* label, kb::PadButton button) {
    // Stays null for buttons without a colour of their own, which get the dark badge.
    const FaceColour* face = nullptr;
    for (const FaceColour& f : kFaces)
        if (f.button == button) face = &f;
    if (badge) {
        badge->sprite = face ? kRoundSprite : "";
        badge->preserveAspect = face != nullptr;
        badge->color = face ? face->color : kDarkBadge;
    }
    if (label) {
        label->setText(std::string(kb::padButtonGlyph(button)));
        label->color = kb::Color::white();
    }
}

void showKey(kb::Image* badge, kb::Text* label, kb::Key key) {
    if (badge) {
        badge->sprite.clear();
        badge->preserveAspect = false;
        badge->color = kKeyCap;
    }
    if (label) {
        label->setText(keyLabel(key));
        label->color = kDarkText;
    }
}

std::string keyLabel(kb::Key key) {
    const std::string_view name = kb::keyName(key);
    // Digit keys are named like Alpha7; only the digit is shown.
    if (name.size() == 6 && name.starts_with("Alpha")) return std::string(name.substr(5));
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // The cast matters: a negative char passed to isupper is undefined behaviour.
        const bool capital = std::isupper(static_cast<unsigned char>(name[i])) != 0;
        // Splits only where a small letter meets a capital: LeftShift becomes Left Shift, while W
        // stays whole.
        if (capital && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])) != 0) out += ' ';
        out += name[i];
    }
    return out;
}

}  // namespace input_glyphs
