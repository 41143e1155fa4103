#pragma once
// Assets by path under the asset folder, loaded once and shared. Loaders are registered per asset type by the
// engine; loading is thread-safe so that scene loads can decode assets on their worker thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "platform/Template.h"

namespace kb {

class Assets {
public:
    // `root` is the asset folder the file was found in: files that the file names must stay inside it.
    using Loader =
        std::function<std::shared_ptr<void>(const std::filesystem::path& file, const std::filesystem::path& root)>;

    explicit Assets(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path resolve(const std::string& relativePath) const;

    template <class T>
    static void registerLoader(
        std::function<std::shared_ptr<T>(const std::filesystem::path&, const std::filesystem::path&)> load) {
        loaders()[typeid(T)] = [load](const std::filesystem::path& f, const std::filesystem::path& root) {
            return std::static_pointer_cast<void>(load(f, root));
        };
    }
    // For files that name no other files.
    template <class T>
    static void registerLoader(std::function<std::shared_ptr<T>(const std::filesystem::path&)> load) {
        registerLoader<T>([load](const std::filesystem::path& f, const std::filesystem::path&) { return load(f); });
    }

    // Throws std::runtime_error naming the file when it is missing or cannot be decoded.
    std::shared_ptr<void> load(std::type_index type, const std::string& relativePath);
    template <class T>
    std::shared_ptr<T> load(const std::string& relativePath) {
        return std::static_pointer_cast<T>(load(typeid(T), relativePath));
    }
    TemplatePtr loadTemplate(const std::string& relativePath);
    // The path an asset was loaded from (empty for assets made in code).
    std::string pathOf(const std::shared_ptr<void>& asset) const;
    std::string pathOf(const TemplatePtr& t) const;
    // Adds an asset made in code under a name, so files can refer to it.
    void add(std::type_index type, const std::string& name, std::shared_ptr<void> asset);

private:
    static std::map<std::type_index, Loader>& loaders();
    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::map<std::string, TemplatePtr> templates_;
};

}  // namespace kb
