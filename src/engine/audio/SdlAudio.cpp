#include "engine/audio/SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/audio/NullAudio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace kb::engine {

struct SdlAudioOutput::Device {
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;  // holds one reference to SDL's audio subsystem
    int rate = 0;
    int channels = 0;
    std::string driver;
    bool real = false;
    audio::Mixer mixer;
    std::mutex lock;                         // guards `pending`; the audio thread only tries it
    std::vector<audio::MixCommand> pending;  // main thread -> audio thread
    std::vector<audio::MixCommand> inbox;    // audio thread only

    ~Device() {
        if (id) SDL_CloseAudioDevice(id);  // waits for a running callback
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The audio thread. Takes the queued commands if the main thread is not queueing one right now (they wait for
    // the next callback otherwise), then mixes. Swapping the vectors allocates nothing.
    static void SDLCALL callback(void* user, Uint8* stream, int len) {
        Device& d = *static_cast<Device*>(user);
        if (d.lock.try_lock()) {
            d.inbox.swap(d.pending);
            d.lock.unlock();
        }
        for (const audio::MixCommand& c : d.inbox) d.mixer.apply(c);
        d.inbox.clear();
        const int frames = len / static_cast<int>(sizeof(float) * static_cast<size_t>(d.channels));
        d.mixer.render(reinterpret_cast<float*>(stream), frames, d.channels, d.rate);
    }
};

struct SdlAudioOutput::Slot {
    Handle<AudioSource> source;
    std::shared_ptr<AudioClip> clip;  // kept here until the mixer reports the voice ended
    std::uint32_t id = 0;
    bool busy = false;      // the mixer may still read the clip
    bool stopping = false;  // a stop was sent
    float pitch = 1.0f;     // as last sent
    float volume = 1.0f;
    bool loop = false;
    long long frames = 0;

    bool holdsSettingsOf(const AudioSource& s) const {
        return pitch == s.pitch() && volume == s.volume && loop == s.loop;
    }
    void takeSettingsOf(const AudioSource& s) {
        pitch = s.pitch();
        volume = s.volume;
        loop = s.loop;
    }
    // A command to this slot's voice (number `index`) with the settings as last taken.
    audio::MixCommand command(audio::MixCommand::Kind kind, int index) const {
        audio::MixCommand c;
        c.kind = kind;
        c.slot = index;
        c.id = id;
        c.pitch = pitch;
        c.volume = volume;
        c.loop = loop;
        return c;
    }
};

namespace {

// The sound library under SDL (ALSA) prints its own error lines on stderr when there is no sound card; the
// game says it once in its own words, so the first try at the real device runs with stderr closed.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Starts SDL's audio on `driver` (SDL's choice when empty). The hint overrides SDL_AUDIODRIVER from the
// environment and is reset afterwards, so that a later start tries the real device again.
bool startAudio(const std::string& driver, std::string* why) {
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ok) *why = SDL_GetError();
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}

bool openOn(SdlAudioOutput::Device& d, const SdlAudioOptions& o, std::string* why) {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = o.sampleRate > 0 ? o.sampleRate : 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(o.bufferFrames, 64, 8192));
    want.callback = &SdlAudioOutput::Device::callback;
    want.userdata = &d;
    // No format changes allowed: SDL converts to whatever the device takes, the mixer always sees `want`.
    d.rate = want.freq;
    d.channels = want.channels;
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d.id) *why = SDL_GetError();
    return d.id != 0;
}

