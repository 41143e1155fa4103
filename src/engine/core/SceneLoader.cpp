/*
 * Runs each scene load in two steps, parsing the file and then building its objects, and keeps the
 * outcome in a job until the world collects it. With worker threads a job runs both steps on its
 * own thread; otherwise takeReady does the work itself. The mutex guards the queue and is held
 * when a step publishes its result. Exceptions caught in a step become an error text, so a failed
 * load still comes out through takeReady.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/DeferredFiles.h"
#include "engine/core/JsonFile.h"
#include "engine/core/SceneBuilder.h"
#include "engine/core/WorkerThreads.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace kb {

// The queue is emptied under the lock but joined without it: a worker needs the mutex to publish
// its result, so joining while holding it would deadlock.
SceneLoader::~SceneLoader() {
    std::deque<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    for (auto& j : jobs)
        if (j->worker.joinable()) j->worker.join();
}

void SceneLoader::start(std::shared_ptr<SceneLoad> load, std::filesystem::path file, std::filesystem::path folder) {
    auto job = std::make_shared<Job>();
    job->load = load;
    job->file = std::move(file);
    job->folder = folder.empty() ? world_.assetRoot() : std::move(folder);
    job->result.load = load;
    job->result.name = job->file.stem().string();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    if (!engine::workerThreadsEnabled()) return;  // takeReady runs the steps
    job->worker = std::thread([this, job] {
        if (readStep(*job)) buildStep(*job);
    });
}

bool SceneLoader::readStep(Job& job) {
    job.load->progress_ = 0.1f;
    try {
        job.scene = parseJsonFile(job.file, InputKind::Scene, job.folder);
        job.load->progress_ = 0.4f;
        return true;
    } catch (const std::exception& e) {
        std::lock_guard lock(mutex_);
        job.result.error = e.what();
        job.load->progress_ = 0.9f;
        job.finished = true;
        return false;
    }
}

bool SceneLoader::filesAtHand(Job& job) {
    // While the files are pending the job stays unfinished, so the next takeReady asks again; a
    // received value of 0.5 shows as progress 0.05.
    const engine::DeferredFilesState files = engine::deferredFilesState(job.file);
    if (files.kind == engine::DeferredFilesState::Ready) return true;
    std::lock_guard lock(mutex_);
    if (files.kind == engine::DeferredFilesState::Pending) {
        job.load->progress_ = 0.1f * files.received;
        return false;
    }
    job.result.error = files.error;
    job.load->progress_ = 0.9f;
    job.finished = true;
    return false;
}

void SceneLoader::buildStep(Job& job) {
    // Built into a local without the lock, so takeReady and busy need not wait for a long build.
    Ready r;
    try {
        SceneBuilder builder(world_, job.file.string());
        r.staged = builder.build(*job.scene, "");
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    job.scene.reset();
    std::lock_guard lock(mutex_);
    // Only these two fields are moved, because start already filled in the result's load and name.
    job.result.staged = std::move(r.staged);
    job.result.error = std::move(r.error);
    job.load->progress_ = 0.9f;
    job.finished = true;
}

std::optional<SceneLoader::Ready> SceneLoader::takeReady() {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return std::nullopt;
        job = jobs_.front();
    }
    if (!job->finished && !job->worker.joinable()) {
        // No thread: one step per call, so that a frame is drawn between reading and building.
        if (!job->scene) {
            if (filesAtHand(*job)) readStep(*job);
        } else
            buildStep(*job);
    }
    {
        std::lock_guard lock(mutex_);
        // Without a thread and with the files at hand, the first call reads and stops here; the
        // second builds and returns the result.
        if (!job->finished) return std::nullopt;
        jobs_.pop_front();
    }
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the job goes.
    if (job->worker.joinable()) job->worker.join();
    if (!job->result.error.empty()) log::error("Scene load failed: " + job->result.error);
    return std::move(job->result);
}

bool SceneLoader::busy() const {
    std::lock_guard lock(mutex_);
    return !jobs_.empty();
}

std::vector<std::string> readBuildFile(const std::filesystem::path& file) {
    const Value root = parseJsonFile(file, InputKind::BuildList);
    const Value* scenes = root.find("scenes");
    if (!scenes || !scenes->isArray())
        throw SceneFileError(file.string(), "scenes", "expected an array of scene paths");
    std::vector<std::string> out;
    // The array position is the build index, so a bad entry throws; skipping it would shift the
    // later ones.
    for (size_t i = 0; i < scenes->size(); ++i) {
        const Value& s = scenes->asArray()[i];
        if (!s.isString())
            throw SceneFileError(file.string(), "scenes[" + std::to_string(i) + "]", "expected a scene path");
        out.push_back(s.asString());
    }
    return out;
}

}  // namespace kb
