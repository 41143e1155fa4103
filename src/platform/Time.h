#pragma once
// Game time of the running world. Headless runs use a fixed frame time so that runs repeat exactly.
namespace kb {

class Time {
public:
    // Seconds of the current frame (the physics step while physics steps run).
    float deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    // Seconds of game time since the world started, and since the current scene was loaded.
    double time() const { return time_; }
    float timeSinceLevelLoad() const { return static_cast<float>(time_ - levelStart_); }
    long long frameCount() const { return frameCount_; }
    // Frames per second the loop aims at when not bound to the display; -1 for as fast as the display allows.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    // Seconds of the current frame before the time scale and the hold: what a video on screen plays by.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // An overlay over the whole screen (a full-screen ad) holds game time while it shows, whatever the time
    // scale says: the frames after the call run with no game time until it lets go.
    bool heldByOverlay() const { return heldByOverlay_; }
    void holdForOverlay(bool held) { heldByOverlay_ = held; }

private:
    friend class World;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    double time_ = 0.0;
    double levelStart_ = 0.0;
    double physicsTime_ = 0.0;
    long long frameCount_ = 0;
    bool inPhysicsStep_ = false;
    int targetFrameRate_ = -1;
    float timeScale_ = 1.0f;
    bool heldByOverlay_ = false;
};

}  // namespace kb
