#include "spline/Curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "spline/CurvewrightVector3Extensions.h"

namespace {

// t of a step: a segment whose control polygon has no length has local parameter 0 (no NaN or infinity).
float localParameter(float target, float start, float length) {
    return length != 0.0f ? (target - start) / length : 0.0f;
}

}  // namespace

void Curve::indexSteps() {
    bisect_ = true;
    for (size_t j = 0; j < steps.size(); ++j)
        if (std::isnan(steps[j].key) || (j > 0 && steps[j].key < steps[j - 1].key)) bisect_ = false;
}

const CurveNode& Curve::node(int index) const {
    if (index < 0 || index >= count()) return none_;
    return nodes[static_cast<size_t>(index)];
}

bool Curve::uniformWidth() const {
    return std::all_of(nodes.begin(), nodes.end(), [](const CurveNode& n) { return n.width == 1.0f; });
}

float Curve::nodeT(float fullT, int& index) const {
    const float target = length * fullT;
    // The first step whose next node begins beyond the target; the keys of a chain that folds back on itself
    // (a node listed twice) are searched in order.
    auto beyond = [target](const Step& s) { return s.key > target; };
    const auto it =
        bisect_ ? std::upper_bound(steps.begin(), steps.end(), target, [](float v, const Step& s) { return v < s.key; })
                : std::find_if(steps.begin(), steps.end(), beyond);
    if (it == steps.end()) {
        index = count() - 1;
        return 1.0f;
    }
    index = it->number;
    return localParameter(target, it->start, it->length);
}

void Curve::segment(int& index, int& first, int& second) const {
    const int n = count();
    if (n < 2) {
        // Evaluation needs two nodes (the spline's repair supplies them); one node is a point, none the origin.
        index = 0;
        first = second = n == 1 ? 0 : -1;
        return;
    }
    index = std::clamp(index, 0, n - 1);
    if (index < n - 1) {
        first = index;
        second = index + 1;
    } else if (loop) {
        first = n - 1;
        second = 0;
    } else {
        index = n - 2;
        first = n - 2;
        second = n - 1;
    }
}

kb::Vector3 Curve::pointOnSegment(int first, int second, float t) const {
    const CurveNode& a = node(first);
    const CurveNode& b = node(second);
    return a.position + CurvewrightVector3Extensions::Bezier(kb::Vector3::zero(), a.rightP - a.position,
                                                             b.leftP - a.position, b.position - a.position, t);
}

kb::Vector3 Curve::pointAt(float fullT) const {
    int index = 0, first = 0, second = 0;
    const float t = nodeT(fullT, index);
    segment(index, first, second);
    return pointOnSegment(first, second, t);
}

kb::Vector3 Curve::tangentAt(float fullT) const {
    int index = 0, first = 0, second = 0;
    const float t = std::clamp(nodeT(fullT, index), 0.0f, 1.0f);
    segment(index, first, second);
    const CurveNode& a = node(first);
    const CurveNode& b = node(second);
    // The derivative of the Bezier, over 3.
    const float u = 1.0f - t;
    const kb::Vector3 d =
        (a.rightP - a.position) * (u * u) + (b.leftP - a.rightP) * (2.0f * u * t) + (b.position - b.leftP) * (t * t);
    if (d.sqrMagnitude() > 1e-12f) return d.normalized();
    const kb::Vector3 chord = b.position - a.position;
    return chord.sqrMagnitude() > 1e-12f ? chord.normalized() : kb::Vector3::zero();
}

std::vector<kb::Vector3> Curve::sample(int count) const {
    if (count < 0) throw std::invalid_argument("sample: the count must not be negative, got " + std::to_string(count));
    std::vector<kb::Vector3> points(static_cast<size_t>(count));
    // One point asks for 1 / 0: the NaN fraction lands on the end of the curve, as the lookup intends.
    const float step = 1.0f / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = toWorld.multiplyPoint(pointAt(step * static_cast<float>(i)));
    return points;
}

float Curve::rollOnSegment(int first, int second, float t) const {
    return kb::math::lerp(node(first).roll, node(second).roll, t);
}

float Curve::widthOnSegment(int first, int second, float t) const {
    return kb::math::lerp(node(first).width, node(second).width, t);
}

// ---------------------------------------------------------------- change notice

CurveNotice::Subscription& CurveNotice::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        list_ = std::move(other.list_);
        id_ = other.id_;
        other.list_.reset();
    }
    return *this;
}

void CurveNotice::Subscription::reset() {
    if (auto list = list_.lock())
        list->erase(std::remove_if(list->begin(), list->end(), [this](const auto& e) { return e.first == id_; }),
                    list->end());
    list_.reset();
}

CurveNotice::Subscription CurveNotice::subscribe(Listener listener) {
    Subscription s;
    s.id_ = nextId_++;
    listeners_->emplace_back(s.id_, std::move(listener));
    s.list_ = listeners_;
    return s;
}

void CurveNotice::notify(const Curve& curve) const {
    if (listeners_->empty()) return;
    // A listener may end its own or another's subscription while it runs.
    const std::vector<std::pair<int, Listener>> now = *listeners_;
    for (const auto& [id, listener] : now) {
        const bool still =
            std::any_of(listeners_->begin(), listeners_->end(), [id = id](const auto& e) { return e.first == id; });
        if (still) listener(curve);
    }
}
