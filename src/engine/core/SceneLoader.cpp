#include "engine/core/SceneLoader.h"

#include "engine/core/JsonFile.h"
#include "engine/core/SceneBuilder.h"
#include "platform/Log.h"

namespace kb {

SceneLoader::~SceneLoader() {
    std::deque<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    for (auto& j : jobs)
        if (j->worker.joinable()) j->worker.join();
}

void SceneLoader::start(std::shared_ptr<SceneLoad> load, std::filesystem::path file) {
    auto job = std::make_shared<Job>();
    job->load = load;
    job->result.load = load;
    job->result.name = file.stem().string();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    job->worker = std::thread([this, job, file] {
        Ready r;
        try {
            job->load->progress_ = 0.1f;
            Value scene = parseJsonFile(file);
            job->load->progress_ = 0.4f;
            SceneBuilder builder(world_, file.string());
            r.staged = builder.build(scene, "");
        } catch (const std::exception& e) {
            r.error = e.what();
        }
        std::lock_guard lock(mutex_);
        job->result.staged = std::move(r.staged);
        job->result.error = std::move(r.error);
        job->load->progress_ = 0.9f;
        job->finished = true;
    });
}

std::optional<SceneLoader::Ready> SceneLoader::takeReady() {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty() || !jobs_.front()->finished) return std::nullopt;
        job = jobs_.front();
        jobs_.pop_front();
    }
    job->worker.join();
    if (!job->result.error.empty()) log::error("Scene load failed: " + job->result.error);
    return std::move(job->result);
}

bool SceneLoader::busy() const {
    std::lock_guard lock(mutex_);
    return !jobs_.empty();
}

std::vector<std::string> readBuildFile(const std::filesystem::path& file) {
    const Value root = parseJsonFile(file);
    const Value* scenes = root.find("scenes");
    if (!scenes || !scenes->isArray())
        throw SceneFileError(file.string(), "scenes", "expected an array of scene paths");
    std::vector<std::string> out;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const Value& s = scenes->asArray()[i];
        if (!s.isString())
            throw SceneFileError(file.string(), "scenes[" + std::to_string(i) + "]", "expected a scene path");
        out.push_back(s.asString());
    }
    return out;
}

}  // namespace kb