std::unique_ptr<SdlAudioOutput::Device> openDevice(const SdlAudioOptions& o) {
    auto d = std::make_unique<SdlAudioOutput::Device>();
    std::string why;
    {
        QuietStderr quiet;
        if (startAudio(o.driver, &why)) {
            d->subsystem = true;
            if (!openOn(*d, o, &why)) {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                d->subsystem = false;
            }
        }
    }
    if (!d->id) {
        // No sound card: restart the audio subsystem on the dummy driver, so that sources still run.
        std::string dummyWhy;
        if (startAudio("dummy", &dummyWhy)) {
            d->subsystem = true;
            if (!openOn(*d, o, &dummyWhy)) {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                d->subsystem = false;
            }
        }
        if (!d->id) {
            log::warning("sound is off: no audio device (" + why + ") and SDL's dummy audio did not start (" +
                         dummyWhy + ")");
            return nullptr;
        }
        log::info("no audio device (" + why + "); sounds are mixed on SDL's dummy driver");
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    d->driver = driver ? driver : "";
    d->real = d->driver != "dummy" && d->driver != "disk";
    SDL_PauseAudioDevice(d->id, 0);
    return d;
}

// Brings the SDL output up to date at the end of every frame (as long as it is the world's output).
class AudioUpdate final : public WorldSystem {
public:
    std::weak_ptr<SdlAudioOutput> output;
    void endFrame() override {
        if (auto o = output.lock()) o->update();
    }
};

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::unique_ptr<Device> device)
    : device_(std::move(device)), slots_(std::make_unique<Slot[]>(audio::kMaxVoices)) {}

SdlAudioOutput::~SdlAudioOutput() {
    device_.reset();  // the audio thread ends before the clips it reads are released
}

bool SdlAudioOutput::realDevice() const { return device_->real; }
const std::string& SdlAudioOutput::driver() const { return device_->driver; }
int SdlAudioOutput::sampleRate() const { return device_->rate; }
int SdlAudioOutput::channels() const { return device_->channels; }

void SdlAudioOutput::send(const audio::MixCommand& c) {
    std::lock_guard<std::mutex> g(device_->lock);
    device_->pending.push_back(c);
}

SdlAudioOutput::Slot* SdlAudioOutput::current(const AudioSource& source) const {
    for (int i = 0; i < audio::kMaxVoices; ++i) {
        Slot& s = slots_[i];
        if (s.busy && !s.stopping && s.source.get() == &source) return &s;
    }
    return nullptr;
}

void SdlAudioOutput::collectEnded() {
    const audio::Mixer& m = device_->mixer;
    for (int i = 0; i < audio::kMaxVoices; ++i) {
        Slot& s = slots_[i];
        if (!s.busy) continue;
        if (m.startedId(i) == s.id) s.frames = m.framesPlayed(i);
        if (m.endedId(i) == s.id) {
            s.frames = m.framesPlayed(i);
            s.busy = false;
            s.stopping = false;
            s.clip.reset();
        }
    }
}

void SdlAudioOutput::stopSlot(int index) {
    Slot& s = slots_[index];
    if (!s.busy || s.stopping) return;
    s.stopping = true;
    audio::MixCommand c;
    c.kind = audio::MixCommand::Kind::Stop;
    c.slot = index;
    c.id = s.id;
    send(c);
}

void SdlAudioOutput::play(AudioSource& source) { playFrom(source, 0.0); }

void SdlAudioOutput::playFrom(AudioSource& source, double seconds) {
    collectEnded();
    if (Slot* s = current(source)) stopSlot(static_cast<int>(s - slots_.get()));  // fades out under the new play
    std::shared_ptr<AudioClip> clip = source.clip;
    if (!clip || clip->channels < 1 || clip->sampleRate < 1 || clip->samples.empty()) return;
    // A free slot, the one used longest ago first (its numbers are the least likely to be asked for).
    int free = -1;
    for (int i = 0; i < audio::kMaxVoices; ++i)
        if (!slots_[i].busy && (free < 0 || slots_[i].id < slots_[free].id)) free = i;
    if (free < 0) {
        if (!warnedFull_)
            log::warning("more than " + std::to_string(audio::kMaxVoices) + " sounds at once; " + clip->path +
                         " is not played");
        warnedFull_ = true;
        return;
    }
    if (++nextId_ == 0) ++nextId_;
    Slot& s = slots_[free];
    s = Slot{};
    s.source = Handle<AudioSource>(&source);
    s.clip = clip;
    s.id = nextId_;
    s.busy = true;
    s.takeSettingsOf(source);
    audio::MixCommand c = s.command(audio::MixCommand::Kind::Play, free);
    c.clip = clip.get();
    c.startFrame = seconds > 0.0 ? seconds * clip->sampleRate : 0.0;
    send(c);
}

