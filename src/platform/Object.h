#pragma once
// Scene objects and components share a lifeline that weak handles watch: once the target is destroyed every
// handle reads as none, and nothing dangles.
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace kb {

struct Lifeline {
    bool alive = true;
};

class Object {
public:
    Object() : lifeline_(std::make_shared<Lifeline>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifeline_->alive = false; }

    bool isAlive() const { return lifeline_->alive; }
    const std::shared_ptr<Lifeline>& lifeline() const { return lifeline_; }

protected:
    void markDestroyed() { lifeline_->alive = false; }

private:
    std::shared_ptr<Lifeline> lifeline_;
};

// A non-owning reference that reads as none once its target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target), life_(target ? target->lifeline() : nullptr) {}
    Handle(T& target) : Handle(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw std::logic_error("access through a handle to a missing or destroyed object");
        return *p;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<Lifeline> life_;
};

template <class T>
inline bool alive(const T* p) {
    return p && p->isAlive();
}

}  // namespace kb
