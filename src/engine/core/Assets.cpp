/*
 * Loads assets and templates by path relative to a root folder and shares each loaded object
 * through a cache. A request looks in the cache first, then checks the path, reads the file and
 * stores the result. Assets are keyed by type and path and read by the loader registered for the
 * type; templates have their own cache and are parsed here. One mutex guards both caches and is
 * not held while a file is read.
 */
#include "platform/Assets.h"

#include <stdexcept>

#include "engine/core/InputFile.h"
#include "engine/core/JsonFile.h"

namespace kb {

Assets::Assets(std::filesystem::path root) : root_(std::move(root)) {}

std::map<std::type_index, Assets::Loader>& Assets::loaders() {
    // Built on first use, so loaders can register during static initialization, whichever source
    // file is initialized first.
    static std::map<std::type_index, Loader> l;
    return l;
}

std::filesystem::path Assets::resolve(const std::string& relativePath) const {
    const std::filesystem::path rel(relativePath);
    // Joining an absolute path to the root would discard the root.
    if (rel.is_absolute())
        throw std::runtime_error("asset path \"" + relativePath + "\" must be relative to " + root_.string());
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it stays
    // inside.
    for (const auto& part : rel)
        if (part == "..") throw std::runtime_error("asset path \"" + relativePath + "\" leaves the asset folder");
    // The words say nothing of symbolic links: where the file leads counts.
    if (const std::filesystem::path outside = leadsOutside(root_ / rel, root_); !outside.empty())
        throw std::runtime_error("asset path \"" + relativePath + "\" leaves the asset folder (a symbolic link to " +
                                 outside.string() + ")");
    return root_ / rel;
}

std::shared_ptr<void> Assets::load(std::type_index type, const std::string& relativePath) {
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find({type, relativePath});
        // A hit skips the path and file checks, so an asset put in by add() needs no file behind
        // its name.
        if (it != cache_.end()) return it->second;
    }
    auto loader = loaders().find(type);
    if (loader == loaders().end())
        throw std::runtime_error("no loader for assets of this type (\"" + relativePath + "\")");
    const std::filesystem::path file = resolve(relativePath);
    if (!std::filesystem::exists(file)) throw std::runtime_error("missing asset file " + file.string());
    std::shared_ptr<void> asset = loader->second(file, root_);
    std::lock_guard lock(mutex_);
    // Two threads may both miss and load the same file. The first to get here wins, and the other
    // drops its copy and returns the cached one.
    return cache_.try_emplace({type, relativePath}, asset).first->second;
}

TemplatePtr Assets::loadTemplate(const std::string& relativePath) {
    {
        std::lock_guard lock(mutex_);
        auto it = templates_.find(relativePath);
        if (it != templates_.end()) return it->second;
    }
    const std::filesystem::path file = resolve(relativePath);
    // Said apart from a malformed one, as for other assets.
    if (!std::filesystem::exists(file)) throw std::runtime_error("missing template file " + file.string());
    auto t = std::make_shared<const Template>(relativePath, parseJsonFile(file, InputKind::Template, root_));
    std::lock_guard lock(mutex_);
    return templates_.try_emplace(relativePath, t).first->second;
}

std::string Assets::pathOf(const std::shared_ptr<void>& asset) const {
    std::lock_guard lock(mutex_);
    // The cache is keyed by path, so finding an asset by pointer is a linear search; an asset not
    // in it gives an empty string.
    for (const auto& [key, a] : cache_)
        if (a == asset) return key.second;
    return {};
}

std::string Assets::pathOf(const TemplatePtr& t) const { return t ? t->path() : std::string(); }

void Assets::add(std::type_index type, const std::string& name, std::shared_ptr<void> asset) {
    std::lock_guard lock(mutex_);
    // Unlike load(), this replaces an existing entry; holders of the old asset keep it.
    cache_[{type, name}] = std::move(asset);
}

}  // namespace kb
