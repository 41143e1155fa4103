#pragma once
// Position, rotation and scale of a scene object relative to its parent, with ordered children.
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace kb {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    // Relatives hold raw pointers to this very node, so a copy would carry links that neither its
    // parent nor its children know of.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Hierarchy. Keeping the world pose is the default, as when an object is moved under another in an editor.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and so
    // throws as well.
    Transform* child(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);  // clamped into the sibling range
    Transform* findChild(std::string_view name) const;
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;

    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    // The angles themselves are not stored, so reading them back can give a different triple for
    // the same rotation.
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::euler(e)); }

    // World pose.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& q);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    // Full transforms including scale.
    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 transformPoint(const Vector3& p) const { return localToWorldMatrix().multiplyPoint(p); }
    Vector3 inverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().multiplyPoint(p); }
    // Directions ignore scale.
    Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }

    void translate(const Vector3& delta, bool inWorldSpace = false);
    void rotate(const Vector3& eulerDegrees, bool inWorldSpace = false);
    void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void lookAt(const Vector3& target, const Vector3& up = Vector3::up());

    // Bumped on every change of this transform or an ancestor.
    unsigned changeCount() const;

private:
    friend class GameObject;
    friend class World;
    friend class SceneBuilder;
    void detachFromParent();
    void markDirty();
    void refresh() const;
    void refreshFromParent() const;  // the parent is up to date

    GameObject& owner_;
    Transform* parent_ = nullptr;
    // Non-owning, in sibling order: the index taken by child() is the position here.
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};

    // Starts true because world_ and worldRotation_ have not yet been derived from any pose.
    mutable bool dirty_ = true;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable unsigned changes_ = 0;
};

}  // namespace kb