void SdlAudioOutput::stop(AudioSource& source) {
    if (Slot* s = current(source)) stopSlot(static_cast<int>(s - slots_.get()));
}

void SdlAudioOutput::settingsChanged(AudioSource& source) {
    if (Slot* s = current(source)) sendSettings(static_cast<int>(s - slots_.get()), source);
}

void SdlAudioOutput::sendSettings(int index, const AudioSource& source) {
    Slot& s = slots_[index];
    if (s.holdsSettingsOf(source)) return;
    s.takeSettingsOf(source);
    send(s.command(audio::MixCommand::Kind::Set, index));
}

void SdlAudioOutput::update() {
    collectEnded();
    for (int i = 0; i < audio::kMaxVoices; ++i) {
        Slot& s = slots_[i];
        if (!s.busy || s.stopping) continue;
        AudioSource* source = s.source.get();
        if (!source)
            stopSlot(i);  // destroyed without a stop
        else
            sendSettings(i, *source);  // fields set directly (volume, loop) reach the mixer too
    }
}

void SdlAudioOutput::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    SDL_PauseAudioDevice(device_->id, paused ? 1 : 0);  // waits for a running callback
}

void SdlAudioOutput::masterVolumeChanged() {
    audio::MixCommand c;
    c.kind = audio::MixCommand::Kind::Master;
    c.volume = masterVolume();
    send(c);
}

bool SdlAudioOutput::isSounding(const AudioSource& source) const { return current(source) != nullptr; }

long long SdlAudioOutput::framesPlayed(const AudioSource& source) const {
    const Slot* last = nullptr;
    for (int i = 0; i < audio::kMaxVoices; ++i) {
        const Slot& s = slots_[i];
        if (s.id != 0 && s.source.get() == &source && (!last || s.id > last->id)) last = &s;
    }
    return last ? last->frames : 0;
}

int SdlAudioOutput::voiceCount() const {
    int n = 0;
    for (int i = 0; i < audio::kMaxVoices; ++i) n += slots_[i].busy ? 1 : 0;
    return n;
}

bool installSdlAudio(World& world, const SdlAudioOptions& options) {
    AudioOutput* old = world.service<AudioOutput>();
    if (auto* sdl = dynamic_cast<SdlAudioOutput*>(old)) return sdl->realDevice();
    std::unique_ptr<SdlAudioOutput::Device> device = openDevice(options);
    if (!device) return false;  // the world keeps the null output
    const float master = old ? old->masterVolume() : 1.0f;
    std::shared_ptr<SdlAudioOutput> out(new SdlAudioOutput(std::move(device)));
    out->setMasterVolume(master);
    world.setService<AudioOutput>(out);

    AudioUpdate* update = nullptr;
    for (const auto& system : world.systems())
        if (auto* u = dynamic_cast<AudioUpdate*>(system.get())) update = u;
    if (!update) {
        auto u = std::make_shared<AudioUpdate>();
        update = u.get();
        world.addSystem(std::move(u));
    }
    update->output = out;

    for (AudioSource* s : world.findAll<AudioSource>())
        if (s->isPlaying()) out->playFrom(*s, s->playbackTime());
    return out->realDevice();
}

void uninstallSdlAudio(World& world) {
    auto* sdl = dynamic_cast<SdlAudioOutput*>(world.service<AudioOutput>());
    if (!sdl) return;
    auto null = std::make_shared<NullAudioOutput>();
    null->setMasterVolume(sdl->masterVolume());
    world.setService<AudioOutput>(null);  // closes the device
}

}  // namespace kb::engine
