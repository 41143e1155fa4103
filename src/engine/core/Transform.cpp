/*
 * Keeps a local pose per node and derives the world matrix and world rotation from it on demand.
 * Setters write local values and mark the subtree dirty; readers of the world pose refresh first,
 * so several moves between two reads cost one recalculation. World-space setters convert into the
 * parent's frame and end in the local setters. Reparenting relinks the node, then tells the owner
 * about changes in root status and activity.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace kb {

// The subtree without recursion: its depth is the scene's to choose.
void Transform::markDirty() {
    if (children_.empty()) {  // most moves: no list to make
        dirty_ = true;
        ++changes_;
        return;
    }
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->dirty_ = true;
        // Counted even when the transform is already dirty, so two moves without a read between
        // them still give two changes.
        ++t->changes_;
        stack.insert(stack.end(), t->children_.begin(), t->children_.end());
    }
}

// A clean transform has clean ancestors (marking one dirty marks its subtree), so the dirty ones are a run up
// from this one: they are brought up to date from the top down, without recursion, however deep the chain.
void Transform::refresh() const {
    if (!dirty_) return;
    // With a clean parent, or none, only this transform is out of date and no list is needed.
    if (!parent_ || !parent_->dirty_) {
        refreshFromParent();
        return;
    }
    std::vector<const Transform*> chain;
    // For a clean A over dirty B over dirty C, a refresh of C collects C, B and stops at A; the
    // reverse walk then computes B before C, which reads B's result.
    for (const Transform* t = this; t && t->dirty_; t = t->parent_) chain.push_back(t);
    for (auto t = chain.rbegin(); t != chain.rend(); ++t) (*t)->refreshFromParent();
}

void Transform::refreshFromParent() const {
    const Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->world_ * local;
        // Kept apart from the matrix, where scale is mixed into the rotation; normalizing stops
        // rounding errors from growing down a deep chain.
        worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

unsigned Transform::changeCount() const { return changes_; }

const Matrix4x4& Transform::localToWorldMatrix() const {
    refresh();
    return world_;
}

void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    markDirty();
}
void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    markDirty();
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    // The translation is the fourth column of the matrix.
    return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}

Quaternion Transform::rotation() const {
    refresh();
    return worldRotation_;
}

// Multiplies the local scales up the chain, axis by axis, and ignores rotations between them. It
// needs no refresh, since it reads no cached value.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::scale(s, p->localScale_);
    return s;
}

void Transform::setPosition(const Vector3& p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void Transform::setRotation(const Quaternion& q) {
    setLocalRotation(parent_ ? Quaternion::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setRotation(q);
    setPosition(p);
}

// Changes the links only: the cached pose and the world's root list are left to the caller.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

// A transform counts as a child of itself, so setParent also refuses to make a transform its own
// parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a cycle
    // The world pose, root status and activity must be read before the links change, since they
    // all depend on the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    GameObject& g = owner_;
    const bool wasRoot = parent_ == nullptr;
    const bool wasActive = g.activeInHierarchy();
    detachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    g.worldRootChanged(wasRoot, parent_ == nullptr);
    if (keepWorldPose) {
        localRotation_ = parent_ ? (Quaternion::inverse(parent_->rotation()) * worldRot).normalized() : worldRot;
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // Divides out the new parent's scale: world scale 6 under a parent scale of 2 gives local
        // 3. An axis where the parent's scale is 0 cannot be divided and takes the world scale as
        // it is.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        markDirty();
        localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
    }
    // Needed even when the local pose is kept, because a new parent alone changes the world pose.
    markDirty();
    g.hierarchyChanged(wasActive);
}

// For a root, the list is gathered from the world on each call, so the cost grows with the number
// of roots. Gives -1 when the world does not list this root.
int Transform::siblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> rootList;
    if (parent_) {
        list = &parent_->children_;
    } else {
        for (GameObject* r : owner_.world().roots()) rootList.push_back(&r->transform());
        list = &rootList;
    }
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) {
        owner_.setRootIndex(index);
        return;
    }
    auto& list = parent_->children_;
    // Already there (a spline places its nodes on every recalculation): nothing moves.
    if (index >= 0 && static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)] == this) return;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after the removal, so the index counts the other siblings: with three children,
    // index 10 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Looks at direct children only; the first match in sibling order wins, and null means none.
Transform* Transform::findChild(std::string_view name) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::translate(const Vector3& delta, bool inWorldSpace) {
    // A local delta is turned by the world rotation but not scaled, so its length is in world
    // units.
    setPosition(position() + (inWorldSpace ? delta : rotation() * delta));
}

// Multiplying on the left turns about the world's axes, on the right about the transform's own.
void Transform::rotate(const Vector3& eulerDegrees, bool inWorldSpace) {
    const Quaternion q = Quaternion::euler(eulerDegrees);
    if (inWorldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Quaternion::angleAxis(degrees, axis);
    // Turns the offset from the point, then the rotation by the same amount: 180 degrees about the
    // y axis through x = 1 takes x = 2 to x = 0.
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& up) {
    const Vector3 d = target - position();
    // A target at the transform's own position gives no direction, so the rotation stays.
    if (d.sqrMagnitude() > 0.0f) setRotation(Quaternion::lookRotation(d, up));
}

}  // namespace kb
