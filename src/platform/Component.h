#pragma once
// The base of every behaviour attached to a scene object. The engine calls the hooks at the moments of a
// frame (see docs/engine.md for the order).
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Value.h"

namespace kb {

class GameObject;
class Transform;
class World;
class ComponentType;
struct Contact;
struct TriggerContact;
struct TriggerContact2D;

// Hooks a type overrides; the world only calls what a type has.
enum HookBits : unsigned {
    HookFirstFrame = 1u << 0,
    HookFrame = 1u << 1,
    HookPhysicsStep = 1u << 2,
    HookBeforeCull = 1u << 3,
    HookBeforeRender = 1u << 4,
    HookInterfacePass = 1u << 5,
    HookGuidePass = 1u << 6,
    HookLateFrame = 1u << 7,
};

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    // The registered type (name, fields, methods).
    const ComponentType& type() const { return *type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Calls a registered method by name after `delaySeconds` of game time.
    void invoke(std::string_view method, float delaySeconds);
    void invoke(std::string_view method, float delaySeconds, Value argument);
    // Calls it after `delaySeconds`, then every `intervalSeconds`.
    void invokeRepeating(std::string_view method, float delaySeconds, float intervalSeconds);
    void cancelInvoke();                         // all of this component's calls
    void cancelInvoke(std::string_view method);  // the calls of one method
    bool isInvoking(std::string_view method) const;

    // Runs the routine at once up to its first wait; it then resumes in the frame loop until it ends, or until
    // this component is destroyed or its object deactivated.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Calls a registered method by name at once, with an optional argument (buttons, tools, tests).
    void call(std::string_view method, const Value& argument = {});

    // --- hooks ---
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onContact(const Contact&) {}
    virtual void onTriggerEntered(const TriggerContact&) {}
    virtual void onTriggerEntered2D(const TriggerContact2D&) {}
    virtual void onBeforeCull() {}
    virtual void onBeforeRender() {}
    virtual void onInterfacePass() {}
    virtual void onGuidePass() {}
    virtual void onFieldEdited(std::string_view /*field*/) {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    friend class SceneBuilder;
    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;        // onCreated ran
    bool enabledCalled_ = false;  // onEnabled ran without a matching onDisabled
    bool started_ = false;        // onFirstFrame ran
    bool firstFramePending_ = false;
    bool destroying_ = false;
};

}  // namespace kb
